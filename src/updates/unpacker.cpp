#include "updates/unpacker.h"

#include "core/bundleparts.h"
#include "updates/logging.h"

#include <QMutex>
#include <QMutexLocker>

namespace velotta::Unpacker {

namespace {

constexpr char fileName[] = "libvelotta-sync-unpacker.so";

// The library's entry point, loaded once; it stays loaded for the rest of the process.
EntryPoint resolve() {
    static QMutex mutex; // the updater unpacks off the main thread
    static EntryPoint entry = nullptr;
    QMutexLocker lock(&mutex);
    if (entry) {
        return entry;
    }
    const QString path =
        BundleParts::find(QLatin1String(fileName), VELOTTA_BUILD_DIR, VELOTTA_UNPACKER_BUILD_PATH);
    QString error;
    entry = reinterpret_cast<EntryPoint>(BundleParts::resolve(path, entryPoint, &error));
    if (!entry) {
        qCWarning(logUpdates) << "the unpacker could not be loaded:" << error;
    }
    return entry;
}

} // namespace

bool unpack(const QString& archivePath, const QString& destination, Limits limits) {
    const EntryPoint entry = resolve();
    return entry && entry(&archivePath, &destination, &limits);
}

} // namespace velotta::Unpacker
