#include "core/syncengine.h"

#include "core/ledgerjournal.h"
#include "core/readyfiles.h"
#include "core/rideread.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPromise>
#include <qcoro/qcorotask.h>

#include <exception>
#include <sys/stat.h>

namespace velotta {

namespace {
Q_LOGGING_CATEGORY(lcEngine, "velotta.engine", QtWarningMsg)

// Reasons are kept in the ledger in English and translated where they are shown (RideText).
const QString couldNotRead = QStringLiteral(QT_TRANSLATE_NOOP("RideReason", "Couldn't read the file"));
const QString tooBig = QStringLiteral(QT_TRANSLATE_NOOP("RideReason", "Too big for a ride"));
const QString changedSinceListing =
    QStringLiteral(QT_TRANSLATE_NOOP("RideReason", "Changed while it was being read; tried again next time"));
const QString stoppedReason = QStringLiteral(QT_TRANSLATE_NOOP("RideReason", "Stopped before it was sent"));
constexpr double renewMargin = 60.0; // seconds before expiry at which a session is renewed first
} // namespace

namespace {

const QString folderGoneReason =
    QStringLiteral(QT_TRANSLATE_NOOP("RideReason", "The Zwift folder went away before it was read"));
const QString unrecordableReason =
    QStringLiteral(QT_TRANSLATE_NOOP("RideReason", "The list of sent rides can't be saved"));

// Which folder a pass listed: a folder removed, renamed or unmounted since is another one (or none).
struct FolderIdentity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;

    static FolderIdentity of(const QString& folder) {
        FolderIdentity identity;
        struct stat info {};
        if (::stat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
            identity = {true, info.st_dev, info.st_ino};
        }
        return identity;
    }
    bool operator==(const FolderIdentity&) const = default;
};

} // namespace

// The engine's state, touched only on the engine's thread.
class SyncEngine::Context : public QObject {
public:
    Context(std::shared_ptr<const SyncBackend> api, std::shared_ptr<SessionStore> store, QString ledgerPath,
            Clock now, SteadyClock steady)
        : m_api(std::move(api))
        , m_store(std::move(store))
        , m_ledgerPath(std::move(ledgerPath))
        , m_journal(m_ledgerPath)
        , m_now(std::move(now))
        , m_steady(std::move(steady)) {
        if (!m_steady) {
            m_steady = [] {
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now().time_since_epoch());
            };
        }
    }

    void loadLedger();
    const Ledger& ledger() const { return m_ledger; }

    std::optional<int> pending(const QString& folder) const {
        const auto files = ReadyFiles::list(folder);
        if (!files) {
            return std::nullopt;
        }
        if (!m_readProblem.isEmpty()) {
            return 0; // a pass would send nothing until the ledger can be read
        }
        return int(ReadyFiles::toSend(*files, m_now(), m_ledger).size());
    }

    QCoro::Task<PassResult> run(QString folder, Progress progress);

    // Ends the running pass after the ride in hand and cancels the request in flight; later passes
    // run normally. Resolves through onIdle, or at once when no pass runs.
    void requestStop(std::function<void()> stopped) {
        if (m_passesRunning == 0) {
            stopped();
            return;
        }
        m_stopping = true;
        m_onIdle = std::move(stopped); // before the cancel, which may end the pass there and then
        qCDebug(lcEngine) << "stop requested; cancelling the request in flight";
        m_api->cancelInFlight();
    }

    std::function<void(const RideEvent&)> onRide;

    int forgetFailed(const QStringList& keys);

private:
    enum class Next { goOn, stop };
    struct Renewal {
        enum class Kind { renewed, refused, failed } kind;
        RiderSession session; // renewed: the new one; failed: the old one
    };

    QCoro::Task<PassResult> pass(QString folder, Progress progress);
    QCoro::Task<Next> handle(const QString& folder, const FolderIdentity& listed, const FitFile& file,
                             RiderSession& session, PassResult& result, int remaining);
    Next recordFailure(const FitFile& file, const QString& reason, PassResult& result, int remaining);
    QCoro::Task<Renewal> renew(RiderSession session);
    double secondsLeft(const RiderSession& session) const;
    bool save(PassResult& result);
    bool record(const QString& key, PassResult& result);
    // Folds the journal into the ledger file.
    std::optional<QString> fold();
    // On loading: replays what a process that stopped before folding left in the journal, and folds
    // it; a journal that cannot be read as one is kept aside, or stops sending until it can.
    void takeJournal();
    void tell(const QString& notice);
    // Records the failures whose last attempt bringForward moved to now.
    void recordMoved(const QStringList& keys);
    void announce(const FitFile& file, RideEvent::Kind kind, const QString& reason);

    std::shared_ptr<const SyncBackend> m_api;
    std::shared_ptr<SessionStore> m_store;
    QString m_ledgerPath;
    LedgerJournal m_journal;
    Clock m_now;
    SteadyClock m_steady;
    // The last session this engine renewed, with its expiry by this process's monotonic clock,
    // which the store does not keep.
    std::optional<RiderSession> m_renewed;
    Ledger m_ledger;
    QString m_readProblem;   // the ledger file is there but could not be read: no pass may send
    QString m_notice;        // told with the next pass's result, once
    bool m_unsaved = false;  // the last save failed: the file lacks something already sent
    QByteArray m_readBuffer; // reused from ride to ride while passes run
    bool m_stopping = false;
    int m_passesRunning = 0;
    std::function<void()> m_onIdle;
};

void SyncEngine::Context::loadLedger() {
    Ledger::tidyFolder(m_ledgerPath);
    auto loaded = Ledger::read(m_ledgerPath);
    m_readProblem.clear();
    switch (loaded.state) {
    case Ledger::Loaded::State::absent:
    case Ledger::Loaded::State::loaded:
        m_ledger = std::move(loaded.ledger);
        qCDebug(lcEngine) << "ledger loaded:" << m_ledger.entries().size() << "entries";
        takeJournal();
        return;
    case Ledger::Loaded::State::unreadableContent: {
        // Starting afresh would overwrite the only record of what was sent; keep it for the rider.
        QString error;
        if (const auto kept = Ledger::setAside(m_ledgerPath, m_now(), &error)) {
            m_ledger = Ledger();
            //: %1 is the path of the list of sent rides, %2 the file name it was kept under.
            tell(QCoreApplication::translate(
                     "SyncEngine", "The list of sent rides (%1) could not be understood. It was kept as %2 "
                                   "and a new list was started.")
                     .arg(m_ledgerPath, QFileInfo(*kept).fileName()));
            takeJournal(); // what the journal holds was recorded after that file: it still counts
            qCDebug(lcEngine) << "unreadable ledger kept as" << *kept;
        } else {
            //: %1 is a file's path, %2 the system's reason.
            m_readProblem = QCoreApplication::translate(
                                "SyncEngine", "Can't set aside the unreadable list of sent rides (%1): %2.")
                                .arg(m_ledgerPath, error);
        }
        return;
    }
    case Ledger::Loaded::State::unreadableFile:
        m_readProblem =
            QCoreApplication::translate("SyncEngine", "Can't read the list of sent rides (%1): %2.")
                .arg(m_ledgerPath, loaded.reason);
        qCDebug(lcEngine) << "ledger unreadable:" << loaded.reason;
        return;
    }
}

bool SyncEngine::Context::save(PassResult& result) {
    if (const auto error = m_ledger.save(m_ledgerPath)) {
        m_unsaved = true;
        result.ledgerProblem =
            QCoreApplication::translate("SyncEngine", "Can't save the list of sent rides (%1): %2.")
                .arg(m_ledgerPath, *error);
        qCDebug(lcEngine) << "ledger not saved:" << *error;
        return false;
    }
    m_unsaved = false;
    return true;
}

bool SyncEngine::Context::record(const QString& key, PassResult& result) {
    // One ride's entry goes to the journal, which costs the same however long the ledger is; the
    // whole file is written only when the journal cannot be.
    const auto status = m_ledger.status(key);
    if (status && !m_unsaved) {
        const auto error = m_journal.append(key, *status);
        if (!error) {
            return true;
        }
        qCDebug(lcEngine) << "journal not written:" << *error;
    }
    return save(result);
}

std::optional<QString> SyncEngine::Context::fold() {
    // Should folding fail, the records stay in the journal and count all the same.
    if (!m_journal.hasRecords()) {
        return std::nullopt;
    }
    auto error = m_journal.fold(m_ledger);
    if (error) {
        qCDebug(lcEngine) << "journal not folded:" << *error;
    }
    return error;
}

void SyncEngine::Context::tell(const QString& notice) {
    m_notice = m_notice.isEmpty() ? notice : m_notice + u' ' + notice;
}

void SyncEngine::Context::takeJournal() {
    const QString journalPath = LedgerJournal::pathFor(m_ledgerPath);
    const auto replayed = LedgerJournal::replay(m_ledgerPath, m_ledger, m_now());
    switch (replayed.state) {
    case LedgerJournal::Replay::State::absent:
        return;
    case LedgerJournal::Replay::State::unreadable:
        // It may hold rides sent since the ledger file was written: none is sent until it reads.
        m_readProblem =
            QCoreApplication::translate("SyncEngine", "Can't read the list of sent rides (%1): %2.")
                .arg(journalPath, replayed.reason);
        qCDebug(lcEngine) << "journal unreadable:" << replayed.reason;
        return;
    case LedgerJournal::Replay::State::notRegular: {
        // Something else in its place holds no records of ours; it is moved away, never followed.
        QString error;
        if (const auto kept = Ledger::setAside(journalPath, m_now(), &error)) {
            tell(QCoreApplication::translate("SyncEngine", "%1 was not a file; it was kept as %2.")
                     .arg(journalPath, QFileInfo(*kept).fileName()));
        } else {
            m_readProblem =
                QCoreApplication::translate("SyncEngine", "Can't set aside %1, which is not a file: %2.")
                    .arg(journalPath, error);
        }
        return;
    }
    case LedgerJournal::Replay::State::read:
        break;
    }
    qCDebug(lcEngine) << "journal replayed:" << replayed.records << "records," << replayed.notUnderstood
                      << "not understood";
    if (replayed.notUnderstood == 0 && replayed.records == 0) {
        LedgerJournal::remove(m_ledgerPath); // room written ahead, or a record cut short: nothing counts
        return;
    }
    if (replayed.notUnderstood == 0) {
        if (const auto error = m_journal.fold(m_ledger)) {
            qCDebug(lcEngine) << "journal not folded:" << *error;
        }
        return;
    }
    // Records of a kind this version does not know: the file is kept for a version that does, and
    // the rides they name wait for the rider rather than going a second time.
    QString keptAs;
    const auto error = m_journal.foldKeepingAside(m_ledger, m_now(), &keptAs);
    const auto heldBack = int(replayed.heldBack.size());
    if (!error) {
        //: %1 is the path of the record, %2 the file name it was kept under. The singular form names
        //: "The ride", the plural "The %n rides".
        tell(
            QCoreApplication::translate("SyncEngine",
                                        "The record of the last rides sent (%1) holds entries this version "
                                        "can't read. It was kept as %2. The %n ride(s) it names are not sent "
                                        "again unless you ask.",
                                        nullptr, heldBack)
                .arg(journalPath, QFileInfo(keptAs).fileName()));
    } else {
        //: %1 is the path of the record. The singular form names "The ride", the plural "The %n rides".
        tell(QCoreApplication::translate("SyncEngine",
                                         "The record of the last rides sent (%1) holds entries this version "
                                         "can't read. The %n ride(s) it names are not sent again unless you "
                                         "ask.",
                                         nullptr, heldBack)
                 .arg(journalPath));
        qCDebug(lcEngine) << "journal not kept aside:" << *error;
    }
}

void SyncEngine::Context::recordMoved(const QStringList& keys) {
    for (const QString& key : keys) {
        const auto status = m_ledger.status(key);
        if (status && !m_unsaved && m_journal.append(key, *status)) {
            m_unsaved = true; // the whole file is written before anything more is sent
        }
    }
}

void SyncEngine::Context::announce(const FitFile& file, RideEvent::Kind kind, const QString& reason) {
    if (!onRide) {
        return;
    }
    RideEvent event;
    event.kind = kind;
    event.name = file.name;
    event.size = file.size;
    event.modified = file.modified;
    event.reason = reason;
    if (kind == RideEvent::Kind::failed) {
        if (const auto status = m_ledger.status(file.key())) {
            if (const auto* failed = std::get_if<Ledger::Failed>(&*status)) {
                event.attempts = int(failed->attempts);
                if (failed->attempts < Ledger::maxAttempts) {
                    event.nextTry = failed->last + Ledger::wait(failed->attempts);
                }
            }
        }
    }
    onRide(event);
}

QCoro::Task<PassResult> SyncEngine::Context::run(QString folder, Progress progress) {
    ++m_passesRunning;
    struct Finish {
        Context* context;
        ~Finish() {
            if (--context->m_passesRunning == 0) {
                context->m_stopping = false; // a stop ends the running pass, not the later ones
                // An idle app keeps no ride-sized buffers.
                context->m_readBuffer = QByteArray();
                context->m_api->releaseScratch();
                if (auto idle = std::exchange(context->m_onIdle, {})) {
                    idle();
                }
            }
        }
    } finish{this};

    PassResult result = co_await pass(std::move(folder), std::move(progress));
    // The last pass running writes the journal's records into the ledger file, once.
    if (m_passesRunning == 1 && m_journal.hasRecords()) {
        if (const auto error = fold()) {
            m_unsaved = true; // the next pass writes the whole file before sending anything
            result.ledgerProblem =
                QCoreApplication::translate("SyncEngine", "Can't save the list of sent rides (%1): %2.")
                    .arg(m_ledgerPath, *error);
        }
    } else if (m_passesRunning == 1) {
        m_journal.discardRoom();
    }
    if (!m_notice.isEmpty()) {
        result.ledgerNotice = std::exchange(m_notice, {});
    }
    co_return result;
}

QCoro::Task<PassResult> SyncEngine::Context::pass(QString folder, Progress progress) {
    PassResult result;

    // 0. A ledger that could not be read is tried again; until it reads, nothing is sent.
    if (!m_readProblem.isEmpty()) {
        loadLedger();
        if (!m_readProblem.isEmpty()) {
            result.ledgerProblem = m_readProblem;
            co_return result;
        }
    }

    // 1. List. 2. Select, against one reading of the clock; files that become due meanwhile wait for
    // the next pass.
    QList<FitFile> queue;
    const FolderIdentity listed = FolderIdentity::of(folder);
    try {
        const auto files = ReadyFiles::list(folder);
        if (!files) {
            result.folderUnreadable = true;
            co_return result;
        }
        const Instant t0 = m_now();
        // A failure recorded while the clock ran ahead waits from now, not until that date.
        recordMoved(m_ledger.bringForward(t0));
        queue = ReadyFiles::toSend(*files, t0, m_ledger);
    } catch (const std::exception& e) {
        qCDebug(lcEngine) << "listing failed:" << e.what();
        result.folderUnreadable = true;
        co_return result;
    }
    const int total = int(queue.size());
    if (total == 0) {
        co_return result;
    }
    qCDebug(lcEngine) << "pass:" << total << "rides due";

    // What was sent before must be on disk before anything more is sent.
    if (m_unsaved && !save(result)) {
        result.waiting = total;
        co_return result;
    }

    // 3. Session.
    SessionStore::Lookup lookup;
    try {
        lookup = m_store->lookup();
    } catch (const std::exception& e) {
        qCDebug(lcEngine) << "session store failed:" << e.what();
        lookup.state = SessionStore::Lookup::State::unavailable;
    }
    if (lookup.state != SessionStore::Lookup::State::found || !lookup.session) {
        result.storeUnavailable = lookup.state == SessionStore::Lookup::State::unavailable;
        result.needsSignIn = !result.storeUnavailable;
        result.waiting = total;
        co_return result;
    }
    RiderSession session = *lookup.session;
    if (m_renewed && m_renewed->sameTokens(session)) {
        session = *m_renewed;
    }

    // 4. Per file; each on its own, so one that cannot be handled never costs the others.
    for (int i = 0; i < total; ++i) {
        if (m_stopping) {
            result.waiting += total - i; // the rest stay for the next pass
            co_return result;
        }
        const FitFile& file = queue[i];
        if (progress) {
            progress(i, total);
        }
        Next next = Next::goOn;
        QString failure;
        try {
            next = co_await handle(folder, listed, file, session, result, total - i);
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        } catch (...) {
            failure = QStringLiteral("unknown error");
        }
        if (!failure.isEmpty()) {
            next = recordFailure(file, QStringLiteral("Couldn't handle the file (%1)").arg(failure), result,
                                 total - i);
        }
        if (next == Next::stop) {
            co_return result;
        }
    }

    // 5. Finish.
    if (progress) {
        progress(total, total);
    }
    co_return result;
}

SyncEngine::Context::Next SyncEngine::Context::recordFailure(const FitFile& file, const QString& reason,
                                                             PassResult& result, int remaining) {
    qCDebug(lcEngine) << "failed:" << file.name << reason;
    m_ledger.markFailed(file.key(), reason, m_now());
    ++result.failed;
    const bool saved = record(file.key(), result);
    announce(file, RideEvent::Kind::failed, reason);
    if (!saved) {
        result.waiting += remaining - 1;
        return Next::stop;
    }
    return Next::goOn;
}

QCoro::Task<SyncEngine::Context::Next> SyncEngine::Context::handle(const QString& folder,
                                                                   const FolderIdentity& listed,
                                                                   const FitFile& file, RiderSession& session,
                                                                   PassResult& result, int remaining) {
    const auto endForSignIn = [&] {
        result.needsSignIn = true;
        result.waiting += remaining;
        return Next::stop;
    };
    // Nothing was learnt about this ride: it waits, uncharged, with the rest.
    const auto endWaiting = [&](const QString& reason) {
        result.waiting += remaining;
        announce(file, RideEvent::Kind::waiting, reason);
        return Next::stop;
    };

    // Renew before expiry.
    if (secondsLeft(session) < renewMargin) {
        const Renewal renewal = co_await renew(session);
        if (renewal.kind == Renewal::Kind::refused) {
            co_return endForSignIn();
        }
        session = renewal.session; // a failed renewal goes on with the old session
        if (m_stopping) {
            co_return endWaiting(stoppedReason);
        }
    }

    // Read what the listing described, and only that: size and time come from the opened file.
    RideRead read = RideRead::from(QFile::encodeName(folder) + '/' + file.fileName(), maxBytes,
                                   std::exchange(m_readBuffer, QByteArray()));
    if (read.status == RideRead::Status::failed) {
        if (FolderIdentity::of(folder) != listed) {
            // The folder itself is gone (removed, renamed, its mount lost): the rides say nothing
            // of themselves and are not charged; the pass ends as for a folder it cannot list.
            qCDebug(lcEngine) << "folder gone during the pass:" << folder;
            result.folderUnreadable = true;
            co_return endWaiting(folderGoneReason);
        }
        co_return recordFailure(file, couldNotRead, result, remaining);
    }
    if (read.status != RideRead::Status::read || read.size != file.size || read.modified != file.modified) {
        qCDebug(lcEngine) << "changed since listing, left for the next pass:" << file.name;
        result.waiting += 1;
        announce(file, RideEvent::Kind::waiting, changedSinceListing);
        co_return Next::goOn;
    }

    RideEvent::Kind kind = RideEvent::Kind::sent;
    QString reason;
    if (read.bytes.size() > maxBytes) { // on the bytes read, never the listed size
        m_ledger.markSkipped(file.key(), tooBig, m_now());
        ++result.skipped;
        kind = RideEvent::Kind::skipped;
        reason = tooBig;
    } else {
        // Room for the ride's record comes first: a ride sent without it would be sent again.
        if (const auto error = m_journal.reserve(file.key())) {
            qCDebug(lcEngine) << "no room for the record of" << file.name << *error;
            result.ledgerProblem =
                QCoreApplication::translate("SyncEngine", "Can't save the list of sent rides (%1): %2.")
                    .arg(m_ledgerPath, *error);
            co_return endWaiting(unrecordableReason);
        }
        // Upload; an unauthorized answer earns one renewal and one more try.
        UploadOutcome outcome =
            co_await m_api->upload(read.bytes, session.accessToken, SyncBackend::rideName);
        if (outcome.kind() == UploadOutcome::Kind::unauthorized) {
            const Renewal renewal = co_await renew(session);
            if (renewal.kind == Renewal::Kind::refused) {
                co_return endForSignIn();
            }
            if (renewal.kind == Renewal::Kind::failed) {
                // The session may be fine; the auth server just could not be reached.
                result.offline = !m_stopping;
                co_return endWaiting(QStringLiteral(QT_TRANSLATE_NOOP("RideReason", "No connection")));
            }
            session = renewal.session;
            outcome = co_await m_api->upload(read.bytes, session.accessToken, SyncBackend::rideName);
        }
        m_readBuffer = std::move(read.bytes); // the next ride is read into the same memory

        reason = outcome.reason();
        switch (outcome.kind()) {
        case UploadOutcome::Kind::saved:
            m_ledger.markSent(file.key(), m_now());
            ++result.sent;
            break;
        case UploadOutcome::Kind::rejected:
            m_ledger.markSkipped(file.key(), outcome.reason(), m_now());
            ++result.skipped;
            kind = RideEvent::Kind::skipped;
            break;
        case UploadOutcome::Kind::retryLater:
            m_ledger.markFailed(file.key(), outcome.reason(), m_now());
            ++result.failed;
            kind = RideEvent::Kind::failed;
            break;
        case UploadOutcome::Kind::unreachable:
            // The server is out of reach: no later ride would fare better, and none is charged.
            qCDebug(lcEngine) << "server unreachable, pass ends:" << outcome.reason();
            result.offline = !m_stopping; // a cancelled request says nothing about the network
            co_return endWaiting(m_stopping ? stoppedReason : outcome.reason());
        case UploadOutcome::Kind::unauthorized:
            record(file.key(), result);
            co_return endForSignIn();
        }
    }
    qCDebug(lcEngine) << "ride" << file.name << "handled:" << int(kind) << reason;

    const bool saved = record(file.key(), result);
    announce(file, kind, reason);
    if (!saved) {
        // Nothing further could be recorded, so nothing further is sent.
        result.waiting += remaining - 1;
        co_return Next::stop;
    }
    co_return Next::goOn;
}

double SyncEngine::Context::secondsLeft(const RiderSession& session) const {
    // The clocks of this computer, in order of trust: the monotonic one (a renewal in this process),
    // the wall clock against an expiry by the same wall clock (a constant error cancels out), and
    // only for a session stored by an earlier version the wall clock against the server's expiry.
    if (session.steadyExpiresAt) {
        return std::chrono::duration<double>(*session.steadyExpiresAt - m_steady()).count();
    }
    if (session.localExpiresAt) {
        return *session.localExpiresAt - m_now();
    }
    return session.expiresAt - m_now();
}

QCoro::Task<SyncEngine::Context::Renewal> SyncEngine::Context::renew(RiderSession session) {
    // The token was issued after this moment, so its lifetime counted from here never ends late.
    const Instant askedAt = m_now();
    const std::chrono::milliseconds askedSteady = m_steady();
    const auto renewed = co_await m_api->refresh(session);
    if (!renewed.ok()) {
        qCDebug(lcEngine) << "renewal failed; keeping the session";
        co_return Renewal{Renewal::Kind::failed, session}; // no reply or a server fault
    }
    if (!renewed.value()) {
        // A refused refresh token clears the store so the rider is asked to sign in.
        m_renewed.reset();
        m_store->save(std::nullopt);
        qCDebug(lcEngine) << "renewal refused; signed out";
        co_return Renewal{Renewal::Kind::refused, session};
    }
    RiderSession fresh = *renewed.value();
    if (fresh.lifetime) {
        fresh.localExpiresAt = askedAt + *fresh.lifetime;
        fresh.steadyExpiresAt = askedSteady + std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::duration<double>(*fresh.lifetime));
    }
    m_renewed = fresh;
    // The old refresh token is spent: a store that cannot take the new session must not lose it
    // (the store in front of the keyring holds it until it can).
    m_store->save(fresh);
    co_return Renewal{Renewal::Kind::renewed, fresh};
}

namespace {

// A promise that, should the engine go away before answering, still resolves (with an empty value):
// a future that ends without a result would crash the caller that awaits it.
template <typename T> std::shared_ptr<QPromise<T>> makePromise() {
    return std::shared_ptr<QPromise<T>>(new QPromise<T>, [](QPromise<T>* promise) {
        if (!promise->future().isFinished()) {
            if constexpr (!std::is_void_v<T>) {
                promise->addResult(T{});
            }
            promise->finish();
        }
        delete promise;
    });
}

template <typename T, typename Work> QFuture<T> onContext(QObject* context, Work work) {
    auto promise = makePromise<T>();
    QFuture<T> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        context,
        [promise, work = std::move(work)]() mutable {
            if constexpr (std::is_void_v<T>) {
                work();
            } else {
                promise->addResult(work());
            }
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
}

QCoro::Task<> runPass(SyncEngine::Context* context, QString folder, SyncEngine::Progress progress,
                      std::shared_ptr<QPromise<PassResult>> promise) {
    const PassResult result = co_await context->run(std::move(folder), std::move(progress));
    promise->addResult(result);
    promise->finish();
}

} // namespace

SyncEngine::SyncEngine(std::shared_ptr<const SyncBackend> api, std::shared_ptr<SessionStore> store,
                       QString ledgerPath, Clock now, SteadyClock steady)
    : m_context(new Context(std::move(api), std::move(store), std::move(ledgerPath), std::move(now),
                            std::move(steady))) {
    qRegisterMetaType<velotta::RideEvent>();
    // Emitting from the engine's thread is safe; receivers get the event queued to their own thread.
    m_context->onRide = [this](const RideEvent& event) { emit rideFinished(event); };
    m_thread.setObjectName(QStringLiteral("SyncEngine"));
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
    // The first queued operation, so every later one sees the loaded ledger.
    QMetaObject::invokeMethod(
        m_context, [context = m_context] { context->loadLedger(); }, Qt::QueuedConnection);
}

SyncEngine::~SyncEngine() {
    m_thread.quit();
    m_thread.wait();
}

QFuture<PassResult> SyncEngine::run(QString folder, Progress progress) {
    auto promise = makePromise<PassResult>();
    QFuture<PassResult> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        m_context,
        [context = m_context, folder = std::move(folder), progress = std::move(progress), promise]() mutable {
            runPass(context, std::move(folder), std::move(progress), std::move(promise));
        },
        Qt::QueuedConnection);
    return future;
}

QFuture<std::optional<int>> SyncEngine::pending(QString folder) {
    return onContext<std::optional<int>>(m_context,
                                         [context = m_context, folder] { return context->pending(folder); });
}

QFuture<Ledger> SyncEngine::ledger() {
    return onContext<Ledger>(m_context, [context = m_context] { return context->ledger(); });
}

QFuture<void> SyncEngine::stop() {
    auto promise = makePromise<void>();
    QFuture<void> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        m_context, [context = m_context, promise] { context->requestStop([promise] { promise->finish(); }); },
        Qt::QueuedConnection);
    return future;
}

int SyncEngine::Context::forgetFailed(const QStringList& keys) {
    int cleared = 0;
    for (const QString& key : keys) {
        const auto status = m_ledger.status(key);
        // Only failures: clearing a sent or skipped entry would send that ride again.
        if (status && std::holds_alternative<Ledger::Failed>(*status) && m_ledger.forget(key)) {
            ++cleared;
        }
    }
    // The whole file, and the journal folded away with it: a journal record replayed at the next
    // start must not bring a cleared failure back.
    if (cleared > 0) {
        if (const auto error = m_journal.fold(m_ledger)) {
            m_unsaved = true;
            qCDebug(lcEngine) << "ledger not saved after clearing failures:" << *error;
        }
    }
    return cleared;
}

QFuture<int> SyncEngine::retry(QStringList keys) {
    return onContext<int>(
        m_context, [context = m_context, keys = std::move(keys)] { return context->forgetFailed(keys); });
}

} // namespace velotta
