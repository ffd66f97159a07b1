#include "app/appmodel.h"

#include "app/statustext.h"
#include "platform/folderwatch.h"
#include "platform/loginitem.h"
#include "platform/preferences.h"
#include "platform/wakemonitor.h"

#include <QDir>
#include <QFileInfo>
#include <qcoro/qcorofuture.h>

namespace velotta {

namespace {

const QString chooserMessage = QStringLiteral("Choose the folder Zwift saves your rides in.");
const QString chooserConfirm = QStringLiteral("Use this folder");
const QString pairingFallback = QStringLiteral("Couldn't reach Velotta. Check your connection.");

// Trimmed of spaces and tabs (not line breaks) at both ends, then lower case.
QString normalisedAddress(const QString& typed) {
    qsizetype begin = 0;
    qsizetype end = typed.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(typed[begin])) {
        ++begin;
    }
    while (end > begin && blank(typed[end - 1])) {
        --end;
    }
    return typed.mid(begin, end - begin).toLower();
}

// Only the characters with a numeric value, in order: "123 456" becomes "123456".
QString normalisedCode(const QString& typed) {
    QString digits;
    for (const QChar c : typed) {
        if (c.isNumber()) {
            digits.append(c);
        }
    }
    return digits;
}

} // namespace

AppModel::AppModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services)) {
    // Initial values; the login item shows what the system reports.
    refreshOpenAtLogin();

    auto syncBackend =
        m_services.syncBackend ? m_services.syncBackend : std::make_shared<const VelottaAPI>(m_services.api);
    m_engine = std::make_unique<SyncEngine>(std::move(syncBackend), m_services.store, m_services.ledgerPath,
                                            m_services.now);

    m_storeRetry.setInterval(m_services.timing.storeRetryInterval);
    connect(&m_storeRetry, &QTimer::timeout, this, &AppModel::onStoreRetry);
    restoreSignIn();

    m_folder = restoreFolder();
    refreshSentTotal();

    m_settle.setSingleShot(true);
    m_settle.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5% early
    m_settle.setInterval(m_services.timing.settle);
    connect(&m_settle, &QTimer::timeout, this, &AppModel::syncNow);
    m_timer.setInterval(m_services.timing.periodic);
    connect(&m_timer, &QTimer::timeout, this, &AppModel::syncNow);
    if (m_services.wakeMonitor) {
        connect(m_services.wakeMonitor, &WakeMonitor::woke, this, &AppModel::syncNow);
    }

    m_announcedStatus = statusLine();
    m_announcedLastCheck = lastCheckLine();
    m_announcedSetUp = isSetUp();

    if (m_services.autoStart) {
        startWatching();
        m_timer.start();
        // Queued, so whoever built the model has connected to it before the first pass reports.
        QMetaObject::invokeMethod(this, &AppModel::syncNow, Qt::QueuedConnection);
    }
}

AppModel::~AppModel() {
    if (m_pairingJob) {
        m_pairingJob->cancel();
    }
}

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

void AppModel::setUseEmail(bool on) {
    assign(m_useEmail, on, &AppModel::useEmailChanged);
}

void AppModel::setEmail(const QString& email) {
    assign(m_email, email, &AppModel::emailChanged);
}

void AppModel::setCode(const QString& code) {
    assign(m_code, code, &AppModel::codeChanged);
}

void AppModel::setPassword(const QString& password) {
    assign(m_password, password, &AppModel::passwordChanged);
}

QString AppModel::statusLine() const {
    StatusText::Inputs state;
    state.signedIn = m_signedInEmail.has_value();
    state.restoringSignIn = m_restoringSignIn;
    state.hasFolder = m_folder.has_value();
    state.folderExists =
        m_folder && m_lastResult && m_lastResult->folderUnreadable && QFileInfo::exists(*m_folder);
    if (m_sending) {
        state.sendingDone = m_sending->done;
        state.sendingTotal = m_sending->total;
    }
    state.lastResult = m_lastResult;
    state.sentTotal = m_sentTotal;
    return StatusText::statusLine(state);
}

QString AppModel::lastCheckLine() const {
    return StatusText::lastCheckLine(m_lastCheck);
}

// ---- Start-up -----------------------------------------------------------------------------------

QString AppModel::defaultFolder() const {
    return QDir(m_services.homeDirectory).filePath(QStringLiteral("Documents/Zwift/Activities"));
}

QString AppModel::restoreFolder() const {
    if (m_services.preferences) {
        if (auto stored = m_services.preferences->zwiftFolderPath()) {
            return *stored; // used as stored, even if it no longer exists
        }
    }
    return defaultFolder();
}

void AppModel::restoreSignIn() {
    const auto lookup = m_services.store->lookup();
    if (lookup.state == SessionStore::Lookup::State::unavailable) {
        // Not the same as signed out: ask again for a while before showing the rider as signed out.
        m_restoringSignIn = true;
        m_storeRetryUntil =
            m_services.now() + std::chrono::duration<double>(m_services.timing.storeRetryWindow).count();
        m_storeRetry.start();
        return;
    }
    applySignInLookup(lookup);
}

void AppModel::applySignInLookup(const SessionStore::Lookup& lookup) {
    if (lookup.state == SessionStore::Lookup::State::found) {
        assign(m_signedInEmail, std::optional(lookup.session->email.value_or(QString())),
               &AppModel::signedInEmailChanged);
    }
}

void AppModel::onStoreRetry() {
    const auto lookup = m_services.store->lookup();
    const bool gaveUp = m_services.now() >= m_storeRetryUntil;
    if (lookup.state == SessionStore::Lookup::State::unavailable && !gaveUp) {
        return;
    }
    m_storeRetry.stop();
    applySignInLookup(lookup);
    assign(m_restoringSignIn, false, &AppModel::restoringSignInChanged);
    if (m_signedInEmail && m_services.autoStart) {
        syncNow(); // the start-up pass that had to wait for the store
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
        connect(m_watcher, &FolderWatch::changed, this, &AppModel::syncSoon);
    }
    if (!m_folder) {
        return;
    }
    m_watcher->watch(*m_folder); // a folder that cannot be watched is reported by the next pass
}

void AppModel::syncSoon() {
    m_settle.start(); // restarting drops the pending schedule: one pass per burst
}

void AppModel::syncNow() {
    if (!m_folder || !m_signedInEmail || m_running || m_shuttingDown) {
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
    if (result.needsSignIn) {
        // Only an empty store signs the rider out; an unreachable one proves nothing.
        if (m_services.store->lookup().state == SessionStore::Lookup::State::empty) {
            assign(m_signedInEmail, std::optional<QString>(), &AppModel::signedInEmailChanged);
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
    const auto chosen = m_chooser(start, chooserMessage, chooserConfirm);
    if (!chosen) {
        return;
    }
    if (m_services.preferences) {
        m_services.preferences->setZwiftFolderPath(*chosen);
    }
    assign(m_folder, chosen, &AppModel::folderChanged);
    startWatching();
    syncNow();
}

QCoro::Task<> AppModel::shutdown() {
    m_shuttingDown = true;
    m_timer.stop();
    m_settle.stop();
    m_storeRetry.stop();
    stopPairing();
    co_await m_engine->stop();
}

// ---- Sign-in, pairing and account ---------------------------------------------------------------

void AppModel::startPairing() {
    if (m_pairingJob && !m_pairingJob->isCancelled()) {
        return; // one pairing loop at a time
    }
    runPairing();
}

void AppModel::stopPairing() {
    if (m_pairingJob) {
        m_pairingJob->cancel();
        m_pairingJob.reset();
    }
}

QCoro::Task<> AppModel::runPairing() {
    if (m_pairingJob) {
        m_pairingJob->cancel();
    }
    const auto job = std::make_shared<CancelFlag>();
    m_pairingJob = job;
    QPointer<AppModel> self(this);
    // However the loop ends, a later startPairing() may begin a new one.
    struct Release {
        QPointer<AppModel> self;
        std::shared_ptr<CancelFlag> job;
        ~Release() {
            if (self && self->m_pairingJob == job) {
                self->m_pairingJob.reset();
            }
        }
    } release{self, job};
    const double margin = std::chrono::duration<double>(m_services.timing.pairingMargin).count();

    while (self && !m_signedInEmail && !job->isCancelled()) {
        std::optional<SignInError> failure;

        if (!m_pairing || m_pairing->expiresAt - m_services.now() < margin) {
            auto started = co_await m_services.api.startPairing();
            if (!self) {
                co_return;
            }
            if (started) {
                assign(m_pairing, std::optional(started.value()), &AppModel::pairingChanged);
                assign(m_pairError, std::optional<QString>(), &AppModel::pairErrorChanged);
            } else {
                failure = started.error();
            }
        }

        if (!failure) {
            if (!m_pairing) {
                continue;
            }
            auto polled = co_await m_services.api.poll(*m_pairing);
            if (!self) {
                co_return;
            }
            if (!polled) {
                failure = polled.error();
            } else {
                switch (polled.value().kind()) {
                case VelottaAPI::PairPoll::Kind::signedIn: {
                    const RiderSession session = *polled.value().session();
                    signedIn(session, session.email.value_or(QString()));
                    co_return;
                }
                case VelottaAPI::PairPoll::Kind::waiting:
                    assign(m_pairError, std::optional<QString>(), &AppModel::pairErrorChanged);
                    if (!co_await CancelFlag::sleep(m_services.timing.pollInterval, job)) {
                        co_return; // left the pairing view: the pairing stays for next time
                    }
                    break;
                case VelottaAPI::PairPoll::Kind::expired:
                    assign(m_pairing, std::optional<VelottaAPI::Pairing>(), &AppModel::pairingChanged);
                    break;
                }
            }
        }

        if (failure) {
            const QString message = failure->message();
            assign(m_pairError, std::optional(message.isEmpty() ? pairingFallback : message),
                   &AppModel::pairErrorChanged);
            co_await CancelFlag::sleep(m_services.timing.errorBackoff, job); // cancelling only cuts it short
        }
    }
}

void AppModel::sendCode() {
    sendCodeJob();
}

QCoro::Task<> AppModel::sendCodeJob() {
    const QString address = normalisedAddress(m_email);
    if (!address.contains(QLatin1Char('@'))) {
        co_return;
    }
    if (m_working) {
        co_return;
    }
    if (address == VelottaAPI::reviewEmail()) {
        assign(m_stage, SignInStage::password, &AppModel::stageChanged);
        assign(m_signInError, std::optional<QString>(), &AppModel::signInErrorChanged);
        co_return;
    }
    assign(m_working, true, &AppModel::workingChanged);
    QPointer<AppModel> self(this);
    const auto sent = co_await m_services.api.sendCode(address);
    if (!self) {
        co_return;
    }
    if (sent) {
        assign(m_signInError, std::optional<QString>(), &AppModel::signInErrorChanged);
        assign(m_stage, SignInStage::code, &AppModel::stageChanged);
    } else {
        assign(m_signInError, std::optional(sent.error().message()), &AppModel::signInErrorChanged);
    }
    assign(m_working, false, &AppModel::workingChanged);
}

void AppModel::verify() {
    verifyJob();
}

QCoro::Task<> AppModel::verifyJob() {
    if (m_working) {
        co_return;
    }
    assign(m_working, true, &AppModel::workingChanged);
    const QString address = normalisedAddress(m_email);
    QPointer<AppModel> self(this);
    // One await per statement: GCC 12 miscompiles co_await inside a conditional expression.
    std::optional<SignInResult<RiderSession>> result;
    if (m_stage == SignInStage::password) {
        result = co_await m_services.api.signIn(address, m_password);
    } else {
        result = co_await m_services.api.verify(address, normalisedCode(m_code));
    }
    if (!self) {
        co_return;
    }
    if (result->ok()) {
        signedIn(result->value(), address);
    } else {
        assign(m_signInError, std::optional(result->error().message()), &AppModel::signInErrorChanged);
    }
    assign(m_working, false, &AppModel::workingChanged);
}

void AppModel::signedIn(const RiderSession& session, const QString& email) {
    m_services.store->save(session);
    assign(m_signedInEmail, std::optional(session.email.value_or(email)), &AppModel::signedInEmailChanged);

    assign(m_pairing, std::optional<VelottaAPI::Pairing>(), &AppModel::pairingChanged);
    assign(m_pairError, std::optional<QString>(), &AppModel::pairErrorChanged);
    assign(m_useEmail, false, &AppModel::useEmailChanged);
    assign(m_signInError, std::optional<QString>(), &AppModel::signInErrorChanged);
    assign(m_code, QString(), &AppModel::codeChanged);
    assign(m_password, QString(), &AppModel::passwordChanged);
    assign(m_stage, SignInStage::email, &AppModel::stageChanged);

    emit activateRequested();

    // The open-at-login default is applied once, so a rider's later choice stands.
    if (m_services.preferences && !m_services.preferences->hasOpenAtLoginSet()) {
        m_services.preferences->setOpenAtLoginSet();
        setOpenAtLogin(true);
    }
    syncNow();
}

void AppModel::startOver() {
    assign(m_stage, SignInStage::email, &AppModel::stageChanged);
    assign(m_code, QString(), &AppModel::codeChanged);
    assign(m_password, QString(), &AppModel::passwordChanged);
    assign(m_signInError, std::optional<QString>(), &AppModel::signInErrorChanged);
}

void AppModel::signOut() {
    m_services.store->save(std::nullopt);
    assign(m_signedInEmail, std::optional<QString>(), &AppModel::signedInEmailChanged);
    assign(m_lastResult, std::optional<PassResult>(), &AppModel::lastResultChanged);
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
