/*
 * Builds the terminal sentence for one ride event: file name, date, then what became of it. The
 * date goes through RideHistory and the reason through RideText, so both follow the rules used for
 * the ride history.
 */
#include "headless/ridereport.h"

#include "app/ridehistory.h"

#include <QCoreApplication>

namespace velotta {

namespace {

// The ride's date by the history's rule (Zwift's file name, else the file's time).
QString rideDate(const RideEvent& event, const QLocale& locale) {
    // A history of just this one file, with an empty ledger, applies the dating rule without
    // repeating it here. If the history leaves the file out, the text says that the date is
    // unknown.
    const FitFile file{event.name, event.size, event.modified};
    const RideHistory history = RideHistory::compute(Ledger(), QList<FitFile>{file}, Instant::now());
    if (history.rides().isEmpty()) {
        return QCoreApplication::translate("velotta::RideText", "Date unknown");
    }
    return RideText::date(history.rides().first(), locale);
}

// Converts to the machine's time zone before splitting into date and time, so a try late in the
// evening in UTC can fall on the next day. The date pattern is itself translatable, letting a
// language reorder day and month.
QString localTime(Instant at, const QLocale& locale) {
    const QDateTime local = at.toDateTime().toLocalTime();
    return QCoreApplication::translate("velotta::RideText", "%1, %2")
        .arg(
            locale.toString(local.date(), QCoreApplication::translate("velotta::RideText", "ddd d MMM yyyy",
                                                                      "QLocale date format: Wed 1 May 2024")),
            locale.toString(local.time(), QLocale::ShortFormat));
}

QString reasonOf(const RideEvent& event) {
    // Trimmed first, so a reason of nothing but spaces counts as none given.
    const QString reason = event.reason.trimmed();
    return reason.isEmpty() ? QCoreApplication::translate("RideReport", "no reason was given")
                            : RideText::reason(reason);
}

} // namespace

QString rideLine(const RideEvent& event, const QLocale& locale) {
    QString what;
    switch (event.kind) {
    case RideEvent::Kind::sent:
        what = QCoreApplication::translate("RideReport", "sent", "what became of a ride");
        break;
    case RideEvent::Kind::skipped:
        //: %1 is the reason.
        what = QCoreApplication::translate("RideReport", "skipped: %1").arg(reasonOf(event));
        break;
    case RideEvent::Kind::failed:
        // An empty nextTry means the ride was given up, so the text names the command that sends
        // it again. The values go in through one arg() call, which keeps a "%3" inside a reason
        // from being replaced.
        if (event.nextTry) {
            //: %1 is the attempt, %2 the reason, %3 a date and time.
            what =
                QCoreApplication::translate("RideReport", "failed (attempt %1): %2; next try %3")
                    .arg(QString::number(event.attempts), reasonOf(event), localTime(*event.nextTry, locale));
        } else {
            //: %1 is the attempt, %2 the reason.
            what = QCoreApplication::translate(
                       "RideReport", "failed (attempt %1): %2; given up, run velotta-sync --retry to send it")
                       .arg(QString::number(event.attempts), reasonOf(event));
        }
        break;
    case RideEvent::Kind::waiting:
        //: %1 is the reason.
        what = QCoreApplication::translate("RideReport", "waiting: %1").arg(reasonOf(event));
        break;
    }
    //: %1 is the ride's file name, %2 its date, %3 what became of it.
    return QCoreApplication::translate("RideReport", "%1 (%2): %3")
        .arg(event.name, rideDate(event, locale), what);
}

} // namespace velotta
