#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velotta {

// Whether the computer can reach the network, for waiting on it after a wake-up and for starting a
// pass when it comes back. The app model takes a Reachability*; NetworkReachability is the real
// one, tests use a FakeReachability (tests/support/fakereachability.h) and drive setOnline().
class Reachability : public QObject {
    Q_OBJECT
public:
    explicit Reachability(bool online, QObject* parent = nullptr);

    bool isOnline() const { return m_online; }

    // True as soon as the network is reachable (at once when it is now); false when bound passes
    // first, or when this object goes away while waiting. Runs on the object's thread.
    QCoro::Task<bool> waitOnline(std::chrono::milliseconds bound = std::chrono::seconds(60));

signals:
    void onlineChanged(bool online);
    // The network came back after being unreachable.
    void cameOnline();

protected:
    // Emits onlineChanged, and cameOnline on the way from unreachable to reachable.
    void setOnline(bool online);

private:
    bool m_online;
};

// Reachability as the system reports it. On Linux: reachable while the kernel's main routing table
// has a default route (IPv4 or IPv6), as GLib's network monitor judges it, read and followed over a
// route netlink socket; Qt's network-information plugins would load GIO (about 2.5 MiB resident
// for the life of a tray app) to tell the same. When the routes cannot be read it counts as always
// online, so that nothing ever waits on a network state nobody reports.
class NetworkReachability : public Reachability {
    Q_OBJECT
public:
    explicit NetworkReachability(QObject* parent = nullptr);
    ~NetworkReachability() override;

    // Whether the system's state is followed; false means "assumed online".
    bool isActive() const { return m_watch != nullptr; }
    // Where the state comes from ("netlink"); empty when nothing is followed.
    QString backendName() const;

private:
    class Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace velotta
