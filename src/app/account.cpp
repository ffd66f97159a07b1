/*
 * Keeps the rider's sign-in state on the main thread in step with a session store that answers
 * from a single worker thread. A coroutine queues a store job, waits for it, and applies what it
 * read only if this object still exists and no sign-in or sign-out came in between. A write the
 * store did not confirm stays in m_owed; the single-shot timer then runs recheck(), which writes
 * that debt again or, with none, reads. Since jobs run in the order queued, a read asked after a
 * write runs after it.
 */
#include "app/account.h"

#include "core/offthread.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QPointer>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace velotta {

using State = SessionStore::Lookup::State;

Account::Monotonic Account::steadyClock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    };
}

Account::Account(std::shared_ptr<SessionStore> store, Timing timing, Monotonic monotonic, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_timing(timing)
    , m_monotonic(std::move(monotonic)) {
    m_worker.setMaxThreadCount(1); // one call at a time, in the order asked
    // A negative timeout keeps the idle thread, so later store calls run on the same one.
    m_worker.setExpiryTimeout(-1);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] { recheck(); });
}

Account::~Account() {
    m_retry.stop();
    m_worker.waitForDone(); // a store call in flight holds the store; let it end before it goes
}

// T is deduced from both the field and the value, so callers must pass the field's exact type,
// hence their explicit std::optional.
template <typename T> void Account::assign(T& field, T value, void (Account::*changed)()) {
    if (field == value) {
        return;
    }
    field = std::move(value);
    emit(this->*changed)();
}

// One job at a time on the store's own worker, so a write never overtakes an earlier read.
QFuture<SessionStore::Lookup> Account::askStore() {
    // The job shares ownership of the store and touches nothing else of this object, which belongs
    // to the main thread.
    return offThread([store = m_store] { return store->lookup(); }, &m_worker);
}

QFuture<SessionStore::Lookup> Account::writeStore(std::optional<RiderSession> session) {
    // Reading back tells whether the write took; a store that did not take it is unreachable, even
    // when a layer in front of it holds the session meanwhile.
    return offThread(
        [store = m_store, session = std::move(session)] {
            if (!store->write(session)) {
                return SessionStore::Lookup{State::unavailable, std::nullopt};
            }
            return store->lookup();
        },
        &m_worker);
}

QFuture<Account::Removal> Account::removeFromStore() {
    // One job: the session is read just before it is removed, never after a later sign-in.
    return offThread(
        [store = m_store] {
            Removal removal;
            const auto before = store->lookup();
            removal.removed = before.session;
            if (!store->write(std::nullopt)) {
                removal.after = SessionStore::Lookup{State::unavailable, std::nullopt};
            } else {
                removal.after = store->lookup();
            }
            return removal;
        },
        &m_worker);
}

QCoro::Task<SessionStore::Lookup> Account::lookup() {
    auto asked = askStore();
    co_return co_await asked;
}

QCoro::Task<bool> Account::write(std::optional<RiderSession> session) {
    auto written = writeStore(session);
    const SessionStore::Lookup lookup = co_await written;
    if (session) {
        co_return lookup.state == State::found&& lookup.session == session;
    }
    co_return lookup.state == State::empty;
}

void Account::applyLookup(const SessionStore::Lookup& lookup) {
    // An unavailable answer matches neither branch and leaves the rider as is.
    if (lookup.state == State::found) {
        // A session without an email gives an empty text, which still counts as signed in.
        assign(m_signedInEmail, std::optional(lookup.session->email.value_or(QString())),
               &Account::signedInEmailChanged);
    } else if (lookup.state == State::empty) {
        assign(m_signedInEmail, std::optional<QString>(), &Account::signedInEmailChanged);
    }
}

QCoro::Task<> Account::restore() {
    m_restoreUntil = m_monotonic() + m_timing.retryWindow;
    assign(m_restoring, true, &Account::restoringChanged);
    QPointer<Account> self(this);
    const int changes = m_changes;
    const auto found = co_await lookup();
    if (!self) {
        co_return;
    }
    if (changes != m_changes) {
        assign(m_restoring, false, &Account::restoringChanged); // the rider acted meanwhile
        co_return;
    }
    if (found.state != State::unavailable) {
        applyLookup(found);
        assign(m_restoring, false, &Account::restoringChanged);
        co_return;
    }
    // Not the same as signed out: ask again for a while before telling the rider.
    m_retry.start(m_timing.retryInterval);
    // Asking is left to recheck(); this only waits until m_restoring falls, through an answer, the
    // closed window or a sign-in.
    while (self && m_restoring) {
        co_await qCoro(this, &Account::restoringChanged);
    }
}

void Account::becomeUnreachable() {
    assign(m_restoring, false, &Account::restoringChanged);
    assign(m_storeReachable, false, &Account::storeReachableChanged);
    // A running timer keeps its due time, and a check in progress starts the timer itself unless
    // it finds the store reachable.
    if (!m_retry.isActive() && !m_checking) {
        m_retry.start(m_timing.recheckInterval);
    }
}

void Account::storeUnavailableSeen() {
    becomeUnreachable();
}

QCoro::Task<> Account::recheck() {
    if (m_checking) {
        co_return;
    }
    m_checking = true;
    QPointer<Account> self(this);
    bool reachable = false;
    if (m_owed) {
        const auto owed = *m_owed;
        const bool written = co_await write(owed);
        if (!self) {
            co_return;
        }
        reachable = written;
        // A sign-in or sign-out during the wait may have replaced the debt; only the one just
        // written is cleared.
        if (written && m_owed && *m_owed == owed) {
            m_owed.reset();
        }
    } else {
        const int changes = m_changes;
        const auto found = co_await lookup();
        if (!self) {
            co_return;
        }
        // With held set, the answer is applied but the store still counts as unreachable, so
        // asking goes on.
        reachable = found.state != State::unavailable && !found.held;
        if (found.state != State::unavailable && changes == m_changes) {
            applyLookup(found);
        }
    }
    m_checking = false;

    if (reachable) {
        // Read before the assigns below change both; a first answer late in the start-up window
        // also counts as a recovery.
        const bool wasUnreachable = !m_storeReachable || m_restoring;
        assign(m_restoring, false, &Account::restoringChanged);
        assign(m_storeReachable, true, &Account::storeReachableChanged);
        if (wasUnreachable) {
            emit recovered();
        }
        co_return;
    }
    // With the default timing, a failure 28 s after restore() began is retried 2 s later; one at
    // 30 s ends the window.
    if (m_restoring && m_monotonic() < m_restoreUntil) {
        m_retry.start(m_timing.retryInterval);
        co_return;
    }
    becomeUnreachable();
    m_retry.start(m_timing.recheckInterval);
}

QCoro::Task<bool> Account::signIn(RiderSession session, QString email) {
    ++m_changes;
    QPointer<Account> self(this);
    const bool saved = co_await write(session);
    if (!self) {
        co_return saved;
    }
    assign(m_signedInEmail, std::optional(session.email.value_or(email)), &Account::signedInEmailChanged);
    assign(m_restoring, false, &Account::restoringChanged);
    if (saved) {
        m_owed.reset();
        assign(m_storeReachable, true, &Account::storeReachableChanged);
    } else {
        m_owed.emplace(session); // written once the store answers again
        becomeUnreachable();
    }
    co_return saved;
}

QCoro::Task<> Account::signOut() {
    ++m_changes;
    assign(m_signedInEmail, std::optional<QString>(), &Account::signedInEmailChanged);
    // The outer optional is filled and the inner one empty, meaning a removal is owed; an empty
    // outer one means no debt.
    m_owed.emplace(std::nullopt); // until the store confirms the removal
    QPointer<Account> self(this);
    auto removing = removeFromStore();
    const Removal removal = co_await removing;
    if (!self) {
        co_return;
    }
    // The session is ended even when its removal failed, since it was read beforehand.
    if (removal.removed && m_ender) {
        m_ender(*removal.removed);
    }
    const bool removed = removal.after.state == State::empty && !removal.after.held;
    if (removed) {
        // Clears only an owed removal: a sign-in during the wait may have left a session owed.
        if (m_owed && !*m_owed) {
            m_owed.reset();
        }
    } else {
        becomeUnreachable();
    }
}

QCoro::Task<> Account::confirmSession() {
    QPointer<Account> self(this);
    const int changes = m_changes;
    const auto found = co_await lookup();
    if (!self || changes != m_changes) {
        co_return;
    }
    if (found.state == State::unavailable) {
        becomeUnreachable();
        co_return;
    }
    if (found.state == State::empty && m_owed) {
        co_return; // the session the rider signed in with has not reached the store yet
    }
    // Reached with found or empty only; empty with no debt signs the rider out.
    applyLookup(found);
}

} // namespace velotta
