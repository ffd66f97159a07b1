#include "app/ridebook.h"

#include "core/offthread.h"
#include "core/readyfiles.h"
#include "core/syncengine.h"

#include <QPointer>
#include <qcoro/qcorofuture.h>

namespace velotta {

RideBook::RideBook(SyncEngine& engine, Clock now, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_now(std::move(now)) {}

QCoro::Task<RideHistory> RideBook::refresh(QString folder) {
    QPointer<RideBook> self(this);
    const Ledger ledger = co_await m_engine.ledger();
    if (!self) {
        co_return RideHistory();
    }
    // Listing a large folder takes a while: a worker does it, and the join with it.
    QFuture<RideHistory> future = offThread([ledger, folder, now = m_now()] {
        return RideHistory::compute(ledger, ReadyFiles::list(folder), now);
    });
    RideHistory history = co_await future;
    if (!self) {
        co_return history;
    }
    m_list.setHistory(history);
    emit refreshed(history);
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

} // namespace velotta
