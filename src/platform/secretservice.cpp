/*
 * Finds out whether a keyring can be had by asking the bus daemon, not the keyring, so the check
 * itself neither starts nor unlocks one. presence() first asks whether the service name has an
 * owner and, only if not, whether the bus could start it. An error or a timeout counts as a no to
 * that question.
 */
#include "platform/secretservice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QUuid>
#include <qcoro/qcorosignal.h>

Q_LOGGING_CATEGORY(lcSecretService, "velotta.platform.secretservice", QtWarningMsg)

namespace velotta::SecretService {

namespace {

// (QStringLiteral stays out of the coroutines below: GCC 12 cannot compile it there.)
const QString serviceName = QStringLiteral("org.freedesktop.secrets");

QDBusMessage busCall(const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    return call;
}

QDBusMessage hasOwnerCall() {
    return busCall(QStringLiteral("NameHasOwner"), {serviceName});
}

QDBusMessage activatableCall() {
    return busCall(QStringLiteral("ListActivatableNames"), {});
}

// Qt hands back the existing connection when a name is reused, so two overlapping checks sharing a
// name would have the first to finish close the other's.
QString connectionName() {
    return QStringLiteral("velotta-secretservice-") + QUuid::createUuid().toString();
}

// Both parameters are taken by value, since the coroutine may outlive the caller's temporaries.
// Each call waits 5000 ms at most, so presence() with its two calls is bounded by about 10
// seconds.
QCoro::Task<QDBusMessage> ask(QDBusConnection bus, QDBusMessage call) {
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, 5000));
    if (!watcher.isFinished()) {
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    }
    co_return watcher.reply();
}

// A timeout arrives as an error message and fails the type check; value(0) on an empty argument
// list gives an invalid variant, which reads as false.
bool owned(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

bool startable(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage &&
           reply.arguments().value(0).toStringList().contains(serviceName);
}

void report(Presence answer) {
    if (answer == Presence::noBus) {
        qCWarning(lcSecretService) << "no session bus: the sign-in cannot be kept";
    } else if (answer == Presence::missing) {
        qCWarning(lcSecretService) << "no Secret Service (keyring) on this desktop";
    }
}

} // namespace

QCoro::Task<Presence> presence(QString busAddress) {
    const QString name = connectionName();
    QDBusConnection bus = busAddress.isEmpty() ? QDBusConnection::sessionBus()
                                               : QDBusConnection::connectToBus(busAddress, name);
    Presence answer = Presence::noBus;
    if (bus.isConnected()) {
        const QDBusMessage hasOwner = co_await ask(bus, hasOwnerCall());
        if (owned(hasOwner)) {
            answer = Presence::present;
        } else {
            // No owner only means that the keyring is not running now; one the bus can start on
            // demand still counts as present.
            const QDBusMessage activatable = co_await ask(bus, activatableCall());
            answer = startable(activatable) ? Presence::present : Presence::missing;
        }
    }
    if (!busAddress.isEmpty()) {
        // Only the connection opened for this check is closed. sessionBus() is shared by the whole
        // process and has to stay open.
        QDBusConnection::disconnectFromBus(name);
    }
    report(answer);
    co_return answer;
}

} // namespace velotta::SecretService
