#include "app/appmodel.h"

#include "app/statustext.h"
#include "platform/folderwatch.h"
#include "platform/loginitem.h"
#include "platform/preferences.h"
#include "platform/reachability.h"
#include "platform/wakemonitor.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <utility>

namespace velotta {

AppModel::AppModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_account(m_services.store,
                Account::Timing{m_services.timing.storeRetryWindow, m_services.timing.storeRetryInterval,
                                m_services.timing.storeRecheckInterval},
                m_services.monotonic, this)
    , m_signInFlow(m_services.api, this)
    , m_phonePairing(
          m_services.api, m_services.now,
          PhonePairing::Timing{m_services.timing.pollInterval, m_services.timing.errorBackoff,
                               m_services.timing.pairingBackoffLimit, m_services.timing.pairingMargin},
          [this] { return m_account.signedIn(); }, this) {
    // Initial values; the login item shows what the system reports.
    refreshOpenAtLogin();

    m_signInFlow.setCompletion([this](RiderSession session, QString email) {
        return signedIn(std::move(session), std::move(email));
    });
    m_phonePairing.setCompletion([this](RiderSession session) {
        QString email = session.email.value_or(QString());
        return signedIn(std::move(session), std::move(email));
    });
    // A sign-out also ends the session at the backend, in the background and bounded in time.
    m_account.setSessionEnder([this](RiderSession session) { endSession(std::move(session)); });
    connect(&m_account, &Account::signedInEmailChanged, this, &AppModel::announceDerived);
    connect(&m_account, &Account::restoringChanged, this, &AppModel::announceDerived);
    connect(&m_account, &Account::storeReachableChanged, this, &AppModel::announceDerived);
    connect(&m_account, &Account::recovered, this, &AppModel::syncNow); // passes owed while it was away

    auto syncBackend =
        m_services.syncBackend ? m_services.syncBackend : std::make_shared<const VelottaAPI>(m_services.api);
    m_engine = std::make_unique<SyncEngine>(std::move(syncBackend), m_services.store, m_services.ledgerPath,
                                            m_services.now);

    m_defaultFolder = QDir(m_services.homeDirectory).filePath(QStringLiteral("Documents/Zwift/Activities"));
    m_folder = restoreFolder();
    m_folderChosen = m_services.preferences && m_services.preferences->zwiftFolderPath().has_value();
    m_lookingForFolder = m_services.zwiftEnvironment && !m_folderChosen;

    m_settle.setSingleShot(true);
    m_settle.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5% early
    m_settle.setInterval(m_services.timing.settle);
    connect(&m_settle, &QTimer::timeout, this, &AppModel::syncNow);
    m_timer.setInterval(m_services.timing.periodic);
    connect(&m_timer, &QTimer::timeout, this, &AppModel::syncNow);
    if (m_services.wakeMonitor) {
        connect(m_services.wakeMonitor, &WakeMonitor::woke, this, &AppModel::wakePass);
    }
    if (m_services.reachability) {
        connect(m_services.reachability, &Reachability::cameOnline, this, &AppModel::networkBack);
    }

    m_announcedStatus = statusLine();
    m_announcedLastCheck = lastCheckLine();
    m_announcedSetUp = isSetUp();

    start();
    refreshSentTotal();
}

AppModel::~AppModel() = default;

// ---- Observable state ---------------------------------------------------------------------------

template <typename T> void AppModel::assign(T& field, T value, void (AppModel::*changed)()) {
    if (field == value) {
        return;
    }
    field = std::move(value);
    emit(this->*changed)();
    announceDerived();
}

void AppModel::announceDerived() {
    if (const bool setUp = isSetUp(); setUp != m_announcedSetUp) {
        m_announcedSetUp = setUp;
        emit isSetUpChanged();
    }
    if (QString status = statusLine(); status != m_announcedStatus) {
        m_announcedStatus = std::move(status);
        emit statusLineChanged();
    }
    if (QString line = lastCheckLine(); line != m_announcedLastCheck) {
        m_announcedLastCheck = std::move(line);
        emit lastCheckLineChanged();
    }
}

QString AppModel::statusLine() const {
    return StatusText::status(statusInputs()).line;
}

bool AppModel::statusAllGood() const {
    return StatusText::status(statusInputs()).kind == StatusText::Kind::allGood;
}

StatusText::Inputs AppModel::statusInputs() const {
    StatusText::Inputs state;
    state.signedIn = m_account.signedIn();
    state.restoringSignIn = m_account.restoring();
    state.storeUnreachable = !m_account.storeReachable();
    state.hasFolder = m_folder.has_value();
    state.folderExists =
        m_folder && m_lastResult && m_lastResult->folderUnreadable && QFileInfo::exists(*m_folder);
    if (m_sending) {
        state.sendingDone = m_sending->done;
        state.sendingTotal = m_sending->total;
    }
    state.lastResult = m_lastResult;
    state.sentTotal = m_sentTotal;
    state.watchFailed = m_watchFailed;
    state.checkEveryMinutes = int(std::max<qint64>(
        1, std::chrono::duration_cast<std::chrono::minutes>(m_services.timing.periodic).count()));
    return state;
}

QString AppModel::lastCheckLine() const {
    return StatusText::lastCheckLine(m_lastCheck);
}

// ---- Start-up -----------------------------------------------------------------------------------

QString AppModel::defaultFolder() const {
    return m_defaultFolder;
}

QString AppModel::restoreFolder() const {
    if (m_services.preferences) {
        if (auto stored = m_services.preferences->zwiftFolderPath()) {
            return *stored; // used as stored, even if it no longer exists
        }
    }
    return defaultFolder();
}

QCoro::Task<> AppModel::start() {
    QPointer<AppModel> self(this);
    auto restoring = m_account.restore(); // runs while the folder is looked for
    if (m_services.zwiftEnvironment && !m_folderChosen) {
        // Looking through the Wine and Steam prefixes reads the disk: off the main thread.
        const QString found = co_await ZwiftFolder::findDefaultInBackground(*m_services.zwiftEnvironment);
        if (!self) {
            co_return;
        }
        m_defaultFolder = found;
        if (!m_folderChosen) {
            assign(m_folder, std::optional<QString>(found), &AppModel::folderChanged);
        }
    }
    if (std::exchange(m_lookingForFolder, false)) {
        emit folderLookupFinished();
    }
    if (m_services.autoStart && !m_shuttingDown) {
        startWatching();
        m_timer.start();
    }
    co_await restoring;
    // The start-up pass waits for the store's answer; queued behind the construction either way,
    // so whoever built the model has connected to it before the first pass reports.
    if (self && m_services.autoStart) {
        syncNow();
    }
}

QCoro::Task<> AppModel::refreshSentTotal() {
    QPointer<AppModel> self(this);
    const Ledger ledger = co_await m_engine->ledger();
    if (!self) {
        co_return;
    }
    assign(m_sentTotal, int(ledger.sentCount()), &AppModel::sentTotalChanged);
}

// ---- Folder watching and scheduling -------------------------------------------------------------

void AppModel::startWatching() {
    if (m_watcher) {
        m_watcher->cancel();
    } else {
        m_watcher = new FolderWatch(this);
        connect(m_watcher, &FolderWatch::changed, this, &AppModel::syncSoon); // a folder back counts too
        connect(m_watcher, &FolderWatch::stateChanged, this, &AppModel::watchStateChanged);
    }
    if (!m_folder) {
        return;
    }
    m_watcher->watch(*m_folder);
    watchStateChanged();
}

void AppModel::watchStateChanged() {
    const bool failed = m_watcher && m_watcher->state() == FolderWatch::State::failed;
    if (failed != m_watchFailed) {
        m_watchFailed = failed;
        announceDerived();
    }
}

QCoro::Task<> AppModel::wakePass() {
    // Right after a wake-up the network is often still coming back; a pass now would only find
    // the server unreachable.
    if (m_services.reachability && !m_services.reachability->isOnline()) {
        QPointer<AppModel> self(this);
        co_await m_services.reachability->waitOnline(m_services.timing.networkWait);
        if (!self) {
            co_return;
        }
    }
    syncNow();
}

void AppModel::networkBack() {
    // Rides left waiting for the network go as soon as it is back, not at the next timer pass.
    if (m_lastResult && (m_lastResult->waiting > 0 || m_lastResult->offline)) {
        syncNow();
    }
}

void AppModel::syncSoon() {
    m_settle.start(); // restarting drops the pending schedule: one pass per burst
}

void AppModel::syncNow() {
    if (!m_folder || !m_account.signedIn() || m_running || m_shuttingDown) {
        return; // a trigger during a pass is dropped, not queued
    }
    assign(m_running, true, &AppModel::runningChanged);
    runPass(*m_folder);
}

QCoro::Task<> AppModel::runPass(QString folder) {
    // Progress arrives on the engine's thread; each report becomes a queued call here, so they are
    // applied in order and before the pass's result.
    auto progress = [self = QPointer<AppModel>(this), target = this](int done, int total) {
        QMetaObject::invokeMethod(
            target,
            [self, done, total] {
                if (self) {
                    self->applyProgress(done, total);
                }
            },
            Qt::QueuedConnection);
    };
    QPointer<AppModel> self(this);
    const PassResult result = co_await m_engine->run(folder, progress);
    if (!self) {
        co_return;
    }
    assign(m_sending, std::optional<Progress>(), &AppModel::sendingChanged);
    assign(m_lastResult, std::optional(result), &AppModel::lastResultChanged);
    assign(m_lastCheck, std::optional(m_services.now()), &AppModel::lastCheckChanged);
    co_await refreshSentTotal();
    if (!self) {
        co_return;
    }
    if (result.storeUnavailable) {
        m_account.storeUnavailableSeen();
    } else if (result.needsSignIn) {
        // Only an empty store signs the rider out; an unreachable one proves nothing.
        co_await m_account.confirmSession();
        if (!self) {
            co_return;
        }
    }
    assign(m_running, false, &AppModel::runningChanged);
    emit passFinished(result);
}

void AppModel::applyProgress(int done, int total) {
    const auto sending = total > 0 && done < total ? std::optional(Progress{done, total}) : std::nullopt;
    assign(m_sending, sending, &AppModel::sendingChanged);
}

void AppModel::chooseFolder() {
    if (!m_chooser) {
        return;
    }
    const QString start = m_folder.value_or(defaultFolder());
    emit activateRequested();
    const auto chosen =
        m_chooser(start, tr("Choose the folder Zwift saves your rides in."), tr("Use this folder"));
    if (!chosen) {
        return;
    }
    useFolder(*chosen);
}

void AppModel::useFolder(const QString& folder) {
    m_folderChosen = true;
    if (m_services.preferences) {
        m_services.preferences->setZwiftFolderPath(folder);
    }
    assign(m_folder, std::optional<QString>(folder), &AppModel::folderChanged);
    startWatching();
    syncNow();
}

void AppModel::sendRetried() {
    sendRetriedJob();
}

QCoro::Task<> AppModel::sendRetriedJob() {
    QPointer<AppModel> self(this);
    // A pass already running chose its rides before these were due: the next one sends them.
    const bool passRunning = m_running;
    syncNow();
    if (passRunning) {
        co_await qCoro(this, &AppModel::passFinished);
        if (self) {
            syncNow();
        }
    }
}

QCoro::Task<> AppModel::shutdown() {
    m_shuttingDown = true;
    m_timer.stop();
    m_settle.stop();
    m_phonePairing.stop();
    co_await m_engine->stop();
}

// ---- Sign-in and account ------------------------------------------------------------------------

QCoro::Task<> AppModel::signedIn(RiderSession session, QString email) {
    QPointer<AppModel> self(this);
    const bool saved = co_await m_account.signIn(std::move(session), std::move(email));
    if (!self) {
        co_return;
    }
    m_phonePairing.clear();
    m_signInFlow.reset();

    emit activateRequested();

    // The open-at-login default is applied once, so a rider's later choice stands.
    if (m_services.preferences && !m_services.preferences->hasOpenAtLoginSet()) {
        m_services.preferences->setOpenAtLoginSet();
        setOpenAtLogin(true);
    }
    if (saved) {
        syncNow(); // an unsaved session cannot be read by the pass; recovered() starts it later
    }
}

void AppModel::signOut() {
    signOutJob();
}

QCoro::Task<> AppModel::endSession(RiderSession session) {
    // Runs on by itself; its answer changes nothing here. The client is a copy, so the request does
    // not depend on this object, which may be gone before the time-out.
    ++m_backendSignOuts;
    QPointer<AppModel> self(this);
    const VelottaAPI api = m_services.api;
    co_await api.logout(std::move(session));
    if (self && --m_backendSignOuts == 0) {
        emit backendSignOutsEnded();
    }
}

QCoro::Task<> AppModel::backendSignOutsJob() {
    QPointer<AppModel> self(this);
    while (self && m_backendSignOuts > 0) {
        co_await qCoro(this, &AppModel::backendSignOutsEnded);
    }
}

QCoro::Task<> AppModel::signOutJob() {
    auto removal = m_account.signOut(); // the rider is forgotten at once; the store follows
    assign(m_lastResult, std::optional<PassResult>(), &AppModel::lastResultChanged);
    co_await removal;
}

void AppModel::setOpenAtLogin(bool on) {
    if (m_services.loginItem) {
        // Failures are silent: the field shows what the system reports afterwards.
        on ? m_services.loginItem->registerItem() : m_services.loginItem->unregisterItem();
    }
    refreshOpenAtLogin();
}

void AppModel::refreshOpenAtLogin() {
    const bool enabled = m_services.loginItem && m_services.loginItem->isEnabled();
    assign(m_openAtLogin, enabled, &AppModel::openAtLoginChanged);
}

} // namespace velotta
