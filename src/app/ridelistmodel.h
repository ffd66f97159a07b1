#pragma once

#include "app/ridehistory.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QStringList>

namespace velotta {

// The ride history as a list for the Rides window: one row per ride, in the history's order, with
// its texts already made. Lives on the main thread; setHistory() replaces the rows.
class RideListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY historyChanged)
    Q_PROPERTY(int attentionCount READ attentionCount NOTIFY historyChanged)
    Q_PROPERTY(QString attentionText READ attentionText NOTIFY historyChanged)
    Q_PROPERTY(bool folderUnreadable READ folderUnreadable NOTIFY historyChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        NameRole,
        DateTextRole,
        SizeTextRole,
        StateRole,     // "sent", "waiting", "failing", "givenUp", "skipped"
        StateTextRole, // "Sent", "Retrying", …
        ReasonRole,
        DetailRole, // the line under the ride
        NextTryRole,
        CanRetryRole,
        NeedsAttentionRole,
        FileGoneRole,
        SummaryTextRole, // "42.1 km · 1:12 · 212 W"; empty until the ride's file was read
    };
    Q_ENUM(Role)

    explicit RideListModel(QObject* parent = nullptr);

    void setHistory(RideHistory history);
    const RideHistory& history() const { return m_history; }
    void setLocale(const QLocale& locale) { m_locale = locale; }

    int count() const { return int(m_history.rides().size()); }
    int attentionCount() const { return m_history.attentionCount(); }
    QString attentionText() const { return m_history.attentionText(); }
    bool folderUnreadable() const { return m_history.folderUnreadable(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString stateName(RideHistory::State state);

public slots:
    // "Try again" on one ride, or on every ride it applies to; announced to whoever sends them.
    void tryAgain(const QString& key);
    void tryAgainAll();

signals:
    void historyChanged();
    void retryRequested(const QStringList& keys);

private:
    RideHistory m_history;
    QLocale m_locale;
};

} // namespace velotta
