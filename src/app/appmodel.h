#pragma once

#include "app/account.h"
#include "app/cancelflag.h"
#include "app/phonepairing.h"
#include "app/signinflow.h"
#include "app/statustext.h"
#include "backend/velottaapi.h"
#include "core/instant.h"
#include "core/passresult.h"
#include "core/sessionstore.h"
#include "core/syncengine.h"
#include "platform/zwiftfolder.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velotta {

class FolderWatch;
class LoginItem;
class Preferences;
class Reachability;
class WakeMonitor;

// The one state object of the app: what the tray, the setup window and the windowless front end show,
// and where folder events, timers, wake-ups and the rider's actions become sync passes and sign-in
// steps. Lives on the main thread; everything that waits runs as a job whose continuations come back
// here.
class AppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(velotta::SignInFlow* signInFlow READ signInFlow CONSTANT)
    Q_PROPERTY(velotta::PhonePairing* phonePairing READ phonePairing CONSTANT)
    Q_PROPERTY(velotta::Account* account READ account CONSTANT)
    Q_PROPERTY(QString folder READ folderText NOTIFY folderChanged)
    Q_PROPERTY(bool sending READ isSending NOTIFY sendingChanged)
    Q_PROPERTY(int sendingDone READ sendingDone NOTIFY sendingChanged)
    Q_PROPERTY(int sendingTotal READ sendingTotal NOTIFY sendingChanged)
    Q_PROPERTY(int sentTotal READ sentTotal NOTIFY sentTotalChanged)
    Q_PROPERTY(bool openAtLogin READ openAtLogin WRITE setOpenAtLogin NOTIFY openAtLoginChanged)
    Q_PROPERTY(bool isSetUp READ isSetUp NOTIFY isSetUpChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusLineChanged)
    // The status line says all is well (the check mark beside it), not a problem or rides waiting.
    Q_PROPERTY(bool statusAllGood READ statusAllGood NOTIFY statusLineChanged)
    Q_PROPERTY(QString lastCheckLine READ lastCheckLine NOTIFY lastCheckLineChanged)

public:
    using SignInStage = SignInFlow::Stage;

    struct Progress {
        int done = 0;
        int total = 0;
        friend bool operator==(Progress, Progress) = default;
    };

    // How long the model waits; tests shorten them.
    struct Timing {
        std::chrono::milliseconds settle{70'000};    // after the last folder event
        std::chrono::milliseconds periodic{300'000}; // between timer passes
        std::chrono::milliseconds pollInterval{2'000};
        std::chrono::milliseconds errorBackoff{5'000}; // doubled by each further failure in a row
        std::chrono::milliseconds pairingBackoffLimit{60'000};
        std::chrono::milliseconds pairingMargin{15'000}; // a pairing closer to expiry is replaced
        // An unreachable secret store at start-up is asked again for this long before the rider
        // is told it cannot be reached; after that it is asked every storeRecheckInterval.
        std::chrono::milliseconds storeRetryWindow{30'000};
        std::chrono::milliseconds storeRetryInterval{2'000};
        std::chrono::milliseconds storeRecheckInterval{30'000};
        // After a wake-up the pass waits this long at most for the network.
        std::chrono::milliseconds networkWait{60'000};
    };

    // What the model is built from; the composition root (main) makes the real ones.
    struct Services {
        explicit Services(VelottaAPI client)
            : api(std::move(client)) {}

        VelottaAPI api;
        std::shared_ptr<SessionStore> store;
        std::shared_ptr<const SyncBackend> syncBackend; // the engine's backend; null means api
        QString ledgerPath;
        std::shared_ptr<Preferences> preferences;
        std::shared_ptr<LoginItem> loginItem;
        QString homeDirectory;                // the real home, for Zwift's default folder
        WakeMonitor* wakeMonitor = nullptr;   // optional; each wake-up starts a pass
        Reachability* reachability = nullptr; // optional; null means always online
        // Where Zwift's folder is looked for when the rider saved no choice; without it the default
        // is <homeDirectory>/Documents/Zwift/Activities.
        std::optional<ZwiftFolder::Environment> zwiftEnvironment;
        Timing timing;
        Clock now = &Instant::now;
        Account::Monotonic monotonic = Account::steadyClock();
        // Start the periodic timer, the folder watch and the first pass at construction.
        bool autoStart = true;
    };

    // The rider picks a folder: given the start folder, the message and the confirm label; nothing
    // when cancelled. Supplied by the front end.
    using FolderChooser = std::function<std::optional<QString>(const QString& start, const QString& message,
                                                               const QString& confirm)>;

    explicit AppModel(Services services, QObject* parent = nullptr);
    ~AppModel() override;

    // The sign-in side, each its own object.
    SignInFlow* signInFlow() { return &m_signInFlow; }
    PhonePairing* phonePairing() { return &m_phonePairing; }
    Account* account() { return &m_account; }
    const Account& account() const { return m_account; }

    // Shorthands for the account's state.
    const std::optional<QString>& signedInEmail() const { return m_account.signedInEmail(); }
    bool signedIn() const { return m_account.signedIn(); }
    bool restoringSignIn() const { return m_account.restoring(); }

    // Observable state.
    const std::optional<QString>& folder() const { return m_folder; }
    // True until the Zwift folder has been looked for in the Wine and Steam prefixes at start.
    bool lookingForFolder() const { return m_lookingForFolder; }
    QString folderText() const { return m_folder.value_or(QString()); }
    const std::optional<Progress>& sending() const { return m_sending; }
    bool isSending() const { return m_sending.has_value(); }
    int sendingDone() const { return m_sending ? m_sending->done : 0; }
    int sendingTotal() const { return m_sending ? m_sending->total : 0; }
    int sentTotal() const { return m_sentTotal; }
    const std::optional<Instant>& lastCheck() const { return m_lastCheck; }
    const std::optional<PassResult>& lastResult() const { return m_lastResult; }
    bool openAtLogin() const { return m_openAtLogin; }
    bool isSetUp() const { return signedIn() && m_folder.has_value(); }
    // Whether a pass can start now: set up, and not shutting down.
    bool canStartPass() const { return isSetUp() && !m_shuttingDown; }
    QString statusLine() const;
    bool statusAllGood() const;
    QString lastCheckLine() const;
    // A pass is running; the updater waits while this is true.
    bool isRunning() const { return m_running; }
    // The engine, for views that read its ledger (the ride history) or clear failures.
    SyncEngine& engine() { return *m_engine; }
    const Timing& timing() const { return m_services.timing; }

    // Zwift's activities folder under the real home directory.
    QString defaultFolder() const;
    // The folder to use at start-up: the rider's choice, else Zwift's default.
    QString restoreFolder() const;

    void setFolderChooser(FolderChooser chooser) { m_chooser = std::move(chooser); }

public slots:
    void startWatching();
    void syncSoon();
    void syncNow();
    // Rides were made due again ("Try again"): a pass sends them now, or right after the pass in
    // progress, which chose its rides before they were due.
    void sendRetried();
    void chooseFolder();
    // Takes folder as the rider's Zwift folder, as choosing it does: remembered, watched, sent from.
    void useFolder(const QString& folder);
    void signOut();
    void setOpenAtLogin(bool on);

public:
    QCoro::Task<> signOutJob();
    // Resolves once the backend has been told of every sign-out so far (each bounded in time); a
    // program about to exit waits for it, a running app never does.
    QCoro::Task<> backendSignOutsJob();
    // Lets a running pass finish the file in hand, then resolves; no pass starts afterwards.
    QCoro::Task<> shutdown();

signals:
    void backendSignOutsEnded();
    void folderChanged();
    void folderLookupFinished();
    void sendingChanged();
    void sentTotalChanged();
    void lastCheckChanged();
    void lastResultChanged();
    void openAtLoginChanged();
    void isSetUpChanged();
    void statusLineChanged();
    void lastCheckLineChanged();
    void runningChanged();

    // A pass ended with this result (after the observable fields were updated).
    void passFinished(const velotta::PassResult& result);
    // The app should come to the front (after a sign-in, before the folder chooser).
    void activateRequested();

private:
    StatusText::Inputs statusInputs() const;
    QCoro::Task<> endSession(RiderSession session);
    // Restores the sign-in and, alongside, finds the default folder; then watches and runs the first pass.
    QCoro::Task<> start();
    QCoro::Task<> wakePass();
    void networkBack();
    void watchStateChanged();
    QCoro::Task<> runPass(QString folder);
    QCoro::Task<> sendRetriedJob();
    QCoro::Task<> refreshSentTotal();
    // Completes any sign-in: stores the session, resets the forms, applies the login item once.
    QCoro::Task<> signedIn(RiderSession session, QString email);
    void applyProgress(int done, int total);
    void refreshOpenAtLogin();

    // Sets a field and announces it when it changed, then the texts computed from it.
    template <typename T> void assign(T& field, T value, void (AppModel::*changed)());
    void announceDerived();

    Services m_services;
    Account m_account;
    SignInFlow m_signInFlow;
    PhonePairing m_phonePairing;
    std::unique_ptr<SyncEngine> m_engine;
    FolderWatch* m_watcher = nullptr;
    QTimer m_timer;
    QTimer m_settle;
    FolderChooser m_chooser;
    bool m_running = false;
    int m_backendSignOuts = 0; // logouts still on their way to the backend
    bool m_shuttingDown = false;
    bool m_startPassOwed = false; // the start-up pass waits for the store's answer
    bool m_lookingForFolder = false;
    bool m_folderChosen = false; // the rider's choice (saved or made now) wins over discovery
    bool m_watchFailed = false;
    QString m_defaultFolder;

    std::optional<QString> m_folder;
    std::optional<Progress> m_sending;
    int m_sentTotal = 0;
    std::optional<Instant> m_lastCheck;
    std::optional<PassResult> m_lastResult;
    bool m_openAtLogin = false;

    // What the computed properties last announced.
    QString m_announcedStatus;
    QString m_announcedLastCheck;
    bool m_announcedSetUp = false;
};

} // namespace velotta
