/*
 * Claims the well-known notification name on a bus and answers calls from memory, so code that
 * sends notices can be tested without a desktop. Notify stores its arguments, also when they
 * replace an earlier notice, then emits received(), which a test can wait for before reading
 * notices(). In the other direction, click() and close() send the signals of a real service for
 * whatever id the test passes in.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace velotta::test {

// A stand-in for the desktop's notification service: records every notice it is given and can
// play the rider clicking or closing one. Register it on a private bus with serve().
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notice {
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        uint id = 0;
        QString icon;
        QVariantMap hints;
    };

    explicit FakeNotificationService(QDBusConnection bus)
        : m_bus(std::move(bus)) {}

    bool serve() {
        // The object goes up before the name is claimed, so a client that sees the name can
        // already call it.
        return m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
               m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    const QList<Notice>& notices() const { return m_notices; }

    void click(uint id, const QString& action = QStringLiteral("default")) {
        emitSignal(QStringLiteral("ActionInvoked"), {QVariant::fromValue(id), action});
    }
    // 2 is the notification specification's reason code for a notice dismissed by the user.
    void close(uint id) { emitSignal(QStringLiteral("NotificationClosed"), {QVariant::fromValue(id), 2u}); }

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int /*timeout*/) {
        // Ids start at 1 because 0 in replacesId means a new notice: two new ones get 1 and 2, and
        // replacing 1 returns 1 again.
        const uint id = replacesId != 0 ? replacesId : ++m_lastId;
        m_notices.append({appName, replacesId, summary, body, actions, id, icon, hints});
        emit received();
        return id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

signals:
    void received();

private:
    void emitSignal(const QString& name, const QVariantList& arguments) {
        auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                 QStringLiteral("org.freedesktop.Notifications"), name);
        signal.setArguments(arguments);
        m_bus.send(signal);
    }

    QDBusConnection m_bus;
    QList<Notice> m_notices;
    uint m_lastId = 0;
};

} // namespace velotta::test
