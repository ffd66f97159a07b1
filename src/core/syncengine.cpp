#include "core/syncengine.h"

#include "core/readyfiles.h"

#include <QFile>
#include <QPromise>
#include <qcoro/qcorotask.h>

namespace velotta {

namespace {
const QString couldNotRead = QStringLiteral("Couldn't read the file");
const QString tooBig = QStringLiteral("Too big for a ride");
constexpr double renewMargin = 60.0; // seconds before expiry at which a session is renewed first
} // namespace

// The engine's state, touched only on the engine's thread.
class SyncEngine::Context : public QObject {
public:
    Context(std::shared_ptr<const SyncBackend> api, std::shared_ptr<SessionStore> store, QString ledgerPath,
            Clock now)
        : m_api(std::move(api))
        , m_store(std::move(store))
        , m_ledgerPath(std::move(ledgerPath))
        , m_now(std::move(now)) {}

    void loadLedger() { m_ledger = Ledger::load(m_ledgerPath); }
    const Ledger& ledger() const { return m_ledger; }

    std::optional<int> pending(const QString& folder) const {
        const auto files = ReadyFiles::list(folder);
        if (!files) {
            return std::nullopt;
        }
        return int(ReadyFiles::toSend(*files, m_now(), m_ledger).size());
    }

    QCoro::Task<PassResult> run(QString folder, Progress progress);

    int forgetFailed(const QStringList& keys);
    void requestStop() { m_stopping = true; }
    bool passRunning() const { return m_passesRunning > 0; }
    // Called when the last running pass ends.
    std::function<void()> onIdle;

private:
    QCoro::Task<std::optional<RiderSession>> renew(RiderSession session);
    void save() { m_ledger.save(m_ledgerPath); } // a failed save is retried by the next one

    std::shared_ptr<const SyncBackend> m_api;
    std::shared_ptr<SessionStore> m_store;
    QString m_ledgerPath;
    Clock m_now;
    Ledger m_ledger;
    bool m_stopping = false;
    int m_passesRunning = 0;
};

QCoro::Task<PassResult> SyncEngine::Context::run(QString folder, Progress progress) {
    ++m_passesRunning;
    struct Finish {
        Context* context;
        ~Finish() {
            if (--context->m_passesRunning == 0 && context->onIdle) {
                context->onIdle();
            }
        }
    } finish{this};

    PassResult result;

    // 1. List.
    const auto files = ReadyFiles::list(folder);
    if (!files) {
        result.folderUnreadable = true;
        co_return result;
    }

    // 2. Select, against one reading of the clock; files that become due meanwhile wait for the next pass.
    const QList<FitFile> queue = ReadyFiles::toSend(*files, m_now(), m_ledger);
    const int total = int(queue.size());
    if (total == 0) {
        co_return result;
    }

    // 3. Session.
    std::optional<RiderSession> session = m_store->load();
    if (!session) {
        result.needsSignIn = true;
        result.waiting = total;
        co_return result;
    }

    const auto endForSignIn = [&](int i) {
        result.needsSignIn = true;
        result.waiting = total - i;
        return result;
    };

    // 4. Per file.
    for (int i = 0; i < total; ++i) {
        if (m_stopping) {
            result.waiting = total - i; // shutting down: the rest stay for the next run
            co_return result;
        }
        const FitFile& file = queue[i];
        if (progress) {
            progress(i, total);
        }

        // Renew before expiry.
        if (session->expiresAt - m_now() < renewMargin) {
            session = co_await renew(*session);
            if (!session) {
                co_return endForSignIn(i);
            }
        }

        // Read, whole, and check the bytes actually read against the limit.
        QFile input(folder + QLatin1Char('/') + file.name);
        QByteArray bytes;
        const bool readOk = input.open(QIODevice::ReadOnly) && [&] {
            bytes = input.readAll();
            return input.error() == QFileDevice::NoError;
        }();
        if (!readOk) {
            m_ledger.markFailed(file.key(), couldNotRead, m_now());
            ++result.failed;
            save();
            continue;
        }
        input.close();
        if (bytes.size() > maxBytes) {
            m_ledger.markSkipped(file.key(), tooBig, m_now());
            ++result.skipped;
            save();
            continue;
        }

        // Upload; an unauthorized answer earns one renewal and one more try.
        UploadOutcome outcome = co_await m_api->upload(bytes, session->accessToken, SyncBackend::rideName);
        if (outcome.kind() == UploadOutcome::Kind::unauthorized) {
            session = co_await renew(*session);
            if (!session) {
                co_return endForSignIn(i);
            }
            outcome = co_await m_api->upload(bytes, session->accessToken, SyncBackend::rideName);
        }

        // Record.
        switch (outcome.kind()) {
        case UploadOutcome::Kind::saved:
            m_ledger.markSent(file.key(), m_now());
            ++result.sent;
            break;
        case UploadOutcome::Kind::rejected:
            m_ledger.markSkipped(file.key(), outcome.reason(), m_now());
            ++result.skipped;
            break;
        case UploadOutcome::Kind::retryLater:
        case UploadOutcome::Kind::unreachable:
            m_ledger.markFailed(file.key(), outcome.reason(), m_now());
            ++result.failed;
            break;
        case UploadOutcome::Kind::unauthorized:
            save();
            co_return endForSignIn(i);
        }
        save();
    }

    // 5. Finish.
    if (progress) {
        progress(total, total);
    }
    co_return result;
}

QCoro::Task<std::optional<RiderSession>> SyncEngine::Context::renew(RiderSession session) {
    const auto renewed = co_await m_api->refresh(session);
    if (!renewed.ok()) {
        co_return session; // no reply or a server fault: keep going with the old session
    }
    // A refused refresh token (nothing) clears the store so the rider is asked to sign in.
    m_store->save(renewed.value());
    co_return renewed.value();
}

namespace {

// A promise that, should the engine go away before answering, still resolves (with an empty value):
// a future that ends without a result would crash the caller that awaits it.
template <typename T> std::shared_ptr<QPromise<T>> makePromise() {
    return std::shared_ptr<QPromise<T>>(new QPromise<T>, [](QPromise<T>* promise) {
        if (!promise->future().isFinished()) {
            if constexpr (!std::is_void_v<T>) {
                promise->addResult(T{});
            }
            promise->finish();
        }
        delete promise;
    });
}

template <typename T, typename Work> QFuture<T> onContext(QObject* context, Work work) {
    auto promise = makePromise<T>();
    QFuture<T> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        context,
        [promise, work = std::move(work)]() mutable {
            if constexpr (std::is_void_v<T>) {
                work();
            } else {
                promise->addResult(work());
            }
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
}

QCoro::Task<> runPass(SyncEngine::Context* context, QString folder, SyncEngine::Progress progress,
                      std::shared_ptr<QPromise<PassResult>> promise) {
    const PassResult result = co_await context->run(std::move(folder), std::move(progress));
    promise->addResult(result);
    promise->finish();
}

} // namespace

SyncEngine::SyncEngine(std::shared_ptr<const SyncBackend> api, std::shared_ptr<SessionStore> store,
                       QString ledgerPath, Clock now)
    : m_context(new Context(std::move(api), std::move(store), std::move(ledgerPath), std::move(now))) {
    m_thread.setObjectName(QStringLiteral("SyncEngine"));
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
    // The first queued operation, so every later one sees the loaded ledger.
    QMetaObject::invokeMethod(
        m_context, [context = m_context] { context->loadLedger(); }, Qt::QueuedConnection);
}

SyncEngine::~SyncEngine() {
    m_thread.quit();
    m_thread.wait();
}

QFuture<PassResult> SyncEngine::run(QString folder, Progress progress) {
    auto promise = makePromise<PassResult>();
    QFuture<PassResult> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        m_context,
        [context = m_context, folder = std::move(folder), progress = std::move(progress), promise]() mutable {
            runPass(context, std::move(folder), std::move(progress), std::move(promise));
        },
        Qt::QueuedConnection);
    return future;
}

QFuture<std::optional<int>> SyncEngine::pending(QString folder) {
    return onContext<std::optional<int>>(m_context,
                                         [context = m_context, folder] { return context->pending(folder); });
}

QFuture<Ledger> SyncEngine::ledger() {
    return onContext<Ledger>(m_context, [context = m_context] { return context->ledger(); });
}

QFuture<void> SyncEngine::stop() {
    auto promise = makePromise<void>();
    QFuture<void> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        m_context,
        [context = m_context, promise] {
            context->requestStop();
            if (!context->passRunning()) {
                promise->finish();
                return;
            }
            context->onIdle = [promise] { promise->finish(); };
        },
        Qt::QueuedConnection);
    return future;
}

int SyncEngine::Context::forgetFailed(const QStringList& keys) {
    int cleared = 0;
    for (const QString& key : keys) {
        const auto status = m_ledger.status(key);
        // Only failures: clearing a sent or skipped entry would send that ride again.
        if (status && std::holds_alternative<Ledger::Failed>(*status) && m_ledger.forget(key)) {
            ++cleared;
        }
    }
    if (cleared > 0) {
        save();
    }
    return cleared;
}

QFuture<int> SyncEngine::retry(QStringList keys) {
    return onContext<int>(
        m_context, [context = m_context, keys = std::move(keys)] { return context->forgetFailed(keys); });
}

} // namespace velotta
