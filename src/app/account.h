#pragma once

#include "core/ridersession.h"
#include "core/sessionstore.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velotta {

// The rider's account on this computer: whether a session is held, and the secret store that keeps
// it. Every store call (each may take seconds) runs on a worker thread, one at a time and in the
// order asked; the results come back here on the main thread.
//
// An unreachable store is never taken for a signed-out rider. At start-up it is asked again for a
// while; after that, and whenever a sign-in could not be saved or a pass could not read the session,
// the account says the store cannot be reached and keeps asking in the background until it answers,
// then writes what it still owes the store and announces recovered().
class Account : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInEmailChanged)
    Q_PROPERTY(QString signedInEmail READ signedInEmailText NOTIFY signedInEmailChanged)
    Q_PROPERTY(bool restoring READ restoring NOTIFY restoringChanged)
    Q_PROPERTY(bool storeReachable READ storeReachable NOTIFY storeReachableChanged)

public:
    struct Timing {
        // At start-up an unreachable store is asked again this often, for this long, before the
        // rider is told it cannot be reached.
        std::chrono::milliseconds retryWindow{30'000};
        std::chrono::milliseconds retryInterval{2'000};
        // How often an unreachable store is asked after that.
        std::chrono::milliseconds recheckInterval{30'000};
    };
    // A clock that only moves forward (wall-clock changes must not end the start-up window early).
    using Monotonic = std::function<std::chrono::milliseconds()>;
    static Monotonic steadyClock();

    Account(std::shared_ptr<SessionStore> store, Timing timing, Monotonic monotonic = steadyClock(),
            QObject* parent = nullptr);
    ~Account() override;

    // Present exactly while a rider session is held (empty text when it names no address).
    const std::optional<QString>& signedInEmail() const { return m_signedInEmail; }
    QString signedInEmailText() const { return m_signedInEmail.value_or(QString()); }
    bool signedIn() const { return m_signedInEmail.has_value(); }
    // True while the store has not answered at start-up and the retry window is still open.
    bool restoring() const { return m_restoring; }
    // False once the store could not be asked (after the start-up window) until it answers again.
    bool storeReachable() const { return m_storeReachable; }

    // Reads the stored session at start-up; resolves once the store answered or the window closed.
    QCoro::Task<> restore();
    // Saves the session, then holds the rider as signed in (an unsaved session is kept and written
    // once the store is back). Resolves true when the store took it.
    QCoro::Task<bool> signIn(RiderSession session, QString email);
    // Called with the session a sign-out removed, to end it at the backend too; it must not wait.
    using SessionEnder = std::function<void(RiderSession)>;
    void setSessionEnder(SessionEnder ender) { m_ender = std::move(ender); }

    // Forgets the rider at once and removes the stored session (later, if the store is away); the
    // session is then ended at the backend, best effort, without holding anything up.
    QCoro::Task<> signOut();
    // A pass found no session: the rider is signed out only when the store answers that it is empty.
    QCoro::Task<> confirmSession();
    // A pass could not ask the store for the session.
    void storeUnavailableSeen();

    // Asks the store off the main thread.
    QCoro::Task<SessionStore::Lookup> lookup();

signals:
    void signedInEmailChanged();
    void restoringChanged();
    void storeReachableChanged();
    // The store answers again after it could not be reached.
    void recovered();

private:
    template <typename T> void assign(T& field, T value, void (Account::*changed)());
    void applyLookup(const SessionStore::Lookup& lookup);
    void becomeUnreachable();
    QCoro::Task<> recheck();
    // Writes the session and reads it back: true when the store holds what was asked.
    QCoro::Task<bool> write(std::optional<RiderSession> session);
    QFuture<SessionStore::Lookup> askStore();
    QFuture<SessionStore::Lookup> writeStore(std::optional<RiderSession> session);
    // The session held before the removal, and the store's answer after it.
    struct Removal {
        std::optional<RiderSession> removed;
        SessionStore::Lookup after;
    };
    QFuture<Removal> removeFromStore();

    std::shared_ptr<SessionStore> m_store;
    SessionEnder m_ender;
    Timing m_timing;
    Monotonic m_monotonic;
    QThreadPool m_worker;
    QTimer m_retry;
    std::chrono::milliseconds m_restoreUntil{0};
    bool m_checking = false;
    // Counts the rider's sign-ins and sign-outs: an answer to a read asked before one of them is
    // out of date and must not undo it.
    int m_changes = 0;
    // What the store still has to be told, when a write could not reach it.
    std::optional<std::optional<RiderSession>> m_owed;

    std::optional<QString> m_signedInEmail;
    bool m_restoring = false;
    bool m_storeReachable = true;
};

} // namespace velotta
