#include "app/ridebook.h"

#include "app/appmodel.h"
#include "core/offthread.h"
#include "core/readyfiles.h"
#include "core/syncengine.h"

#include <QPointer>
#include <QTimer>
#include <qcoro/qcorofuture.h>

namespace velotta {

namespace {

// How long one refresh reads ride files for their summaries before it shows what it has.
constexpr std::chrono::milliseconds summaryBudget{400};

} // namespace

RideBook::RideBook(SyncEngine& engine, Clock now, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_now(std::move(now)) {}

void RideBook::attach(AppModel& model) {
    m_model = &model;
}

void RideBook::keepSummaries(const QString& cachePath) {
    m_details = std::make_shared<RideDetails>(cachePath);
}

QString RideBook::folder() const {
    return m_model ? m_model->folderText() : QString();
}

QCoro::Task<RideHistory> RideBook::refresh() {
    return refresh(folder());
}

QCoro::Task<RideHistory> RideBook::refresh(QString folder) {
    QPointer<RideBook> self(this);
    const Ledger ledger = co_await m_engine.ledger();
    if (!self) {
        co_return RideHistory();
    }
    // Listing a large folder takes a while, as does reading the rides not summarised yet: a worker does
    // it, and the join with it.
    QFuture<std::pair<RideHistory, bool>> future =
        offThread([ledger, folder, now = m_now(), details = m_details] {
            RideHistory history = RideHistory::compute(ledger, ReadyFiles::list(folder), now);
            const bool leftOver = details && details->fill(history, folder, summaryBudget);
            return std::pair(std::move(history), leftOver);
        });
    auto [history, leftOver] = co_await future;
    if (!self) {
        co_return history;
    }
    m_list.setHistory(history);
    emit refreshed(history);
    if (leftOver) {
        // The rest of a long history, summarised a share at a time with the list shown meanwhile.
        QTimer::singleShot(0, this, [this, folder] { refresh(folder); });
    }
    co_return history;
}

QCoro::Task<int> RideBook::retry(QStringList keys, QString folder) {
    QPointer<RideBook> self(this);
    const int cleared = co_await m_engine.retry(std::move(keys));
    if (!self || cleared == 0) {
        co_return cleared;
    }
    emit retried(cleared);
    if (self) {
        co_await refresh(std::move(folder));
    }
    co_return cleared;
}

QCoro::Task<int> RideBook::retryNamed(QString name, QString folder) {
    QPointer<RideBook> self(this);
    // The folder tells whether a ride's file is still there to send.
    const RideHistory history = co_await refresh(folder);
    if (!self) {
        co_return 0;
    }
    QStringList keys;
    if (name == QLatin1String("all")) {
        keys = history.retryableKeys();
    } else {
        for (const auto& ride : history.rides()) {
            if (ride.name == name && ride.canRetry()) {
                keys << ride.key;
            }
        }
    }
    if (keys.isEmpty()) {
        co_return 0;
    }
    co_return co_await retry(std::move(keys), std::move(folder));
}

void RideBook::retryHandedOver(const QString& name, RetryAnswer answer) {
    retryHandedOverJob(name, std::move(answer));
}

QCoro::Task<> RideBook::retryHandedOverJob(QString name, RetryAnswer answer) {
    QPointer<RideBook> self(this);
    const int cleared = co_await retryNamed(std::move(name), folder());
    if (!self) {
        co_return;
    }
    // Asked after the rides are due: retried() has just asked the model for the pass.
    answer(cleared, cleared > 0 && m_model && m_model->canStartPass());
}

} // namespace velotta
