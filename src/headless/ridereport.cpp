#include "headless/ridereport.h"

#include "app/ridehistory.h"

namespace velotta {

namespace {

// The ride's date by the history's rule (Zwift's file name, else the file's time).
QString rideDate(const RideEvent& event, const QLocale& locale) {
    const FitFile file{event.name, event.size, event.modified};
    const RideHistory history = RideHistory::compute(Ledger(), QList<FitFile>{file}, Instant::now());
    if (history.rides().isEmpty()) {
        return QStringLiteral("Date unknown");
    }
    return RideText::date(history.rides().first(), locale);
}

QString localTime(Instant at, const QLocale& locale) {
    const QDateTime local = at.toDateTime().toLocalTime();
    return locale.toString(local.date(), QStringLiteral("ddd d MMM yyyy")) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

QString reasonOf(const RideEvent& event) {
    const QString reason = event.reason.trimmed();
    return reason.isEmpty() ? QStringLiteral("no reason was given") : reason;
}

} // namespace

QString rideLine(const RideEvent& event, const QLocale& locale) {
    QString what;
    switch (event.kind) {
    case RideEvent::Kind::sent:
        what = QStringLiteral("sent");
        break;
    case RideEvent::Kind::skipped:
        what = QStringLiteral("skipped: %1").arg(reasonOf(event));
        break;
    case RideEvent::Kind::failed:
        what = event.nextTry
                   ? QStringLiteral("failed (attempt %1): %2; next try %3")
                         .arg(QString::number(event.attempts), reasonOf(event),
                              localTime(*event.nextTry, locale))
                   : QStringLiteral("failed (attempt %1): %2; given up, run velotta-sync --retry to send it")
                         .arg(QString::number(event.attempts), reasonOf(event));
        break;
    case RideEvent::Kind::waiting:
        what = QStringLiteral("waiting: %1").arg(reasonOf(event));
        break;
    }
    return QStringLiteral("%1 (%2): %3").arg(event.name, rideDate(event, locale), what);
}

} // namespace velotta
