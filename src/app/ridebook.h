#pragma once

#include "app/ridedetails.h"
#include "app/ridehistory.h"
#include "app/ridelistmodel.h"
#include "core/instant.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velotta {

class AppModel;
class SyncEngine;

// The rider's rides and "Try again", in every mode (the Rides window, a "--retry" handed over by a
// later copy, the one-off --retry and --status): the history is computed from a copy of the
// engine's ledger and a fresh folder listing on a worker thread, never on the main thread; "Try
// again" clears the rides' failures in the engine and says so (retried()). Lives on the main thread.
class RideBook : public QObject {
    Q_OBJECT
public:
    using RetryAnswer = std::function<void(int count, bool sendsNow)>;

    RideBook(SyncEngine& engine, Clock now = &Instant::now, QObject* parent = nullptr);

    // The app model whose folder the book shows and which is asked whether a pass can start.
    void attach(AppModel& model);
    // Shows each ride's summary, kept in the cache file at cachePath. Without it, rides show without.
    void keepSummaries(const QString& cachePath);

    RideListModel* list() { return &m_list; }
    const RideHistory& history() const { return m_list.history(); }

    // Computes the history for folder and shows it in the list.
    QCoro::Task<RideHistory> refresh(QString folder);
    // The same for the attached model's folder.
    QCoro::Task<RideHistory> refresh();
    // Clears the failed entries among keys in the engine's ledger and shows the rides of folder with
    // them due, whether or not a pass can start; the count of rides now due.
    QCoro::Task<int> retry(QStringList keys, QString folder);
    // The failed and given-up rides named name ("all": every one), matched against the names the
    // ledger and the folder know (never opened as a path), made due as retry() does.
    QCoro::Task<int> retryNamed(QString name, QString folder);
    // A later "velotta-sync --retry NAME|all" handed to this copy: retryNamed() on the attached
    // model's folder; answer hears the count as soon as the rides are due, and whether a pass sends
    // them now (not while signed out or without a folder).
    void retryHandedOver(const QString& name, RetryAnswer answer);

signals:
    void refreshed(const velotta::RideHistory& history);
    // Rides were made due again: a running app has its model send them (AppModel::sendRetried); a
    // one-off job runs its own pass.
    void retried(int count);

private:
    QCoro::Task<> retryHandedOverJob(QString name, RetryAnswer answer);
    QString folder() const;

    SyncEngine& m_engine;
    Clock m_now;
    RideListModel m_list;
    QPointer<AppModel> m_model;
    std::shared_ptr<RideDetails> m_details;
};

} // namespace velotta
