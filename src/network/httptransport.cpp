#include "network/httptransport.h"

#include "core/bundleparts.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

namespace velotta {

namespace {

// The same category as the library's own request lines.
Q_LOGGING_CATEGORY(lcNetwork, "velotta.network", QtWarningMsg)

constexpr char fileName[] = "libvelotta-sync-network.so";

// Stands in for a library that cannot be loaded: every request is no reply, so rides wait and are
// tried again, and nothing reads as sent.
class NoTransport final : public HttpTransport {
public:
    QCoro::Task<std::optional<Reply>> post(Post) override { co_return std::nullopt; }
    QCoro::Task<std::optional<Reply>> upload(Post) override { co_return std::nullopt; }
    void cancelInFlight() override {}
    QCoro::Task<Fetched> fetch(Get) override { co_return failed(); }
    QCoro::Task<Fetched> download(Get, QString) override { co_return failed(); }

private:
    static Fetched failed() { return {false, {}, QStringLiteral("the network library is not loaded")}; }
};

// The engine's thread and the main thread both send: the first of them loads the library.
QMutex mutex;
HttpTransport* transport = nullptr;

} // namespace

HttpTransport* HttpTransport::ifLoaded() {
    QMutexLocker lock(&mutex);
    return transport;
}

HttpTransport& HttpTransport::get() {
    QMutexLocker lock(&mutex);
    if (transport) {
        return *transport;
    }
    const QString path =
        BundleParts::find(QLatin1String(fileName), VELOTTA_BUILD_DIR, VELOTTA_NETWORK_BUILD_PATH);
    QString error;
    const auto entry = reinterpret_cast<EntryPoint>(BundleParts::resolve(path, entryPoint, &error));
    transport = entry ? entry() : nullptr;
    if (!transport) {
        qCWarning(lcNetwork).noquote() << "the network library could not be loaded, so nothing can be sent:"
                                       << (error.isEmpty() ? QStringLiteral("no transport") : error);
        static NoTransport none;
        transport = &none;
    }
    return *transport;
}

} // namespace velotta
