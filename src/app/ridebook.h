#pragma once

#include "app/ridehistory.h"
#include "app/ridelistmodel.h"
#include "core/instant.h"

#include <QObject>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace velotta {

class SyncEngine;

// Keeps the Rides window's list current: the history is computed from a copy of the engine's
// ledger and a fresh folder listing on a worker thread, never on the main thread; "Try again" goes
// to the engine. Lives on the main thread.
class RideBook : public QObject {
    Q_OBJECT
public:
    RideBook(SyncEngine& engine, Clock now = &Instant::now, QObject* parent = nullptr);

    RideListModel* list() { return &m_list; }
    const RideHistory& history() const { return m_list.history(); }

    // Computes the history for folder and shows it in the list.
    QCoro::Task<RideHistory> refresh(QString folder);
    // Clears the failed entries among keys in the engine's ledger and shows the rides of folder with
    // them due, whether or not a pass can start; the count of rides now due.
    QCoro::Task<int> retry(QStringList keys, QString folder);

signals:
    void refreshed(const velotta::RideHistory& history);
    // Rides were made due again: the caller starts a pass.
    void retried(int count);

private:
    SyncEngine& m_engine;
    Clock m_now;
    RideListModel m_list;
};

} // namespace velotta
