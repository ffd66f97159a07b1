#pragma once

#include <QObject>
#include <QString>
#include <chrono>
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

// Reachability as the desktop reports it, through QNetworkInformation (on Linux the NetworkManager
// backend; Qt's glib backend where that is missing). When no backend loads it counts as always
// online, so that nothing ever waits on a network state nobody reports.
class NetworkReachability : public Reachability {
    Q_OBJECT
public:
    explicit NetworkReachability(QObject* parent = nullptr);

    // Whether a backend reports reachability; false means "assumed online".
    bool isActive() const { return m_active; }
    // The backend's name ("networkmanager", "glib"); empty when none loaded.
    QString backendName() const { return m_backend; }

private:
    bool m_active = false;
    QString m_backend;
};

} // namespace velotta
