#include "platform/desktopnotifier.h"

#include <QAtomicInteger>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

namespace velotta {

Q_LOGGING_CATEGORY(lcNotifier, "velotta.notifier", QtWarningMsg)

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString defaultAction = QStringLiteral("default");

QAtomicInteger<int> connectionCounter{0};

// Runs then once the call is answered; the watcher goes with the answer.
template <typename Then> void whenAnswered(const QDBusPendingCall& call, QObject* context, Then then) {
    auto* watcher = new QDBusPendingCallWatcher(call, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, then] {
        watcher->deleteLater();
        then(*watcher);
    });
}

} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent)
    : QObject(parent)
    , m_bus(std::make_unique<QDBusConnection>(QDBusConnection::sessionBus())) {}

DesktopNotifier::DesktopNotifier(const QString& busAddress, QObject* parent)
    : QObject(parent)
    , m_connectionName(QStringLiteral("velotta-notifier-%1").arg(connectionCounter.fetchAndAddRelaxed(1))) {
    m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(busAddress, m_connectionName));
}

DesktopNotifier::~DesktopNotifier() {
    if (!m_connectionName.isEmpty()) {
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
}

void DesktopNotifier::notify(const QString& summary, const QString& body) {
    if (!m_bus->isConnected()) {
        emit dropped(); // no session bus: nowhere to show anything
        return;
    }
    // Only a service that is running, or that the bus can start, is asked: a desktop without one
    // simply gets no notices, and the rider no error.
    auto owner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    owner << service;
    QPointer<DesktopNotifier> self(this);
    whenAnswered(m_bus->asyncCall(owner), this, [self, summary, body](QDBusPendingCallWatcher& answer) {
        const QDBusPendingReply<bool> owned = answer;
        if (owned.isValid() && owned.value()) {
            self->send(summary, body);
            return;
        }
        auto activatable = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
        whenAnswered(self->m_bus->asyncCall(activatable), self,
                     [self, summary, body](QDBusPendingCallWatcher& names) {
                         const QDBusPendingReply<QStringList> list = names;
                         if (list.isValid() && list.value().contains(service)) {
                             self->send(summary, body);
                         } else {
                             qCDebug(lcNotifier) << "no notification service on the session bus";
                             emit self->dropped();
                         }
                     });
    });
}

void DesktopNotifier::listen() {
    if (m_listening) {
        return;
    }
    // Bound to the service's name, so only its owner's signals arrive. QtDBus takes slots by name.
    m_listening = m_bus->connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                                 SLOT(onActionInvoked(uint, QString))) &&
                  m_bus->connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                                 SLOT(onClosed(uint, uint)));
}

void DesktopNotifier::send(const QString& summary, const QString& body) {
    listen();
    auto call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const uint replaces = m_ours.contains(m_latest) ? m_latest : 0;
    // A default action makes a click on the notice itself come back to us.
    //: The button on a desktop notice that opens the Rides window.
    const QStringList actions{defaultAction, tr("Show rides")};
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QString::fromLatin1(desktopEntry)}};
    call << QString::fromLatin1(appName) << replaces << m_iconName << summary << body << actions << hints
         << int(-1);
    QPointer<DesktopNotifier> self(this);
    whenAnswered(m_bus->asyncCall(call), this, [self](QDBusPendingCallWatcher& answer) {
        const QDBusPendingReply<uint> id = answer;
        if (!id.isValid()) {
            qCDebug(lcNotifier) << "the notification service refused a notice:" << id.error().message();
            emit self->dropped();
            return;
        }
        self->m_ours.insert(id.value());
        self->m_latest = id.value();
        emit self->shown(id.value());
    });
}

void DesktopNotifier::onActionInvoked(uint id, const QString& action) {
    // Other applications' notices share the service and its signals.
    if (m_ours.contains(id) && action == defaultAction) {
        emit activated();
    }
}

void DesktopNotifier::onClosed(uint id, uint /*reason*/) {
    m_ours.remove(id);
}

} // namespace velotta
