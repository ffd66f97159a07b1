#pragma once

#include "core/passresult.h"

#include <QObject>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include <QString>

namespace velotta {

class AppModel;
class RideBook;
class SessionStore;
class Terminal;

// One job of the app for scripts, run on a model built without timers or folder watch: a single
// sync pass (--once) or signing out (--sign-out). Both wait for the saved sign-in to be read first.
class OneShot : public QObject {
    Q_OBJECT
public:
    // Exit statuses of a single pass.
    enum Status {
        completed = 0,
        failed = 1,
        signInNeeded = 2,
        folderUnreadable = 3,
        // 4 is the program's: another copy runs.
        storeUnreachable = 5, // the keyring did not answer
        ledgerProblem = 6,    // the record of sent rides cannot be kept: nothing more is sent
        ridesFailed = 7,      // a ride failed, or Velotta could not be reached; they are tried again
    };

    // How a pass ends a job: the exit status, and what stood in the way (said on stderr; empty when
    // nothing did).
    struct Verdict {
        Status status = completed;
        QString problem;
    };
    // folder: the Zwift folder, named when it cannot be read.
    static Verdict verdict(const PassResult& result, const QString& folder);

    // The text --status prints: every ride the ledger and the folder know of, then the Zwift folder and
    // the sign-in, once the folder lookup and the saved sign-in are settled. A running copy answers a
    // later --status with it, read from the ledger it owns.
    static QCoro::Task<QString> report(AppModel& model, RideBook& book);

    OneShot(AppModel& model, RideBook& book, std::shared_ptr<SessionStore> store, Terminal& out,
            Terminal& errors, QObject* parent = nullptr);

    // Runs one pass over the restored folder and prints its counts.
    void syncOnce();
    // Forgets the rider's session; the ledger stays.
    void signOut();
    // Prints every ride the ledger and the folder know of, then the folder and the sign-in state.
    void status();
    // Makes the given-up and failing rides named name ("all": every one) due again, then runs a pass.
    void retry(const QString& name);
    // Stopped from outside (SIGINT, SIGTERM): a pass in flight finishes the ride in hand, then the
    // job ends with 128 + signal.
    void interrupt(int signal);

signals:
    void finished(int exitCode);

private:
    static QCoro::Task<> settled(AppModel& model);
    QCoro::Task<> waitForSignIn();
    QCoro::Task<> syncOnceJob();
    QCoro::Task<> signOutJob();
    QCoro::Task<> statusJob();
    QCoro::Task<> retryJob(QString name);
    QCoro::Task<> interruptJob(int signal);
    void finish(int exitCode);

    AppModel& m_model;
    RideBook& m_book;
    std::shared_ptr<SessionStore> m_store;
    Terminal& m_out;
    Terminal& m_errors;
    bool m_interrupted = false;
    bool m_finished = false;
    // A pass job owes its counts line, even when stopped.
    bool m_countsOwed = false;
    std::optional<PassResult> m_passResult;
};

// What --retry says when name (a file name, or "all") names no failed or given-up ride.
QString noRideToRetry(const QString& name);

} // namespace velotta
