// velotta-sync: the composition root. Builds the platform services, the backend client and the one
// AppModel, then hands them to a front end: the tray and setup window when a display is present,
// the windowless one otherwise.

#include "app/appmodel.h"
#include "app/ridebook.h"
#include "app/ridenotices.h"
#include "backend/velottaapi.h"
#include "core/sessioncache.h"
#include "headless/headlessfrontend.h"
#include "headless/oneshot.h"
#include "headless/ridereport.h"
#include "headless/stopsignals.h"
#include "headless/terminal.h"
#include "platform/desktopnotifier.h"
#include "platform/keychainstore.h"
#include "platform/loginitem.h"
#include "platform/onecopy.h"
#include "platform/paths.h"
#include "platform/preferences.h"
#include "platform/reachability.h"
#include "platform/wakemonitor.h"
#include "ui/setupwindow.h"
#include "ui/velottamacapp.h"
#include "updates/updater.h"

#include <velotta/config.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>

using namespace velotta;

namespace {

enum class Mode { windowed, windowless, once, signOut, status, retry };

struct CommandLine {
    Mode mode = Mode::windowless;
    std::optional<QString> folder;
    QString retry;         // --retry: a file name, or "all"
    bool signIn = false;   // pair with the phone even without a terminal
    bool answered = false; // --help or --version: printed, nothing more to do
};

// Exit statuses besides those of a single pass (OneShot::Status).
constexpr int startFailed = 1;
constexpr int otherCopyRunning = 4;

const char description[] =
    "Sends the rides Zwift records to your Velotta account.\n"
    "\n"
    "Without options it shows its tray icon and setup window when a display is present, and runs\n"
    "like --headless otherwise.\n"
    "\n"
    "--retry while Velotta Sync is running hands the ride to the running copy, which sends it.\n"
    "\n"
    "Exit status: 0 done; 1 could not start, a bad option, or --retry found no such ride;\n"
    "4 --once, --status or --sign-out while Velotta Sync is running, --retry while it runs --once\n"
    "or the like, or --folder or --retry when the running copy does not answer; 128 + the signal's\n"
    "number when --once is stopped by a signal. With --once, and --retry when no copy is running:\n"
    "2 sign-in needed; 3 the Zwift folder cannot be read; 5 the keyring cannot be reached; 6 the\n"
    "record of sent rides cannot be kept; 7 a ride failed or Velotta could not be reached (those\n"
    "rides are tried again later).";

std::optional<CommandLine> parseCommandLine(const QCoreApplication& app, Terminal& out, Terminal& errors) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this text."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version."));
    const QCommandLineOption headless(
        QStringLiteral("headless"),
        QStringLiteral("Run without windows: print the status as it changes and, when you must sign in, a "
                       "QR code to scan with the Velotta app. Ctrl-C stops it."));
    const QCommandLineOption once(
        QStringLiteral("once"),
        QStringLiteral("Send what is due in one pass, print the counts and exit (for scripts)."));
    const QCommandLineOption signOut(
        QStringLiteral("sign-out"),
        QStringLiteral("Forget the saved sign-in; the record of sent rides stays."));
    const QCommandLineOption folder(
        QStringLiteral("folder"),
        QStringLiteral("Use <dir> as the Zwift folder from now on (it is remembered, "
                       "like choosing it in the app; a running Velotta Sync takes it over)."),
        QStringLiteral("dir"));
    const QCommandLineOption signIn(
        QStringLiteral("sign-in"),
        QStringLiteral("With --headless: show the QR code to sign in even when the output is not a "
                       "terminal (without it, only a terminal is shown the code)."));
    const QCommandLineOption status(
        QStringLiteral("status"),
        QStringLiteral("Print every ride with its date and what became of it (sent, skipped, failing, given "
                       "up), then the Zwift folder and the sign-in, and exit."));
    const QCommandLineOption retry(
        QStringLiteral("retry"),
        QStringLiteral("Make the failed or given-up ride <name> (a file name as --status shows it, or every "
                       "one, with \"all\") due again, then send what is due in one pass like --once; a "
                       "running Velotta Sync is asked to do it instead."),
        QStringLiteral("name"));
    parser.addOptions({help, version, headless, once, status, retry, signOut, signIn, folder});

    if (!parser.parse(app.arguments())) {
        QString error = parser.errorText();
        if (error.endsWith(u'.')) {
            error.chop(1);
        }
        errors.line(QStringLiteral("velotta-sync: %1 (see --help)").arg(error));
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        errors.line(QStringLiteral("velotta-sync: unexpected argument %1 (see --help)")
                        .arg(parser.positionalArguments().constFirst()));
        return std::nullopt;
    }
    if (parser.isSet(help) || parser.isSet(version)) {
        out.line(parser.isSet(help)
                     ? parser.helpText().trimmed()
                     : QStringLiteral("velotta-sync %1").arg(QCoreApplication::applicationVersion()));
        CommandLine answered;
        answered.answered = true;
        return answered;
    }
    const int modes = int(parser.isSet(headless)) + int(parser.isSet(once)) + int(parser.isSet(signOut)) +
                      int(parser.isSet(status)) + int(parser.isSet(retry));
    if (modes > 1) {
        errors.line(QStringLiteral(
            "velotta-sync: --headless, --once, --status, --retry and --sign-out go alone (see --help)"));
        return std::nullopt;
    }

    if (parser.isSet(signIn) && modes > int(parser.isSet(headless))) {
        errors.line(QStringLiteral("velotta-sync: --sign-in goes with --headless (see --help)"));
        return std::nullopt;
    }

    CommandLine line;
    line.signIn = parser.isSet(signIn);
    const bool windows = qobject_cast<const QApplication*>(&app) != nullptr && !parser.isSet(headless);
    line.retry = parser.value(retry);
    if (parser.isSet(retry) && !SingleInstance::isRideName(line.retry)) {
        errors.line(QStringLiteral("velotta-sync: --retry takes a ride's file name as --status shows it, or "
                                   "\"all\"; %1 is not one")
                        .arg(line.retry));
        return std::nullopt;
    }
    line.mode = parser.isSet(once)      ? Mode::once
                : parser.isSet(status)  ? Mode::status
                : parser.isSet(retry)   ? Mode::retry
                : parser.isSet(signOut) ? Mode::signOut
                : windows               ? Mode::windowed
                                        : Mode::windowless;
    if (parser.isSet(folder)) {
        const QFileInfo info(parser.value(folder));
        if (!info.isDir()) {
            errors.line(
                QStringLiteral("velotta-sync: --folder: %1 is not a folder").arg(parser.value(folder)));
            return std::nullopt;
        }
        line.folder = QDir::cleanPath(info.absoluteFilePath());
    }
    return line;
}

// --folder while a copy runs: that copy takes the folder, as if the rider had chosen it there.
int handOverFolder(const SingleInstance& guard, const QString& folder, Terminal& out, Terminal& errors) {
    switch (guard.handOverFolder(folder)) {
    case SingleInstance::HandOver::accepted:
        out.line(QStringLiteral("Velotta Sync is already running; it now uses %1 as the Zwift folder.")
                     .arg(folder));
        return 0;
    case SingleInstance::HandOver::refused:
        errors.line(
            QStringLiteral("velotta-sync: the running Velotta Sync did not accept %1 as the Zwift folder")
                .arg(folder));
        return startFailed;
    case SingleInstance::HandOver::unreachable:
        break;
    }
    errors.line(QStringLiteral("velotta-sync: Velotta Sync is already running but did not answer; %1 was not "
                               "taken (stop it, then start again with --folder)")
                    .arg(folder));
    return otherCopyRunning;
}

// --retry while a copy runs: that copy makes the rides due and sends them, as "Try again" does there.
int handOverRetry(const SingleInstance& guard, const QString& name, Terminal& out, Terminal& errors) {
    const SingleInstance::Retry answer = guard.retryOnPrimary(name);
    switch (answer.outcome) {
    case SingleInstance::Retry::Outcome::madeDue: {
        const QString when = answer.later
                                 ? QStringLiteral("once it is set up (signed in, with a Zwift folder)")
                                 : QStringLiteral("now");
        out.line(answer.count == 1
                     ? QStringLiteral("1 ride is due again; the running Velotta Sync sends it %1").arg(when)
                     : QStringLiteral("%1 rides are due again; the running Velotta Sync sends them %2")
                           .arg(answer.count)
                           .arg(when));
        return 0;
    }
    case SingleInstance::Retry::Outcome::noSuchRide:
        errors.line(noRideToRetry(name));
        return startFailed;
    case SingleInstance::Retry::Outcome::refused:
        errors.line(
            QStringLiteral("velotta-sync: the running Velotta Sync did not accept %1 as a ride's name")
                .arg(name));
        return startFailed;
    case SingleInstance::Retry::Outcome::busy:
        errors.line(QStringLiteral("velotta-sync: Velotta Sync is running a one-off job; run --retry again "
                                   "when it has ended"));
        return otherCopyRunning;
    case SingleInstance::Retry::Outcome::unreachable:
        break;
    }
    errors.line(
        QStringLiteral("velotta-sync: Velotta Sync is already running but did not answer; nothing was "
                       "made due (stop it, then run --retry again)"));
    return otherCopyRunning;
}

// Windows only when a display is there and no windowless mode or one-off job was asked for; the
// choice comes before the application object, which differs between the two.
bool wantsWindows(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return false;
    }
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        for (const char* windowless :
             {"--headless", "--once", "--status", "--retry", "--sign-out", "--help", "-h", "--version"}) {
            if (argument == windowless) {
                return false;
            }
        }
    }
    return true;
}

// The windowed app's reachability: counted as online until the desktop's report is read, which
// happens right after the tray icon is shown (loading the network backends is a sixth of the work
// before the icon), and from then on that report.
class LateReachability : public Reachability {
public:
    LateReachability()
        : Reachability(true) {}

    void follow(std::unique_ptr<NetworkReachability> source) {
        m_source = std::move(source);
        connect(m_source.get(), &Reachability::onlineChanged, this, &LateReachability::setOnline);
        setOnline(m_source->isOnline());
    }

private:
    std::unique_ptr<NetworkReachability> m_source;
};

} // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<QCoreApplication> application =
        wantsWindows(argc, argv) ? std::make_unique<QApplication>(argc, argv)
                                 : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("velotta-sync"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(config::appVersion));

    Terminal out(stdout);
    Terminal errors(stderr);
    const auto commandLine = parseCommandLine(app, out, errors);
    if (!commandLine) {
        return startFailed;
    }
    if (commandLine->answered) {
        return 0;
    }
    const Mode mode = commandLine->mode;
    // A build or environment fault: nothing can work, and the rider must see why before anything starts.
    if (const QString problem = VelottaAPI::liveConfigurationProblem(); !problem.isEmpty()) {
        errors.line(QStringLiteral("Velotta Sync: configuration fault: %1").arg(problem));
        return startFailed;
    }

    // The single-copy guard comes before anything else is built. A second launch of the app brings
    // the first forward; a script's one-off job must not run beside it (two engines, one ledger).
    SingleInstance guard;
    const bool longRunning = mode == Mode::windowless || mode == Mode::windowed;
    if (longRunning && commandLine->folder && guard.claim() == SingleInstance::Claim::otherCopyRunning) {
        return handOverFolder(guard, *commandLine->folder, out, errors);
    }
    if (longRunning) {
        if (!OneCopy::ensure(guard)) {
            out.line(QStringLiteral("Velotta Sync is already running; it was asked to show itself."));
            return 0;
        }
    } else if (guard.claim() == SingleInstance::Claim::otherCopyRunning) {
        if (mode == Mode::retry) {
            return handOverRetry(guard, commandLine->retry, out, errors);
        }
        errors.line(QStringLiteral("velotta-sync: Velotta Sync is already running; stop it first"));
        return otherCopyRunning;
    }

    const QString ledgerPath = Paths::ledgerPath();
    if (ledgerPath.isEmpty()) {
        errors.line(QStringLiteral("velotta-sync: no folder for the app's data (set HOME or XDG_DATA_HOME); "
                                   "the record of sent rides needs one"));
        return startFailed;
    }

    auto preferences = std::make_shared<Preferences>();
    if (commandLine->folder) {
        preferences->setZwiftFolderPath(*commandLine->folder);
        preferences->sync();
    }

    // From here a Ctrl-C waits for the event loop, so it cannot cut a start-up pass short.
    StopSignals stopSignals;
    // A renewed session the keyring could not take is held in memory until it can.
    auto store = std::make_shared<SessionCache>(std::make_shared<KeychainStore>());
    WakeMonitor wakeMonitor;
    AppModel::Services services(VelottaAPI::live());
    services.store = store;
    services.ledgerPath = ledgerPath;
    services.preferences = preferences;
    services.loginItem = std::make_shared<LoginItem>();
    services.homeDirectory = Paths::homeDirectory();
    services.wakeMonitor = longRunning ? &wakeMonitor : nullptr;
    std::unique_ptr<NetworkReachability> reachability;
    LateReachability lateReachability;
    // Zwift usually runs under Wine or Proton: its folder is looked for in their prefixes too.
    services.zwiftEnvironment = ZwiftFolder::Environment::system();
    if (longRunning) {
        if (mode == Mode::windowed) {
            services.reachability = &lateReachability;
        } else {
            reachability = std::make_unique<NetworkReachability>();
            services.reachability = reachability.get();
        }
    }
    // A one-off job runs no timers, no folder watch and no start-up pass, and does not wait out the
    // start-up window of an unreachable keyring: it says so at once.
    services.autoStart = longRunning;
    if (!longRunning) {
        services.timing.storeRetryWindow = std::chrono::milliseconds(0);
    }
    AppModel model(std::move(services));
    // A later "velotta-sync --folder DIR" hands its folder to this copy.
    QObject::connect(&guard, &SingleInstance::folderHandedOver, &model, &AppModel::useFolder);
    // And a later "velotta-sync --retry NAME|all" its rides; a one-off job answers that it is busy.
    if (longRunning) {
        guard.setRetryHandler([weakModel = QPointer<AppModel>(&model)](const QString& name,
                                                                       SingleInstance::RetryAnswer answer) {
            if (weakModel) {
                weakModel->retryHandedOver(name, std::move(answer));
            }
        });
    }
    // Without windows, one line per ride a pass finished (queued: the engine reports from its thread).
    if (mode != Mode::windowed) {
        QObject::connect(
            &model.engine(), &SyncEngine::rideFinished, &app,
            [&out](const RideEvent& event) { out.line(rideLine(event)); }, Qt::QueuedConnection);
    }

    if (mode == Mode::windowed) {
        // Closing the window leaves the app running in the tray; quitting ends it at once.
        QApplication::setQuitOnLastWindowClosed(false);
        VelottaMacApp frontEnd(model, &guard);
        // The rides the rider can see, and quiet desktop notices about passes.
        RideBook book(model.engine());
        DesktopNotifier notifier;
        RideNotices notices(&notifier);
        notices.setEnabled(preferences->notificationsEnabled());
        frontEnd.attachRides(book, &notices);
        frontEnd.setupWindow().setNotificationsEnabled(preferences->notificationsEnabled());
        QObject::connect(&frontEnd.setupWindow(), &SetupWindow::notificationsEnabledChanged, &notices,
                         [&notices, preferences](bool on) {
                             notices.setEnabled(on);
                             preferences->setNotificationsEnabled(on);
                         });
        QObject::connect(&frontEnd, &VelottaMacApp::quitRequested, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        QObject::connect(&stopSignals, &StopSignals::stopRequested, &app, &QCoreApplication::quit);
        frontEnd.start();
        // What the tray icon does not need comes after it is shown.
        QTimer::singleShot(0, &lateReachability, [&lateReachability] {
            lateReachability.follow(std::make_unique<NetworkReachability>());
        });
        // Last start-up step: the updater, which waits while a pass runs before it replaces the app.
        Updater updater(
            [weakModel = QPointer<AppModel>(&model)] { return weakModel && weakModel->isRunning(); });
        updater.start();
        return app.exec();
    }

    // Queued: a job that ends before the event loop runs must still end it.
    if (mode == Mode::windowless) {
        HeadlessFrontEnd frontEnd(model, out, out.takesColours(), commandLine->signIn || out.isTerminal());
        QObject::connect(&frontEnd, &HeadlessFrontEnd::finished, &app, &QCoreApplication::exit,
                         Qt::QueuedConnection);
        QObject::connect(&stopSignals, &StopSignals::stopRequested, &frontEnd, &HeadlessFrontEnd::stop);
        QObject::connect(&guard, &SingleInstance::activationRequested, &frontEnd,
                         &HeadlessFrontEnd::showSetup);
        out.line(QStringLiteral("Velotta Sync %1, running without windows (Ctrl-C stops it)")
                     .arg(QCoreApplication::applicationVersion()));
        frontEnd.start();
        // Last start-up step: the updater, which waits while a pass runs before it replaces the app.
        Updater updater(
            [weakModel = QPointer<AppModel>(&model)] { return weakModel && weakModel->isRunning(); });
        updater.start();
        return app.exec();
    }

    OneShot job(model, store, out, errors);
    QObject::connect(&job, &OneShot::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &job, &OneShot::interrupt);
    if (mode == Mode::once) {
        job.syncOnce();
    } else if (mode == Mode::status) {
        job.status();
    } else if (mode == Mode::retry) {
        job.retry(commandLine->retry);
    } else {
        job.signOut();
    }
    return app.exec();
}
