#include "platform/keychainstore.h"

#include "core/bundleparts.h"
#include "core/jsonstring.h"
#include "keyring/keyringrequest.h"
#include "platform/logging.h"

#include <velotta/config.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace velotta {

namespace {

enum class Answer { value, notFound, unavailable };

struct Outcome {
    Answer answer = Answer::unavailable;
    QByteArray data;
};

// What one call waits for; the worker fills it in, possibly after the caller has given up.
struct Pending {
    QMutex mutex;
    QWaitCondition changed;
    bool finished = false;
    Outcome outcome;

    void finish(Outcome result) {
        QMutexLocker lock(&mutex);
        if (finished)
            return;
        finished = true;
        outcome = std::move(result);
        changed.wakeAll();
    }
};

// The one thread from which the store asks the Secret Service and runs its helper, whatever thread
// waits for the answer. It lives until the application object is destroyed.
class Worker {
public:
    // The worker's context object, or nothing when there is no application (any more).
    static QObject* context() {
        QMutexLocker lock(&s_mutex);
        if (s_closed || !QCoreApplication::instance())
            return nullptr;
        if (!s_thread) {
            qDBusRegisterMetaType<QMap<QString, QString>>();
            s_thread = new QThread;
            s_thread->setObjectName(QStringLiteral("velotta-keychain"));
            s_context = new QObject;
            s_context->moveToThread(s_thread);
            s_thread->start();
            qAddPostRoutine(&Worker::shutDown);
        }
        return s_context;
    }

private:
    static void shutDown() {
        QThread* thread = nullptr;
        {
            QMutexLocker lock(&s_mutex);
            s_closed = true;
            thread = s_thread;
        }
        if (!thread)
            return;
        thread->quit();
        // Jobs still waiting on a silent store are abandoned with the thread; a thread stuck in a
        // blocking call is left to the end of the process rather than waited for.
        if (thread->wait(QDeadlineTimer(2000)))
            delete thread;
    }

    static inline QMutex s_mutex;
    static inline QThread* s_thread = nullptr;
    static inline QObject* s_context = nullptr;
    static inline bool s_closed = false;
};

constexpr auto secretsService = "org.freedesktop.secrets";
constexpr auto secretsPath = "/org/freedesktop/secrets";
constexpr auto secretsInterface = "org.freedesktop.Secret.Service";

// The secret-store helper reports "not found" both when nothing is stored and when the matching
// item sits in a locked collection whose unlock prompt could not be shown. Ask the Secret Service
// itself before calling the store empty: a locked match or a missing default collection means the
// store is not usable yet (the keyring may still be opening at login).
void confirmNotFound(QObject* context, std::shared_ptr<Pending> pending, QString service, QString key,
                     std::chrono::milliseconds timeout) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        pending->finish({Answer::unavailable, {}});
        return;
    }
    auto search =
        QDBusMessage::createMethodCall(QString::fromLatin1(secretsService), QString::fromLatin1(secretsPath),
                                       QString::fromLatin1(secretsInterface), QStringLiteral("SearchItems"));
    const QMap<QString, QString> attributes{{QStringLiteral("user"), key},
                                            {QStringLiteral("server"), service}};
    search << QVariant::fromValue(attributes);
    const int ms = static_cast<int>(timeout.count());
    auto* searching = new QDBusPendingCallWatcher(bus.asyncCall(search, ms), context);
    QObject::connect(
        searching, &QDBusPendingCallWatcher::finished, context,
        [context, pending, bus, ms](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> found = *call;
            if (found.isError()) {
                // No Secret Service on the bus: the helper's library used another backend,
                // whose "not found" stands.
                const bool absent = found.error().type() == QDBusError::ServiceUnknown;
                pending->finish({absent ? Answer::notFound : Answer::unavailable, {}});
                return;
            }
            if (!found.argumentAt<1>().isEmpty()) {
                pending->finish({Answer::unavailable, {}});
                return;
            }
            auto alias = QDBusMessage::createMethodCall(
                QString::fromLatin1(secretsService), QString::fromLatin1(secretsPath),
                QString::fromLatin1(secretsInterface), QStringLiteral("ReadAlias"));
            alias << QStringLiteral("default");
            auto* reading = new QDBusPendingCallWatcher(bus.asyncCall(alias, ms), context);
            QObject::connect(reading, &QDBusPendingCallWatcher::finished, context,
                             [pending](QDBusPendingCallWatcher* aliasCall) {
                                 aliasCall->deleteLater();
                                 const QDBusPendingReply<QDBusObjectPath> collection = *aliasCall;
                                 const bool missing =
                                     collection.isError() || collection.value().path() == QStringLiteral("/");
                                 pending->finish({missing ? Answer::unavailable : Answer::notFound, {}});
                             });
        });
}

using Operation = KeyringRequest::Operation;

// A helper still working this long after its caller gave up is stopped; it gives up by itself at the
// caller's time-out, so this is only for one that hangs.
constexpr std::chrono::milliseconds helperGrace{2000};

// Runs one secret-store job in the helper and waits for it, at most until the deadline. The helper
// is started and heard from on the worker, whose event loop runs whatever thread is waiting here.
Outcome runJob(const QString& program, Operation operation, const QString& service, const QString& key,
               QByteArray data, std::chrono::milliseconds timeout) {
    QObject* context = Worker::context();
    if (!context || QThread::currentThread() == context->thread())
        return {Answer::unavailable, {}};

    const QDeadlineTimer deadline(timeout);
    auto pending = std::make_shared<Pending>();
    KeyringRequest request{operation, service, key, std::move(data), timeout};
    const bool queued = QMetaObject::invokeMethod(
        context,
        [context, pending, program, request = std::move(request)] {
            auto* helper = new QProcess(context);
            helper->setProgram(program);
            helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            auto* limit = new QTimer(helper);
            limit->setSingleShot(true);
            QObject::connect(limit, &QTimer::timeout, helper, &QProcess::kill);
            QObject::connect(helper, &QProcess::errorOccurred, context,
                             [pending, helper](QProcess::ProcessError error) {
                                 if (error != QProcess::FailedToStart)
                                     return; // the end comes with finished()
                                 qCWarning(logStore)
                                     << "the secret-store helper could not be started:" << helper->program()
                                     << helper->errorString();
                                 pending->finish({Answer::unavailable, {}});
                                 helper->deleteLater();
                             });
            QObject::connect(
                helper, &QProcess::finished, context,
                [context, pending, helper, request](int code, QProcess::ExitStatus status) {
                    helper->deleteLater();
                    const std::optional<KeyringAnswer> answer =
                        status == QProcess::NormalExit && code == 0
                            ? KeyringAnswer::decode(helper->readAllStandardOutput())
                            : std::nullopt;
                    if (!answer) {
                        qCDebug(logStore)
                            << "the secret-store helper ended without an answer:" << status << code;
                        pending->finish({Answer::unavailable, {}});
                        return;
                    }
                    switch (answer->kind) {
                    case KeyringAnswer::Kind::done:
                        pending->finish({Answer::value, answer->secret});
                        break;
                    case KeyringAnswer::Kind::notFound:
                        if (request.operation == Operation::read)
                            confirmNotFound(context, pending, request.service, request.key, request.timeout);
                        else
                            pending->finish({Answer::notFound, {}});
                        break;
                    case KeyringAnswer::Kind::unavailable:
                        pending->finish({Answer::unavailable, {}});
                        break;
                    }
                });
            helper->start(QIODevice::ReadWrite);
            limit->start(request.timeout + helperGrace);
            // Written once the helper runs; the secret never goes on its command line.
            helper->write(request.encode());
            helper->closeWriteChannel();
        },
        Qt::QueuedConnection);
    if (!queued)
        return {Answer::unavailable, {}};

    QMutexLocker lock(&pending->mutex);
    while (!pending->finished) {
        if (!pending->changed.wait(&pending->mutex, deadline))
            break;
    }
    if (!pending->finished)
        return {Answer::unavailable, {}};
    return pending->outcome;
}

std::chrono::milliseconds remaining(const QDeadlineTimer& deadline) {
    return std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
}

// Asks the Secret Service which item holds the session and when it was last modified: nothing when
// there is not exactly one such item, it is locked, or the service does not say in time.
std::optional<KeychainStore::ItemStamp> stampOf(const QString& service, const QString& key,
                                                const QDeadlineTimer& deadline) {
    QObject* context = Worker::context();
    if (!context || QThread::currentThread() == context->thread())
        return std::nullopt;
    struct Waiting {
        QMutex mutex;
        QWaitCondition changed;
        bool finished = false;
        std::optional<KeychainStore::ItemStamp> stamp;

        void finish(std::optional<KeychainStore::ItemStamp> found) {
            QMutexLocker lock(&mutex);
            if (finished)
                return;
            finished = true;
            stamp = std::move(found);
            changed.wakeAll();
        }
    };
    auto waiting = std::make_shared<Waiting>();
    const int ms = static_cast<int>(remaining(deadline).count());
    const bool queued = QMetaObject::invokeMethod(
        context,
        [context, waiting, service, key, ms] {
            QDBusConnection bus = QDBusConnection::sessionBus();
            if (!bus.isConnected()) {
                waiting->finish(std::nullopt);
                return;
            }
            auto search = QDBusMessage::createMethodCall(
                QString::fromLatin1(secretsService), QString::fromLatin1(secretsPath),
                QString::fromLatin1(secretsInterface), QStringLiteral("SearchItems"));
            search << QVariant::fromValue(
                QMap<QString, QString>{{QStringLiteral("user"), key}, {QStringLiteral("server"), service}});
            auto* searching = new QDBusPendingCallWatcher(bus.asyncCall(search, ms), context);
            QObject::connect(
                searching, &QDBusPendingCallWatcher::finished, context,
                [context, waiting, bus, ms](QDBusPendingCallWatcher* call) {
                    call->deleteLater();
                    const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> found = *call;
                    if (found.isError() || found.argumentAt<0>().size() != 1 ||
                        !found.argumentAt<1>().isEmpty()) {
                        waiting->finish(std::nullopt);
                        return;
                    }
                    const QString path = found.argumentAt<0>().constFirst().path();
                    auto get = QDBusMessage::createMethodCall(
                        QString::fromLatin1(secretsService), path,
                        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
                    get << QStringLiteral("org.freedesktop.Secret.Item") << QStringLiteral("Modified");
                    auto* asking = new QDBusPendingCallWatcher(bus.asyncCall(get, ms), context);
                    QObject::connect(
                        asking, &QDBusPendingCallWatcher::finished, context,
                        [waiting, path](QDBusPendingCallWatcher* modifiedCall) {
                            modifiedCall->deleteLater();
                            const QDBusPendingReply<QDBusVariant> modified = *modifiedCall;
                            bool ok = false;
                            const quint64 at =
                                modified.isError() ? 0 : modified.value().variant().toULongLong(&ok);
                            waiting->finish(ok ? std::optional(KeychainStore::ItemStamp{path, at})
                                               : std::nullopt);
                        });
                });
        },
        Qt::QueuedConnection);
    if (!queued)
        return std::nullopt;
    QMutexLocker lock(&waiting->mutex);
    while (!waiting->finished) {
        if (!waiting->changed.wait(&waiting->mutex, deadline))
            break;
    }
    return waiting->stamp;
}

} // namespace

KeychainStore::KeychainStore()
    : KeychainStore(QString::fromUtf8(config::bundleId)) {}

KeychainStore::KeychainStore(const QUrl& backend)
    : KeychainStore(QString::fromUtf8(config::bundleId), defaultTimeout, keyFor(backend)) {}

KeychainStore::KeychainStore(QString service, std::chrono::milliseconds timeout, QString key, QString helper)
    : m_service(std::move(service))
    , m_key(std::move(key))
    , m_timeout(timeout)
    , m_helper(helper.isEmpty() ? defaultHelper() : std::move(helper)) {}

QString KeychainStore::defaultHelper() {
    return BundleParts::find(QStringLiteral("velotta-sync-keyring"), VELOTTA_BUILD_DIR,
                             VELOTTA_KEYRING_BUILD_PATH);
}

QString KeychainStore::keyFor(const QUrl& backend) {
    // Scheme, host and port, the default port written out, so one origin has one key.
    const auto origin = [](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        const int port = url.port(scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1);
        return scheme + QStringLiteral("://") + url.host(QUrl::FullyEncoded).toLower() + u':' +
               QString::number(port);
    };
    const QString issuer = origin(backend);
    if (issuer == origin(QUrl(QString::fromUtf8(config::baseUrl)))) {
        return QString::fromLatin1(account);
    }
    return QString::fromLatin1(account) + u' ' + issuer;
}

KeychainStore::~KeychainStore() = default;

std::optional<RiderSession> KeychainStore::load() {
    return lookup().session;
}

SessionStore::Lookup KeychainStore::lookup() {
    // Every pass looks the session up. Reading the secret starts the helper (a process, tens of
    // milliseconds), so the item is first asked which it is and when it changed (no secret travels
    // for that), and the secret is read again only when either differs from the last reading; a
    // removed, replaced, changed or locked item is always read afresh.
    const QDeadlineTimer deadline(m_timeout);
    // The modification time counts whole seconds: an item modified in the second it was asked about
    // may change again within that second without its time changing, so such a reading is not kept.
    const qint64 askedAt = QDateTime::currentSecsSinceEpoch();
    const std::optional<ItemStamp> stamp = stampOf(m_service, m_key, deadline);
    if (stamp) {
        QMutexLocker lock(&m_mutex);
        if (m_reading && m_reading->stamp == *stamp) {
            return {Lookup::State::found, m_reading->session};
        }
    }
    forgetReading();
    const Outcome outcome = runJob(m_helper, Operation::read, m_service, m_key, {}, remaining(deadline));
    ++m_secretReads;
    switch (outcome.answer) {
    case Answer::value:
        if (auto session = decode(outcome.data)) {
            qCDebug(logStore) << "session found for" << m_service;
            if (stamp && stamp->modified < quint64(std::max<qint64>(0, askedAt))) {
                // Should the item have changed since it was stamped, the next stamp differs.
                QMutexLocker lock(&m_mutex);
                m_reading = Reading{*stamp, *session};
            }
            return {Lookup::State::found, std::move(session)};
        }
        qCDebug(logStore) << "the stored item of" << m_service << "is not a valid session";
        return {Lookup::State::empty, std::nullopt};
    case Answer::notFound:
        qCDebug(logStore) << "no session stored for" << m_service;
        return {Lookup::State::empty, std::nullopt};
    case Answer::unavailable:
        break;
    }
    qCDebug(logStore) << "secret store unavailable for" << m_service;
    return {Lookup::State::unavailable, std::nullopt};
}

void KeychainStore::save(const std::optional<RiderSession>& session) {
    write(session);
}

void KeychainStore::forgetReading() {
    QMutexLocker lock(&m_mutex);
    m_reading.reset();
}

bool KeychainStore::write(const std::optional<RiderSession>& session) {
    forgetReading();
    if (!session) {
        const Outcome outcome = runJob(m_helper, Operation::remove, m_service, m_key, {}, m_timeout);
        const bool removed = outcome.answer != Answer::unavailable;
        qCDebug(logStore) << (removed ? "session removed for" : "could not remove the session of")
                          << m_service;
        return removed;
    }
    // The write replaces the item in place; deleting first would lose the stored session whenever
    // the add then fails.
    auto data = encode(*session);
    if (!data) {
        qCDebug(logStore) << "session not saved: its expiry is not a finite time";
        return false;
    }
    const Outcome outcome = runJob(m_helper, Operation::write, m_service, m_key, std::move(*data), m_timeout);
    const bool saved = outcome.answer == Answer::value;
    qCDebug(logStore) << (saved ? "session saved for" : "could not save the session of") << m_service;
    return saved;
}

namespace {

// The shortest plain decimal that reads back as exactly the same double.
bool appendSeconds(QByteArray& json, double seconds) {
    if (!std::isfinite(seconds))
        return false;
    char number[400];
    const auto written =
        std::to_chars(std::begin(number), std::end(number), seconds, std::chars_format::fixed);
    if (written.ec != std::errc())
        return false;
    json.append(number, written.ptr - number);
    return true;
}

} // namespace

std::optional<QByteArray> KeychainStore::encode(const RiderSession& session) {
    QByteArray json = "{\"accessToken\":";
    appendJsonString(json, session.accessToken);
    json += ",\"refreshToken\":";
    appendJsonString(json, session.refreshToken);
    json += ",\"expiresAt\":";
    if (!appendSeconds(json, session.expiresAt.referenceSeconds()))
        return std::nullopt;
    if (session.email) {
        json += ",\"email\":";
        appendJsonString(json, *session.email);
    }
    // Left out when unknown or not finite: the expiresAt above still judges such a session.
    if (session.localExpiresAt && std::isfinite(session.localExpiresAt->referenceSeconds())) {
        json += ",\"localExpiresAt\":";
        appendSeconds(json, session.localExpiresAt->referenceSeconds());
    }
    json += '}';
    return json;
}

std::optional<RiderSession> KeychainStore::decode(const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue accessToken = object.value(QLatin1String("accessToken"));
    const QJsonValue refreshToken = object.value(QLatin1String("refreshToken"));
    const QJsonValue expiresAt = object.value(QLatin1String("expiresAt"));
    const QJsonValue email = object.value(QLatin1String("email"));
    if (!accessToken.isString() || !refreshToken.isString() || !expiresAt.isDouble())
        return std::nullopt;
    if (!email.isString() && !email.isUndefined() && !email.isNull())
        return std::nullopt;

    RiderSession session;
    session.accessToken = accessToken.toString();
    session.refreshToken = refreshToken.toString();
    session.expiresAt = Instant::fromReferenceSeconds(expiresAt.toDouble());
    if (email.isString())
        session.email = email.toString();
    // Written by later versions only; anything but a finite number is ignored.
    const QJsonValue localExpiresAt = object.value(QLatin1String("localExpiresAt"));
    if (localExpiresAt.isDouble() && std::isfinite(localExpiresAt.toDouble()))
        session.localExpiresAt = Instant::fromReferenceSeconds(localExpiresAt.toDouble());
    return session;
}

} // namespace velotta
