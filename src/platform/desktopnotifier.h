#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <memory>

class QDBusConnection;

namespace velotta {

// Shows desktop notifications through the freedesktop notification service on the session bus.
// Without a session bus or a notification service nothing is shown and nothing is reported: a
// notice is a courtesy, never a failure. Clicking a notice we showed emits activated().
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr char appName[] = "Velotta Sync";
    // The app's desktop entry (without ".desktop") and its themed icon of the same name, so the
    // desktop shows the notice with the app's icon and groups it under the app.
    static constexpr char desktopEntry[] = "velotta-sync";

    // The session bus, or the bus at busAddress (tests use a private one).
    explicit DesktopNotifier(QObject* parent = nullptr);
    explicit DesktopNotifier(const QString& busAddress, QObject* parent = nullptr);
    ~DesktopNotifier() override;

    // The icon name shown beside the notice (a themed icon or an absolute path); the app's by default.
    void setIconName(const QString& name) { m_iconName = name; }

    // Shows one notice, replacing the one we showed before if it is still on screen. Returns at
    // once: the bus is asked without waiting.
    void notify(const QString& summary, const QString& body);

signals:
    // The rider clicked one of our notices.
    void activated();
    // The service took a notice, under this id.
    void shown(uint id);
    // A notice could not be shown: no bus, no notification service, or the service refused it.
    void dropped();

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    void send(const QString& summary, const QString& body);
    void listen();

    QString m_connectionName; // a private connection of ours, when not on the session bus
    std::unique_ptr<QDBusConnection> m_bus;
    QString m_iconName = QString::fromLatin1(desktopEntry);
    QSet<uint> m_ours; // notices we showed that are still open
    uint m_latest = 0; // replaced by the next notice
    bool m_listening = false;
};

} // namespace velotta
