#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace velotta {

class LocalServer;
class LocalSocket;

// The per-user guard that keeps one running copy of the app, tied to the ledger it writes.
//
// Two locks, each an flock() held on an open file, which the kernel lets go of when the process
// holding it ends (so a file left behind, empty or not, never keeps a copy out):
// - "sent.json.lock" beside the ledger: two copies that share a ledger never both run, whatever
//   their environment (another or no XDG_RUNTIME_DIR);
// - "instance.lock" in a private folder of the user's runtime directory
//   ($XDG_RUNTIME_DIR/<bundle id>.<uid>, mode 0700), beside the local socket "instance.socket" on
//   which the running copy hears from later ones.
//
// The socket speaks one line each way, and only with processes of the same user:
//   "activate\n"              -> "ok\n"                  show the setup window
//   "folder <base64 path>\n"  -> "ok\n" or "refused\n"   use this folder (an absolute path to an
//                                                        existing directory, its bytes in base64;
//                                                        no control characters, nothing in /proc,
//                                                        /sys or /dev)
//   "retry <base64 name>\n"   -> "due <n>\n", "none\n",  make the failed or given-up rides of this
//                               "busy\n" or "refused\n"  file name (UTF-8, in base64), or "all" of
//                                                        them, due again and start a pass;
//                               "due <n> later\n"       due, but no pass can start yet (signed out,
//                                                        or no Zwift folder)
//   "status\n"                -> "report <base64>\n"    what --status prints, read from the running
//                               or "busy\n"              copy's ledger (UTF-8 text in base64; up to
//                                                        maxReport bytes of answer)
// Anything else, or a line over 16 KiB, ends the connection unanswered (so a copy from before a
// request existed answers nothing, and the caller gives up at its time-out). OneCopyRequest reads
// the line.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        primary,          // this process holds the guard
        otherCopyRunning, // a live copy holds it
        unavailable,      // no safe place for the guard: run unguarded rather than not at all
    };

    enum class HandOver {
        accepted,    // the running copy took the folder
        refused,     // the running copy did not accept it (not an absolute path to a folder)
        unreachable, // no running copy answered in time
    };

    // What a running copy made of a "retry" request.
    struct Retry {
        enum class Outcome {
            madeDue,     // count rides are due again and a pass was started (unless later)
            noSuchRide,  // no failed or given-up ride of that name
            busy,        // the running copy is a one-off job that cannot take it
            refused,     // not a ride's file name
            unreachable, // no running copy answered in time, or it does not know the request
        };
        Outcome outcome = Outcome::unreachable;
        int count = 0;
        bool later = false; // made due, but no pass can start until the copy is set up
    };

    // What a running copy answered to a "status" request.
    struct Status {
        enum class Outcome {
            reported,    // text is what --status prints
            busy,        // the running copy is a one-off job that cannot take it
            unreachable, // no running copy answered in time, or it does not know the request
        };
        Outcome outcome = Outcome::unreachable;
        QString text;
    };
    // On the primary: serves "status" requests. Called on the main thread with a function to call
    // once, on the main thread, with the text. Without a handler the request is answered "busy".
    using StatusAnswer = std::function<void(const QString& text)>;
    using StatusHandler = std::function<void(StatusAnswer answer)>;
    // The longest "status" answer a later copy reads (a ledger of many thousand rides fits).
    static constexpr int maxReport = 8 * 1024 * 1024;

    // On the primary: serves "retry" requests. Called on the main thread with the ride's name (a
    // plain file name, or "all") and a function to call once, on the main thread, with how many
    // rides were made due again (0: none of that name needed it) and whether a pass sends them now.
    // Without a handler the request is answered "busy".
    using RetryAnswer = std::function<void(int count, bool sendsNow)>;
    using RetryHandler = std::function<void(const QString& name, RetryAnswer answer)>;

    // A name a "retry" request may carry: "all" or a file name, never a path (no "/", no NUL, no
    // control character, not "." or "..", at most 255 bytes of UTF-8).
    static bool isRideName(const QString& name);

    // The app's guard: the runtime folder above and the ledger's folder (Paths::ledgerPath()).
    explicit SingleInstance(QObject* parent = nullptr);
    // folder: where the runtime lock and the socket live (created 0700 when missing);
    // ledgerFolder: where "sent.json.lock" goes (created when missing); empty for no ledger lock.
    explicit SingleInstance(QString folder, QString ledgerFolder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the guard. Call once, before anything else of the app is built. Primary when the
    // ledger lock is held even if the runtime folder is unusable (later copies then cannot reach
    // this one, but cannot run beside it either). A lock whose place holds something other than a
    // regular file (a FIFO, a folder, a link) counts as unusable, never as held.
    // While another copy holds the guard, waits up to waitForOther for it to end (a copy started
    // by an update while the old one still quits); waiting is called once when that wait begins.
    // Blocking, before the event loop runs.
    Claim claim(std::chrono::milliseconds waitForOther = std::chrono::milliseconds(0),
                const std::function<void()>& waiting = {});
    bool isPrimary() const;

    // From a later copy: asks the copy holding the guard to show itself. True once it confirmed.
    // Waits (blocking, no event loop needed) at most timeout, also for a copy still starting up.
    bool activatePrimary(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) const;

    // From a later copy: hands folder (an absolute path to an existing directory) to the copy
    // holding the guard, which emits folderHandedOver(). Blocking, like activatePrimary().
    HandOver handOverFolder(const QString& folder,
                            std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) const;

    // From a later copy: asks the copy holding the guard to make the failed or given-up rides named
    // name ("all": every one) due again and send them. Blocking, like activatePrimary(); the running
    // copy reads its ledger and folder first, hence the longer wait.
    Retry retryOnPrimary(const QString& name,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(20000)) const;

    void setRetryHandler(RetryHandler handler) { m_retryHandler = std::move(handler); }

    // From a later copy: asks the copy holding the guard for the text --status prints, read from
    // the ledger it owns. Blocking, like retryOnPrimary().
    Status statusOnPrimary(std::chrono::milliseconds timeout = std::chrono::milliseconds(20000)) const;

    void setStatusHandler(StatusHandler handler) { m_statusHandler = std::move(handler); }

    QString folder() const { return m_folder; }
    QString ledgerFolder() const { return m_ledgerFolder; }

signals:
    // On the primary: another copy was started; show the setup window.
    void activationRequested();
    // On the primary: a later copy was started with --folder; use folder (an absolute, clean path
    // of a directory that existed when it arrived) as the Zwift folder from now on: save it, watch
    // it and run a pass, as when the rider chooses it.
    void folderHandedOver(const QString& folder);

private:
    class Guard;
    // Where the running copy listens: this system's part decides.
    QString socketPath() const;
    QByteArray ask(const QByteArray& request, std::chrono::milliseconds timeout, int maxReply = 0) const;
    void serve(LocalServer& server);
    void answer(LocalSocket* socket);
    void answerStatus(LocalSocket* socket);

    QString m_folder;
    QString m_ledgerFolder;
    RetryHandler m_retryHandler;
    StatusHandler m_statusHandler;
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
