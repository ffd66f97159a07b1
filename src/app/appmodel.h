#pragma once

#include "app/cancelflag.h"
#include "backend/velottaapi.h"
#include "core/instant.h"
#include "core/passresult.h"
#include "core/sessionstore.h"
#include "core/syncengine.h"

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
class WakeMonitor;

// The one state object of the app: what the tray, the setup window and the windowless front end show,
// and where folder events, timers, wake-ups and the rider's actions become sync passes and sign-in
// steps. Lives on the main thread; everything that waits runs as a job whose continuations come back
// here.
class AppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString pairingLink READ pairingLink NOTIFY pairingChanged)
    Q_PROPERTY(QString pairError READ pairErrorText NOTIFY pairErrorChanged)
    Q_PROPERTY(bool useEmail READ useEmail WRITE setUseEmail NOTIFY useEmailChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(SignInStage stage READ stage NOTIFY stageChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    Q_PROPERTY(QString signInError READ signInErrorText NOTIFY signInErrorChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInEmailChanged)
    Q_PROPERTY(QString signedInEmail READ signedInEmailText NOTIFY signedInEmailChanged)
    Q_PROPERTY(bool restoringSignIn READ restoringSignIn NOTIFY restoringSignInChanged)
    Q_PROPERTY(QString folder READ folderText NOTIFY folderChanged)
    Q_PROPERTY(bool sending READ isSending NOTIFY sendingChanged)
    Q_PROPERTY(int sendingDone READ sendingDone NOTIFY sendingChanged)
    Q_PROPERTY(int sendingTotal READ sendingTotal NOTIFY sendingChanged)
    Q_PROPERTY(int sentTotal READ sentTotal NOTIFY sentTotalChanged)
    Q_PROPERTY(bool openAtLogin READ openAtLogin WRITE setOpenAtLogin NOTIFY openAtLoginChanged)
    Q_PROPERTY(bool isSetUp READ isSetUp NOTIFY isSetUpChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusLineChanged)
    Q_PROPERTY(QString lastCheckLine READ lastCheckLine NOTIFY lastCheckLineChanged)

public:
    enum class SignInStage { email, code, password };
    Q_ENUM(SignInStage)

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
        std::chrono::milliseconds errorBackoff{5'000};
        std::chrono::milliseconds pairingMargin{15'000}; // a pairing closer to expiry is replaced
        // An unreachable secret store at start-up is asked again for this long before the rider
        // is shown as signed out.
        std::chrono::milliseconds storeRetryWindow{30'000};
        std::chrono::milliseconds storeRetryInterval{2'000};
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
        QString homeDirectory;              // the real home, for Zwift's default folder
        WakeMonitor* wakeMonitor = nullptr; // optional; each wake-up starts a pass
        Timing timing;
        Clock now = &Instant::now;
        // Start the periodic timer, the folder watch and the first pass at construction.
        bool autoStart = true;
    };

    // The rider picks a folder: given the start folder, the message and the confirm label; nothing
    // when cancelled. Supplied by the front end.
    using FolderChooser = std::function<std::optional<QString>(const QString& start, const QString& message,
                                                               const QString& confirm)>;

    explicit AppModel(Services services, QObject* parent = nullptr);
    ~AppModel() override;

    // Observable state.
    const std::optional<VelottaAPI::Pairing>& pairing() const { return m_pairing; }
    QString pairingLink() const { return m_pairing ? m_pairing->link : QString(); }
    const std::optional<QString>& pairError() const { return m_pairError; }
    QString pairErrorText() const { return m_pairError.value_or(QString()); }
    bool useEmail() const { return m_useEmail; }
    void setUseEmail(bool on);
    const QString& email() const { return m_email; }
    void setEmail(const QString& email);
    const QString& code() const { return m_code; }
    void setCode(const QString& code);
    const QString& password() const { return m_password; }
    void setPassword(const QString& password);
    SignInStage stage() const { return m_stage; }
    bool working() const { return m_working; }
    const std::optional<QString>& signInError() const { return m_signInError; }
    QString signInErrorText() const { return m_signInError.value_or(QString()); }
    // Present exactly while a rider session is held (empty text when it names no address).
    const std::optional<QString>& signedInEmail() const { return m_signedInEmail; }
    QString signedInEmailText() const { return m_signedInEmail.value_or(QString()); }
    bool signedIn() const { return m_signedInEmail.has_value(); }
    // True while the secret store could not be asked yet at start-up.
    bool restoringSignIn() const { return m_restoringSignIn; }
    const std::optional<QString>& folder() const { return m_folder; }
    QString folderText() const { return m_folder.value_or(QString()); }
    const std::optional<Progress>& sending() const { return m_sending; }
    bool isSending() const { return m_sending.has_value(); }
    int sendingDone() const { return m_sending ? m_sending->done : 0; }
    int sendingTotal() const { return m_sending ? m_sending->total : 0; }
    int sentTotal() const { return m_sentTotal; }
    const std::optional<Instant>& lastCheck() const { return m_lastCheck; }
    const std::optional<PassResult>& lastResult() const { return m_lastResult; }
    bool openAtLogin() const { return m_openAtLogin; }
    bool isSetUp() const { return m_signedInEmail.has_value() && m_folder.has_value(); }
    QString statusLine() const;
    QString lastCheckLine() const;
    // A pass is running; the updater waits while this is true.
    bool isRunning() const { return m_running; }

    // Zwift's activities folder under the real home directory.
    QString defaultFolder() const;
    // The folder to use at start-up: the rider's choice, else Zwift's default.
    QString restoreFolder() const;

    void setFolderChooser(FolderChooser chooser) { m_chooser = std::move(chooser); }

public slots:
    void startWatching();
    void syncSoon();
    void syncNow();
    void chooseFolder();

    // Runs the pairing loop until the rider is signed in or stopPairing() is called.
    void startPairing();
    void stopPairing();
    void sendCode();
    void verify();
    void startOver();
    void signOut();
    void setOpenAtLogin(bool on);

public:
    // The jobs behind the slots above, for callers that wait for them.
    QCoro::Task<> runPairing();
    QCoro::Task<> sendCodeJob();
    QCoro::Task<> verifyJob();
    // Lets a running pass finish the file in hand, then resolves; no pass starts afterwards.
    QCoro::Task<> shutdown();

signals:
    void pairingChanged();
    void pairErrorChanged();
    void useEmailChanged();
    void emailChanged();
    void codeChanged();
    void passwordChanged();
    void stageChanged();
    void workingChanged();
    void signInErrorChanged();
    void signedInEmailChanged();
    void restoringSignInChanged();
    void folderChanged();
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
    void restoreSignIn();
    void applySignInLookup(const SessionStore::Lookup& lookup);
    QCoro::Task<> runPass(QString folder);
    QCoro::Task<> refreshSentTotal();
    void signedIn(const RiderSession& session, const QString& email);
    void applyProgress(int done, int total);
    void onStoreRetry();
    void refreshOpenAtLogin();

    // Sets a field and announces it when it changed, then the texts computed from it.
    template <typename T> void assign(T& field, T value, void (AppModel::*changed)());
    void announceDerived();

    Services m_services;
    std::unique_ptr<SyncEngine> m_engine;
    FolderWatch* m_watcher = nullptr;
    QTimer m_timer;
    QTimer m_settle;
    QTimer m_storeRetry;
    Instant m_storeRetryUntil;
    FolderChooser m_chooser;
    std::shared_ptr<CancelFlag> m_pairingJob;
    bool m_running = false;
    bool m_shuttingDown = false;

    std::optional<VelottaAPI::Pairing> m_pairing;
    std::optional<QString> m_pairError;
    bool m_useEmail = false;
    QString m_email;
    QString m_code;
    QString m_password;
    SignInStage m_stage = SignInStage::email;
    bool m_working = false;
    std::optional<QString> m_signInError;
    std::optional<QString> m_signedInEmail;
    bool m_restoringSignIn = false;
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
