/*
 * Runs one command-line job as a coroutine and reports how it ended. Each job first waits until
 * the folder lookup and the saved sign-in have settled, then works on the model or the ride book,
 * prints its text and ends in finish(), whose first call wins. A retry only makes rides due and
 * then hands over to the same pass as a plain sync. An interruption makes a pass step back so that
 * interruptJob() reports in its place, with m_countsOwed and m_passResult shared between the two.
 * The object may be deleted during a wait, so the QPointer is checked before members are touched
 * again.
 */
#include "headless/oneshot.h"

#include "app/appmodel.h"
#include "app/ridebook.h"
#include "app/ridehistory.h"
#include "core/sessionstore.h"
#include "headless/terminal.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <optional>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace velotta {

namespace {

// Shared by the signed-out check in syncOnceJob() and by verdict(), so both report an unreachable
// keyring in the same words.
QString keyringProblem() {
    //: Follows "velotta-sync: " on the terminal, hence the small first letter.
    return QCoreApplication::translate("velotta::OneShot",
                                       "the keyring cannot be reached, so the saved sign-in cannot be read; "
                                       "unlock or start your desktop's keyring");
}

} // namespace

OneShot::OneShot(AppModel& model, RideBook& book, std::shared_ptr<SessionStore> store, Terminal& out,
                 Terminal& errors, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_book(book)
    , m_store(std::move(store))
    , m_out(out)
    , m_errors(errors) {}

// The returned task is dropped on purpose: a QCoro task starts at once and keeps running without
// its handle. The outcome arrives through finished().
void OneShot::syncOnce() {
    syncOnceJob();
}

void OneShot::signOut() {
    signOutJob();
}

void OneShot::status() {
    statusJob();
}

void OneShot::retry(const QString& name) {
    retryJob(name);
}

void OneShot::interrupt(int signal) {
    if (m_interrupted || m_finished) {
        return;
    }
    // Set before interruptJob() starts, so a job that resumes while the model shuts down already
    // sees it and leaves the exit status to the interruption.
    m_interrupted = true;
    interruptJob(signal);
}

// Lets only the first outcome through, since a job and an interruption may both arrive here. The
// jobs touch no member after calling it, as a slot on finished() may end their life.
void OneShot::finish(int exitCode) {
    if (m_finished) {
        return;
    }
    m_finished = true;
    emit finished(exitCode);
}

// Loops rather than waiting once: each signal only prompts another look at the flag. When nothing
// is pending it returns without suspending.
QCoro::Task<> OneShot::settled(AppModel& model) {
    // The folder is the one found in the Wine and Steam prefixes, as for the app itself.
    while (model.lookingForFolder()) {
        co_await qCoro(&model, &AppModel::folderLookupFinished);
    }
    // An unreachable secret store is asked again for a while; until then signed out means nothing.
    while (model.restoringSignIn()) {
        co_await qCoro(model.account(), &Account::restoringChanged);
    }
}

QCoro::Task<> OneShot::waitForSignIn() {
    co_await settled(m_model);
}

QCoro::Task<> OneShot::syncOnceJob() {
    QPointer<OneShot> self(this);
    // Owed from before the first wait, so an interruption that comes while the sign-in is still
    // being read prints a line of zero counts.
    m_countsOwed = true;
    co_await waitForSignIn();
    if (!self || m_interrupted) {
        co_return;
    }
    if (!m_model.signedIn()) {
        // Signed out with an unreachable store gives status 5, because a session may still be
        // saved there; with a store that answered it gives 2.
        if (!m_model.account()->storeReachable()) {
            m_errors.line(refusal(keyringProblem()));
            finish(storeUnreachable);
            co_return;
        }
        m_errors.line(refusal(tr("not signed in; run velotta-sync --headless --sign-in to sign in")));
        finish(signInNeeded);
        co_return;
    }

    // Listen before starting: a pass that ends at once must not be missed.
    std::optional<PassResult>& result = m_passResult;
    const auto connection = connect(&m_model, &AppModel::passFinished, this,
                                    [&result](const PassResult& finished) { result = finished; });
    m_model.syncNow();
    // Not running is no failure by itself: a pass that ended inside syncNow() has left its result,
    // and the wait below is then skipped.
    if (!m_model.isRunning() && !result) {
        m_countsOwed = false;
        disconnect(connection);
        m_errors.line(refusal(tr("no pass could be started (no Zwift folder)")));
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

    // Cleared just before the counts are printed, so that interruptJob() cannot print them a
    // second time.
    m_countsOwed = false;
    m_out.line(passCounts(*result));
    // A notice goes to the error stream but leaves the exit status alone; verdict() does not look
    // at it.
    if (!result->ledgerNotice.isEmpty()) {
        m_errors.line(refusal(result->ledgerNotice));
    }
    // The qualification is needed because the local variable hides the function of the same name.
    const Verdict verdict = OneShot::verdict(*result, m_model.folderText());
    if (!verdict.problem.isEmpty()) {
        m_errors.line(refusal(verdict.problem));
    }
    finish(verdict.status);
}

// The first match wins, so the order ranks the causes from what blocks everything down to single
// rides. With offline set and failed at 3, the text is that Velotta cannot be reached, not that 3
// rides failed; both give status 7.
OneShot::Verdict OneShot::verdict(const PassResult& result, const QString& folder) {
    if (!result.ledgerProblem.isEmpty()) {
        return {ledgerProblem, result.ledgerProblem};
    }
    if (result.storeUnavailable) {
        return {storeUnreachable, keyringProblem()};
    }
    if (result.needsSignIn) {
        return {signInNeeded,
                tr("Velotta asked to sign in again; run velotta-sync --headless --sign-in to sign in")};
    }
    if (result.folderUnreadable) {
        //: %1 is the folder's path.
        return {folderUnreadable, tr("cannot read the Zwift folder %1").arg(folder)};
    }
    if (result.offline) {
        return {ridesFailed, tr("Velotta cannot be reached; the waiting rides are sent on the next run")};
    }
    if (result.failed > 0) {
        return {ridesFailed,
                tr("%n ride(s) failed; it is tried again on a later run", nullptr, result.failed)};
    }
    return {completed, {}};
}

QCoro::Task<> OneShot::signOutJob() {
    QPointer<OneShot> self(this);
    co_await waitForSignIn();
    if (!self || m_interrupted) {
        co_return;
    }
    // Read before signing out changes it; it only picks the wording of the last line, and both
    // wordings end with status 0.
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
    // Only an answer of empty with nothing held counts as removed. Any other state, a failed
    // lookup included, ends the job with status 1.
    if (left.state != SessionStore::Lookup::State::empty || left.held) {
        m_errors.line(
            refusal(tr("the saved sign-in could not be removed (the secret store did not answer)")));
        finish(failed);
        co_return;
    }
    m_out.line(wasSignedIn ? tr("Signed out; the record of sent rides is kept") : tr("Not signed in"));
    // The backend is told before the program ends (bounded by the client's time-out); the result
    // stands either way.
    co_await m_model.backendSignOutsJob();
    if (!self) {
        co_return;
    }
    finish(completed);
}

// "all" gets a sentence of its own, since it is a keyword here and not a file name to quote back.
QString noRideToRetry(const QString& name) {
    return refusal(
        name == QLatin1String("all")
            ? QCoreApplication::translate("velotta::OneShot", "no ride needs sending again")
            //: %1 is a ride's file name.
            : QCoreApplication::translate("velotta::OneShot", "%1 is not a failed or given-up ride")
                  .arg(name));
}

// Static and given the model and the book by reference, so both must outlive the returned task.
QCoro::Task<QString> OneShot::report(AppModel& model, RideBook& book) {
    co_await settled(model);
    const RideHistory history = co_await book.refresh();
    QStringList lines{RideText::formatForTerminal(history)};
    const QString folder = model.folderText();
    lines.append(folder.isEmpty()             ? tr("Zwift folder: none chosen")
                 : history.folderUnreadable() ? tr("Zwift folder: %1 (cannot be read)").arg(folder)
                                              : tr("Zwift folder: %1").arg(folder));
    if (model.signedIn()) {
        // A session without a known e-mail address still counts as signed in and gets the plain
        // line.
        const QString email = model.signedInEmail().value_or(QString());
        if (email.isEmpty()) {
            lines.append(tr("Signed in"));
        } else {
            //: %1 is the rider's e-mail address.
            lines.append(tr("Signed in as %1").arg(email));
        }
    } else if (!model.account()->storeReachable()) {
        lines.append(tr("Sign-in: unknown, the keyring cannot be reached"));
    } else {
        lines.append(tr("Not signed in"));
    }
    co_return lines.join(u'\n');
}

QCoro::Task<> OneShot::statusJob() {
    QPointer<OneShot> self(this);
    // The text is built in full before anything is printed, so an interrupted status job leaves no
    // partial report.
    const QString text = co_await report(m_model, m_book);
    if (!self || m_interrupted) {
        co_return;
    }
    m_out.line(text);
    finish(completed);
}

// Takes the name by value: the coroutine suspends and goes on after retry() has returned, when a
// reference to the caller's string could dangle.
QCoro::Task<> OneShot::retryJob(QString name) {
    QPointer<OneShot> self(this);
    co_await waitForSignIn();
    if (!self || m_interrupted) {
        co_return;
    }
    // Made due without a pass of the model's own: the one-off pass below sends them.
    const int cleared = co_await m_book.retryNamed(name, m_model.folderText());
    if (!self || m_interrupted) {
        co_return;
    }
    // With nothing cleared no pass is started, so other waiting rides are not sent by a mistyped
    // name.
    if (cleared == 0) {
        m_errors.line(noRideToRetry(name));
        finish(failed);
        co_return;
    }
    m_out.line(tr("%n ride(s) is/are due again", nullptr, cleared));
    co_await syncOnceJob();
}

QCoro::Task<> OneShot::interruptJob(int signal) {
    QPointer<OneShot> self(this);
    // The flag is already set here, so a pass that ends during the shutdown stores its result in
    // m_passResult and prints nothing itself.
    co_await m_model.shutdown();
    // A stopped pass still says what it did: the counts line is always the last one.
    while (self && m_countsOwed && !m_passResult && m_model.isRunning()) {
        co_await qCoro(&m_model, &AppModel::passFinished);
    }
    if (!self) {
        co_return;
    }
    // Without a stored result, as when no pass had begun, the counts are those of a default
    // PassResult.
    if (m_countsOwed) {
        m_countsOwed = false;
        m_out.line(passCounts(m_passResult.value_or(PassResult{})));
    }
    // SIGINT is 2 and gives 130; SIGTERM is 15 and gives 143.
    finish(128 + signal);
}

} // namespace velotta
