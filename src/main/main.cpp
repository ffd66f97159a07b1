// velotta-sync: the composition root. Builds the platform services, the backend client and the one
// AppModel, then hands them to a front end: the tray and setup window when a display is present,
// the windowless one otherwise.

#include "app/appmodel.h"
#include "app/ridebook.h"
#include "app/ridenotices.h"
#include "backend/velottaapi.h"
#include "core/ridesummaries.h"
#include "core/sessioncache.h"
#include "headless/headlessfrontend.h"
#include "headless/oneshot.h"
#include "headless/ridereport.h"
#include "headless/stopsignals.h"
#include "headless/terminal.h"
#include "i18n/translations.h"
#include "main/commandline.h"
#include "platform/desktopnotifier.h"
#include "platform/keychainstore.h"
#include "platform/loginitem.h"
#include "platform/mallocarenas.h"
#include "platform/onecopy.h"
#include "platform/paths.h"
#include "platform/preferences.h"
#include "platform/reachability.h"
#include "platform/wakemonitor.h"
#include "ui/desktopapp.h"
#include "ui/menucontent.h"
#include "ui/setupwindow.h"
#include "updates/logging.h"
#include "updates/updater.h"
#include "updates/updates.h"

#include <velotta/config.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

using namespace velotta;

namespace {

using CommandLine::Mode;
using CommandLine::otherCopyRunning;
using CommandLine::startFailed;

// --folder while a copy runs: that copy takes the folder, as if the rider had chosen it there.
int handOverFolder(const SingleInstance& guard, const QString& folder, Terminal& out, Terminal& errors) {
    switch (guard.handOverFolder(folder)) {
    case SingleInstance::HandOver::accepted:
        //: %1 is a folder's path.
        out.line(QCoreApplication::translate(
                     "Main", "Velotta Sync is already running; it now uses %1 as the Zwift folder.")
                     .arg(folder));
        return 0;
    case SingleInstance::HandOver::refused:
        //: %1 is a folder's path.
        errors.line(refusal(QCoreApplication::translate(
                                "Main", "the running Velotta Sync did not accept %1 as the Zwift folder")
                                .arg(folder)));
        return startFailed;
    case SingleInstance::HandOver::unreachable:
        break;
    }
    //: %1 is a folder's path.
    errors.line(refusal(
        QCoreApplication::translate(
            "Main", "Velotta Sync is already running but did not answer; %1 was not taken (stop it, then "
                    "start again with --folder)")
            .arg(folder)));
    return otherCopyRunning;
}

// --retry while a copy runs: that copy makes the rides due and sends them, as "Try again" does there.
int handOverRetry(const SingleInstance& guard, const QString& name, Terminal& out, Terminal& errors) {
    const SingleInstance::Retry answer = guard.retryOnPrimary(name);
    switch (answer.outcome) {
    case SingleInstance::Retry::Outcome::madeDue: {
        out.line(answer.later
                     ? QCoreApplication::translate(
                           "Main",
                           "%n ride(s) is/are due again; the running Velotta Sync sends it/them once it "
                           "is set up (signed in, with a Zwift folder)",
                           nullptr, answer.count)
                     : QCoreApplication::translate(
                           "Main", "%n ride(s) is/are due again; the running Velotta Sync sends it/them now",
                           nullptr, answer.count));
        return 0;
    }
    case SingleInstance::Retry::Outcome::noSuchRide:
        errors.line(noRideToRetry(name));
        return startFailed;
    case SingleInstance::Retry::Outcome::refused:
        //: %1 is what was given after --retry.
        errors.line(refusal(
            QCoreApplication::translate("Main", "the running Velotta Sync did not accept %1 as a ride's name")
                .arg(name)));
        return startFailed;
    case SingleInstance::Retry::Outcome::busy:
        errors.line(refusal(QCoreApplication::translate(
            "Main", "Velotta Sync is running a one-off job; run --retry again when it has ended")));
        return otherCopyRunning;
    case SingleInstance::Retry::Outcome::unreachable:
        break;
    }
    errors.line(refusal(QCoreApplication::translate(
        "Main", "Velotta Sync is already running but did not answer; nothing was made due (stop it, "
                "then run --retry again)")));
    return otherCopyRunning;
}

// --status while a copy runs: that copy reads its ledger (which only it may own) and answers.
int statusFromPrimary(const SingleInstance& guard, Terminal& out, Terminal& errors) {
    const SingleInstance::Status answer = guard.statusOnPrimary();
    switch (answer.outcome) {
    case SingleInstance::Status::Outcome::reported:
        out.line(answer.text);
        return 0;
    case SingleInstance::Status::Outcome::busy:
        errors.line(refusal(QCoreApplication::translate(
            "Main", "Velotta Sync is running a one-off job; run --status again when it has ended")));
        return otherCopyRunning;
    case SingleInstance::Status::Outcome::unreachable:
        break;
    }
    errors.line(refusal(QCoreApplication::translate(
        "Main", "Velotta Sync is already running but did not answer (stop it, then run --status again)")));
    return otherCopyRunning;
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

// Last start-up step: the updater, which waits while a pass runs before it replaces the app. A copy
// that the system's packages installed is theirs to update: no updater, said once.
std::unique_ptr<Updater> startUpdater(AppModel& model) {
    if (Updates::packageManaged(QCoreApplication::applicationDirPath())) {
        qCInfo(logUpdates) << "installed by the system's packages, which update it: the app's own updater "
                              "is off";
        return nullptr;
    }
    auto updater = std::make_unique<Updater>(
        [weakModel = QPointer<AppModel>(&model)] { return weakModel && weakModel->isRunning(); });
    updater->start();
    return updater;
}

} // namespace

int main(int argc, char** argv) {
    MallocArenas::useOne();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const bool display =
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const bool windows = CommandLine::wantsWindows(arguments, display);
    const std::unique_ptr<QCoreApplication> application =
        windows ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("velotta-sync"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(config::appVersion));
    // The desktop's language, before the first text is made (--help included).
    Translations::install(app);

    Terminal out(stdout);
    Terminal errors(stderr);
    const CommandLine::Parsed parsed = CommandLine::parse(app.arguments(), windows, MenuContent::version());
    if (!parsed.error.isEmpty()) {
        errors.line(parsed.error);
        return startFailed;
    }
    if (!parsed.request) {
        out.line(parsed.output);
        return 0;
    }
    const CommandLine::Request* commandLine = &*parsed.request;
    // Warnings reach standard error (the journal, for a desktop start) by default; --verbose the rest.
    if (commandLine->verbose) {
        QLoggingCategory::setFilterRules(QStringLiteral("velotta.*=true"));
    }
    const Mode mode = commandLine->mode;
    // A build or environment fault: nothing can work, and the rider must see why before anything starts.
    if (const QString problem = VelottaAPI::liveConfigurationProblem(); !problem.isEmpty()) {
        errors.line(QStringLiteral("Velotta Sync: configuration fault: %1").arg(problem));
        return startFailed;
    }

    // The single-copy guard comes before anything else is built. A second launch of the app brings
    // the first forward; a script's one-off job must not run beside it (two engines, one ledger).
    // A copy started by an update first waits (bounded) for the one it replaces to end.
    SingleInstance guard;
    const auto waitForOther = commandLine->waitForOther;
    const auto waiting = [&out] {
        out.line(QCoreApplication::translate("Main", "Waiting for the running Velotta Sync to end…"));
    };
    const SingleInstance::Claim claim = guard.claim(waitForOther, waiting);
    const bool longRunning = mode == Mode::windowless || mode == Mode::windowed;
    if (longRunning && commandLine->folder && claim == SingleInstance::Claim::otherCopyRunning) {
        return handOverFolder(guard, *commandLine->folder, out, errors);
    }
    if (longRunning) {
        if (!OneCopy::ensure(guard)) {
            out.line(QCoreApplication::translate(
                "Main", "Velotta Sync is already running; it was asked to show itself."));
            return 0;
        }
    } else if (claim == SingleInstance::Claim::otherCopyRunning) {
        if (mode == Mode::retry) {
            return handOverRetry(guard, commandLine->retry, out, errors);
        }
        if (mode == Mode::status) {
            return statusFromPrimary(guard, out, errors);
        }
        errors.line(
            refusal(QCoreApplication::translate("Main", "Velotta Sync is already running; stop it first")));
        return otherCopyRunning;
    }

    const QString ledgerPath = Paths::ledgerPath();
    if (ledgerPath.isEmpty()) {
        errors.line(refusal(QCoreApplication::translate(
            "Main",
            "no folder for the app's data (set HOME or XDG_DATA_HOME); the record of sent rides needs one")));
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
    auto store = std::make_shared<SessionCache>(
        // The session belongs to the backend that issued it: another backend never sees it.
        std::make_shared<KeychainStore>(VelottaAPI::live().baseURL()));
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
    // The rides and "Try again", in every mode.
    RideBook book(model.engine());
    book.attach(model);
    book.keepSummaries(RideSummaries::pathBeside(ledgerPath));
    // A running app sends the rides made due again at once; a one-off job runs its own pass.
    if (longRunning) {
        QObject::connect(&book, &RideBook::retried, &model, &AppModel::sendRetried);
    }
    // A later "velotta-sync --folder DIR" hands its folder to this copy.
    QObject::connect(&guard, &SingleInstance::folderHandedOver, &model, &AppModel::useFolder);
    // And a later "velotta-sync --retry NAME|all" its rides; a one-off job answers that it is busy.
    if (longRunning) {
        guard.setRetryHandler(
            [weakBook = QPointer<RideBook>(&book)](const QString& name, SingleInstance::RetryAnswer answer) {
                if (weakBook) {
                    weakBook->retryHandedOver(name, std::move(answer));
                }
            });
        // And a later "velotta-sync --status" the report of this copy's ledger.
        guard.setStatusHandler([&model, &book](SingleInstance::StatusAnswer answer) {
            [](AppModel& reporting, RideBook& rides, SingleInstance::StatusAnswer tell) -> QCoro::Task<> {
                tell(co_await OneShot::report(reporting, rides));
            }(model, book, std::move(answer));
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
        DesktopApp frontEnd(model, &guard);
        // Quiet desktop notices about passes.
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
        QObject::connect(&frontEnd, &DesktopApp::quitRequested, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        QObject::connect(&stopSignals, &StopSignals::stopRequested, &app, &QCoreApplication::quit);
        frontEnd.start();
        // What the tray icon does not need comes after it is shown.
        QTimer::singleShot(0, &lateReachability, [&lateReachability] {
            lateReachability.follow(std::make_unique<NetworkReachability>());
        });
        const std::unique_ptr<Updater> updater = startUpdater(model);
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
        //: %1 is the version, e.g. "1.2.0 (57)".
        out.line(
            QCoreApplication::translate("Main", "Velotta Sync %1, running without windows (Ctrl-C stops it)")
                .arg(MenuContent::version()));
        frontEnd.start();
        const std::unique_ptr<Updater> updater = startUpdater(model);
        return app.exec();
    }

    OneShot job(model, book, store, out, errors);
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
