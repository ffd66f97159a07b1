#pragma once

#include <QObject>
#include <memory>

namespace velotta {

// Tells when the computer has woken from sleep. On Linux it listens for logind's
// PrepareForSleep(false) on the system bus; without a system bus (containers, minimal systems) it
// simply never fires. The bus is the one DBUS_SYSTEM_BUS_ADDRESS names when set, as for libdbus;
// tests point the real program at a private bus with a fake logind that way.
class WakeMonitor : public QObject {
    Q_OBJECT
public:
    explicit WakeMonitor(QObject* parent = nullptr);
    ~WakeMonitor() override;

    // Whether a wake source was found.
    bool isActive() const;

signals:
    void woke();

private:
    class Source;
    std::unique_ptr<Source> m_source;
};

} // namespace velotta
