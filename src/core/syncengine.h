#pragma once

#include "core/instant.h"
#include "core/ledger.h"
#include "core/passresult.h"
#include "core/rideevent.h"
#include "core/sessionstore.h"
#include "core/syncbackend.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velotta {

// Runs sync passes and owns the only live ledger. Every operation runs on the engine's own thread,
// one at a time; a pass hands the thread back while it waits on the network, so pending() and
// ledger() can run in the gaps. Results come back as futures that callers co_await.
class SyncEngine : public QObject {
    Q_OBJECT
public:
    using Progress = std::function<void(int done, int total)>;

    static constexpr qint64 maxBytes = 15728640; // 15 MiB: larger files are never uploaded

    // A clock that only moves forward, in milliseconds; an empty one reads std::chrono::steady_clock.
    using SteadyClock = std::function<std::chrono::milliseconds()>;

    SyncEngine(std::shared_ptr<const SyncBackend> api, std::shared_ptr<SessionStore> store,
               QString ledgerPath, Clock now = &Instant::now, SteadyClock steady = {});
    ~SyncEngine() override;

    // One pass over folder. Never fails: every problem ends up in the ledger or in the result.
    // progress is called on the engine's thread with (done, total) and must return quickly.
    QFuture<PassResult> run(QString folder, Progress progress = {});
    // How many files a pass would select now; nothing when the folder cannot be listed.
    QFuture<std::optional<int>> pending(QString folder);
    // A copy of the live ledger.
    QFuture<Ledger> ledger();
    // Asks a running pass to end after the file in hand (the rest count as waiting); resolves once
    // no pass is running.
    QFuture<void> stop();

    // "Try again": clears the failed entries (failing or given up) among keys, so the next pass
    // sends those rides, and saves the ledger. Sent and skipped entries are left alone. Resolves
    // with how many entries were cleared.
    QFuture<int> retry(QStringList keys);

    class Context;

signals:
    // Emitted from the engine's thread once per ride a pass handled (connect queued).
    void rideFinished(velotta::RideEvent event);

private:
    QThread m_thread;
    Context* m_context = nullptr; // lives on m_thread
};

} // namespace velotta
