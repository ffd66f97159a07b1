#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

namespace velotta {

// The per-user guard that keeps one running copy of the app. On Linux: a lock file and a local
// socket in a private folder of the user's runtime directory ($XDG_RUNTIME_DIR/<bundle id>.<uid>,
// mode 0700). The copy holding the lock listens on the socket; a later copy asks it to come
// forward and then ends. A lock left by a copy that died is taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        primary,          // this process holds the guard and listens for other copies
        otherCopyRunning, // a live copy holds it
        unavailable,      // no safe place for the guard: run unguarded rather than not at all
    };

    explicit SingleInstance(QObject* parent = nullptr);
    // folder: where the lock and the socket live (created 0700 when missing), for tests.
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the guard. Call once, before anything else of the app is built.
    Claim claim();
    bool isPrimary() const;

    // From a later copy: asks the copy holding the guard to show itself. True once it confirmed.
    // Waits (blocking, no event loop needed) at most timeout, also for a copy still starting up.
    bool activatePrimary(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) const;

    QString folder() const { return m_folder; }

signals:
    // On the primary: another copy was started; show the setup window.
    void activationRequested();

private:
    class Guard;
    QString m_folder;
    std::unique_ptr<Guard> m_guard;
};

namespace OneCopy {

// Run first at start-up. True: this is the only copy (or no guard could be set up); keep `guard`
// for the life of the process and show the setup window on its activationRequested(). False:
// another copy is running and has been asked to show itself; end the process with status 0 now,
// before building anything else.
bool ensure(SingleInstance& guard);

} // namespace OneCopy

} // namespace velotta
