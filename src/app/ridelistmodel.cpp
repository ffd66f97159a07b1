/*
 * Serves a RideHistory to Qt views, wording each cell on request through RideText and the model's
 * locale. setHistory() swaps the whole history inside a model reset and then emits
 * historyChanged(), which the count and attention properties notify through. tryAgain() and
 * tryAgainAll() change no row: they check against the history held here and emit retryRequested()
 * with ledger keys, and rows change only when a new history is set.
 */
#include "app/ridelistmodel.h"

namespace velotta {

RideListModel::RideListModel(QObject* parent)
    : QAbstractListModel(parent) {}

void RideListModel::setHistory(RideHistory history) {
    // A reset makes views rebuild their rows and lose the selection, so an equal history is
    // dropped. Summaries are part of the comparison, so a refresh that only filled in more of them
    // still resets.
    if (history == m_history) {
        return;
    }
    beginResetModel();
    m_history = std::move(history);
    endResetModel();
    emit historyChanged();
}

int RideListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows in a flat list have no children.
    return parent.isValid() ? 0 : count();
}

QVariant RideListModel::data(const QModelIndex& index, int role) const {
    // Refuses rows out of range and indexes of other models, so at() below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const RideHistory::Ride& ride = m_history.rides().at(index.row());
    switch (role) {
    case KeyRole:
        return ride.key;
    case Qt::DisplayRole:
    case NameRole:
        return ride.name;
    case DateTextRole:
        return RideText::date(ride, m_locale);
    case SizeTextRole:
        return RideText::size(ride.size, m_locale);
    case StateRole:
        return stateName(ride.state);
    case StateTextRole:
        return RideText::state(ride.state);
    case ReasonRole:
        return ride.reason;
    case DetailRole:
        return RideText::detail(ride, m_locale);
    case NextTryRole:
        // Only the time of day; the date is in DetailRole's text.
        return ride.nextTry
                   ? m_locale.toString(ride.nextTry->toDateTime().toLocalTime().time(), QLocale::ShortFormat)
                   : QString();
    case CanRetryRole:
        return ride.canRetry();
    case NeedsAttentionRole:
        return ride.needsAttention();
    case FileGoneRole:
        return ride.fileGone;
    case SummaryTextRole:
        return RideText::summary(ride, m_locale);
    default:
        return {};
    }
}

// QML delegates reach a role by its name here, so a new role needs an entry as well as a case in
// data().
QHash<int, QByteArray> RideListModel::roleNames() const {
    return {
        {KeyRole, "key"},
        {NameRole, "name"},
        {DateTextRole, "dateText"},
        {SizeTextRole, "sizeText"},
        {StateRole, "state"},
        {StateTextRole, "stateText"},
        {ReasonRole, "reason"},
        {DetailRole, "detail"},
        {NextTryRole, "nextTry"},
        {CanRetryRole, "canRetry"},
        {NeedsAttentionRole, "needsAttention"},
        {FileGoneRole, "fileGone"},
        {SummaryTextRole, "summaryText"},
    };
}

// Fixed names for code to compare with, unlike RideText::state(), whose words change with the
// language.
QString RideListModel::stateName(RideHistory::State state) {
    switch (state) {
    case RideHistory::State::sent:
        return QStringLiteral("sent");
    case RideHistory::State::waiting:
        return QStringLiteral("waiting");
    case RideHistory::State::failing:
        return QStringLiteral("failing");
    case RideHistory::State::givenUp:
        return QStringLiteral("givenUp");
    case RideHistory::State::skipped:
        return QStringLiteral("skipped");
    }
    return {};
}

void RideListModel::tryAgain(const QString& key) {
    // Only rides the history offers it for: a stale row must not clear a sent ride's entry.
    for (const auto& ride : m_history.rides()) {
        // A key that has left the history, or whose file is gone, emits nothing.
        if (ride.key == key && ride.canRetry()) {
            emit retryRequested({key});
            return;
        }
    }
}

void RideListModel::tryAgainAll() {
    const QStringList keys = m_history.retryableKeys();
    if (!keys.isEmpty()) {
        // One signal carries all the keys, so the receiver can treat them as one retry.
        emit retryRequested(keys);
    }
}

} // namespace velotta
