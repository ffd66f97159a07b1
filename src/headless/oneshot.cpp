#include "headless/oneshot.h"

#include "app/appmodel.h"
#include "core/sessionstore.h"
#include "headless/terminal.h"

#include <QPointer>
#include <optional>
#include <qcoro/qcorosignal.h>

namespace velotta {

OneShot::OneShot(AppModel& model, std::shared_ptr<SessionStore> store, Terminal& out, Terminal& errors,
                 QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_store(std::move(store))
    , m_out(out)
    , m_errors(errors) {}

void OneShot::syncOnce() {
    syncOnceJob();
}

void OneShot::signOut() {
    signOutJob();
}

void OneShot::interrupt(int signal) {
    if (m_interrupted || m_finished) {
        return;
    }
    m_interrupted = true;
    interruptJob(signal);
}

void OneShot::finish(int exitCode) {
    if (m_finished) {
        return;
    }
    m_finished = true;
    emit finished(exitCode);
}

QCoro::Task<> OneShot::waitForSignIn() {
    // An unreachable secret store is asked again for a while; until then signed out means nothing.
    QPointer<OneShot> self(this);
    while (self && m_model.restoringSignIn()) {
        co_await qCoro(m_model.account(), &Account::restoringChanged);
    }
}

QCoro::Task<> OneShot::syncOnceJob() {
    QPointer<OneShot> self(this);
    co_await waitForSignIn();
    if (!self || m_interrupted) {
        co_return;
    }
    if (!m_model.signedIn()) {
        m_errors.line(QStringLiteral("velotta-sync: not signed in; run velotta-sync --headless to sign in"));
        finish(signInNeeded);
        co_return;
    }

    // Listen before starting: a pass that ends at once must not be missed.
    std::optional<PassResult> result;
    const auto connection = connect(&m_model, &AppModel::passFinished, this,
                                    [&result](const PassResult& finished) { result = finished; });
    m_model.syncNow();
    if (!m_model.isRunning() && !result) {
        disconnect(connection);
        m_errors.line(QStringLiteral("velotta-sync: no pass could be started (no Zwift folder)"));
        finish(failed);
        co_return;
    }
    while (self && !result) {
        co_await qCoro(&m_model, &AppModel::passFinished);
    }
    if (!self) {
        co_return;
    }
    disconnect(connection);
    if (m_interrupted) {
        co_return; // the interruption reports
    }

    m_out.line(passCounts(*result));
    if (result->needsSignIn) {
        m_errors.line(
            QStringLiteral("velotta-sync: Velotta asked to sign in again; run velotta-sync --headless "
                           "to sign in"));
        finish(signInNeeded);
    } else if (result->folderUnreadable) {
        m_errors.line(
            QStringLiteral("velotta-sync: cannot read the Zwift folder %1").arg(m_model.folderText()));
        finish(folderUnreadable);
    } else {
        finish(completed);
    }
}

QCoro::Task<> OneShot::signOutJob() {
    QPointer<OneShot> self(this);
    co_await waitForSignIn();
    if (!self || m_interrupted) {
        co_return;
    }
    const bool wasSignedIn = m_model.signedIn();
    co_await m_model.signOutJob();
    if (!self) {
        co_return;
    }
    // Removing the item fails silently in the store; say so here rather than claim success.
    const auto left = co_await m_model.account()->lookup();
    if (!self) {
        co_return;
    }
    if (left.state != SessionStore::Lookup::State::empty) {
        m_errors.line(QStringLiteral("velotta-sync: the saved sign-in could not be removed (the secret store "
                                     "did not answer)"));
        finish(failed);
        co_return;
    }
    m_out.line(wasSignedIn ? QStringLiteral("Signed out; the record of sent rides is kept")
                           : QStringLiteral("Not signed in"));
    finish(completed);
}

QCoro::Task<> OneShot::interruptJob(int signal) {
    QPointer<OneShot> self(this);
    co_await m_model.shutdown();
    if (self) {
        finish(128 + signal);
    }
}

} // namespace velotta
