/*
 * Joins a copy of the ledger with a folder listing into one sorted list of rides, and words each
 * ride for the screen and the terminal. compute() takes the listed files first, judging each by
 * its ledger entry or, without one, by the file itself; it then adds the ledger entries no listed
 * file matched, sorts and counts. Summaries come afterwards through attachSummaries(), so a
 * freshly computed history has none. The RideText functions only read a ride and build on one
 * another, up to formatForTerminal(), which puts a ride's date, summary and detail on one line.
 */
#include "app/ridehistory.h"

#include "core/readyfiles.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <limits>
#include <string_view>

namespace velotta {

// QT_TRANSLATE_NOOP only marks the text for translators and leaves it English. RideText::reason()
// translates it when shown, which works only while both use the context RideReason.
const QString RideHistory::tooSmallReason =
    QStringLiteral(QT_TRANSLATE_NOOP("RideReason", "Too small to be a ride"));

namespace {

// Zwift names a ride after the local time it started: 2024-05-01-18-03-12.fit.
std::optional<Instant> timeFromName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})-(\\d{2})-(\\d{2})-(\\d{2})\\.fit$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(name);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // The pattern only counts digits, so 2024-13-01-25-00-00.fit matches and is refused here:
    // there is no month 13 and no hour 25. setDate() then uses its fallback time.
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    return Instant::fromDateTime(QDateTime(date, time, Qt::LocalTime));
}

// The name and the size a ledger key was made of (name, "|", size); names may hold "|" themselves.
std::pair<QString, qint64> splitKey(const QString& key) {
    // The last bar is the separator, since the size after it holds none: "a|b.fit|2048" gives
    // "a|b.fit" and 2048. A key without a bar is taken whole as the name, with size 0.
    const qsizetype bar = key.lastIndexOf(QLatin1Char('|'));
    if (bar < 0) {
        return {key, 0};
    }
    return {key.left(bar), key.mid(bar + 1).toLongLong()};
}

// The ledger's own time for an entry: a ride whose file is gone has no other.
Instant ledgerTime(const Ledger::Status& status) {
    return std::visit(
        [](const auto& s) {
            using S = std::decay_t<decltype(s)>;
            // Decided at compile time because the types differ: Failed has last, the time of the
            // latest attempt, and the others have at. With a plain if, both member accesses would
            // have to compile for each type.
            if constexpr (std::is_same_v<S, Ledger::Failed>) {
                return s.last;
            } else {
                return s.at;
            }
        },
        status);
}

// Sets only the fields that belong to the state; sentAt and nextTry otherwise stay empty, and
// detail() tests them for that.
void applyStatus(RideHistory::Ride& ride, const Ledger::Status& status) {
    if (const auto* sent = std::get_if<Ledger::Sent>(&status)) {
        ride.state = RideHistory::State::sent;
        ride.sentAt = sent->at;
    } else if (const auto* skipped = std::get_if<Ledger::Skipped>(&status)) {
        ride.state = RideHistory::State::skipped;
        ride.reason = skipped->reason;
    } else {
        // std::get throws on any other alternative, so a new kind of ledger status needs its own
        // branch above.
        const auto& failed = std::get<Ledger::Failed>(status);
        ride.reason = failed.reason;
        // Clamped before the cast, so a count outside int's range can't wrap: -3 becomes 0. The
        // comparison with maxAttempts uses the count as recorded.
        ride.attempts = int(std::clamp<qint64>(failed.attempts, 0, std::numeric_limits<int>::max()));
        if (failed.attempts >= Ledger::maxAttempts) {
            ride.state = RideHistory::State::givenUp;
        } else {
            // The same rule the ledger applies, so the time shown is the time it is tried.
            ride.state = RideHistory::State::failing;
            ride.nextTry = failed.last + Ledger::wait(failed.attempts);
        }
    }
}

// A start time in the name wins over fileTime, which is the file's modification time for listed
// files and the ledger's time for the rest. A ride named 18-03-12 and modified at 19:10 is dated
// 18:03.
void setDate(RideHistory::Ride& ride, std::optional<Instant> fileTime) {
    if (const auto fromName = timeFromName(ride.name)) {
        ride.date = *fromName;
        ride.dateFromName = true;
    } else if (fileTime) {
        ride.date = *fileTime;
    }
}

QString sentence(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return QCoreApplication::translate("velotta::RideText", "No reason was given.");
    }
    // A reason the server or a translation already ended keeps its own stop.
    static constexpr std::u16string_view enders = u".!?\u3002\uFF01\uFF1F";
    // Only the last character counts: "Timed out" gains a stop, "Timed out!" stays. The escapes
    // are the ideographic full stop and the full-width exclamation and question marks. detail()
    // may put another sentence after this one, hence the care.
    if (enders.find(trimmed.back().unicode()) != std::u16string_view::npos) {
        return trimmed;
    }
    //: A reason given without a full stop, made a sentence; %1 is the reason.
    return QCoreApplication::translate("velotta::RideText", "%1.").arg(trimmed);
}

// The date pattern is itself translatable, so a translation can reorder day, month and year; the
// time follows the locale's short form.
QString dayAndTime(Instant at, const QLocale& locale) {
    const QDateTime local = at.toDateTime().toLocalTime();
    //: %1 is a date, %2 a time of day: when a ride was sent or is tried again.
    return QCoreApplication::translate("velotta::RideText", "%1 at %2")
        .arg(locale.toString(local.date(), QCoreApplication::translate("velotta::RideText", "d MMM yyyy",
                                                                       "QLocale date format: 1 May 2024")),
             locale.toString(local.time(), QLocale::ShortFormat));
}

} // namespace

RideHistory RideHistory::compute(const Ledger& ledger, const std::optional<QList<FitFile>>& listing,
                                 Instant now) {
    RideHistory history;
    history.m_folderUnreadable = !listing.has_value();

    QSet<QString> listedKeys;
    if (listing) {
        listedKeys.reserve(listing->size());
        for (const FitFile& file : *listing) {
            const QString key = file.key();
            // The key holds the size as well as the name, so a file that grew from 2048 to 4096
            // bytes no longer matches its old entry. That entry then gets a row of its own below,
            // with its file gone.
            listedKeys.insert(key);
            Ride ride;
            ride.name = file.name;
            ride.rawName = file.rawName;
            ride.size = file.size;
            setDate(ride, file.modified);
            // A ledger entry outranks anything the file suggests: the checks on size, age and name
            // below are only for files without one.
            if (const auto status = ledger.status(key)) {
                ride.key = key;
                applyStatus(ride, *status);
            } else if (ReadyFiles::isFinishedRide(file, now)) {
                ride.key = key;
                ride.state = State::waiting;
            } else {
                const QString lower = file.name.toLower();
                // The name is lowered but the prefix is not, so inProgressPrefix has to be lower
                // case to match at all.
                if (lower.startsWith(QLatin1String(ReadyFiles::inProgressPrefix)) ||
                    lower.startsWith(QLatin1Char('.'))) {
                    continue; // still being recorded, or not a ride at all
                }
                // A modification time ahead of now gives a negative age, so such a file counts as
                // not settled and is shown as waiting rather than too small.
                const bool settled = now - file.modified >= ReadyFiles::settle;
                if (file.size < ReadyFiles::minBytes && settled) {
                    // Never sent and never will be: say why rather than leave it waiting forever.
                    ride.state = State::skipped;
                    // The key stays empty, which makes RideDetails::fill() pass over the ride: its
                    // file is not opened for a summary.
                    ride.reason = tooSmallReason;
                } else {
                    ride.key = key;
                    ride.state = State::waiting; // Zwift is still writing it
                }
            }
            history.m_rides.append(std::move(ride));
        }
    }

    // Without a listing listedKeys is empty, so every ledger entry gets a row here.
    for (auto it = ledger.entries().cbegin(); it != ledger.entries().cend(); ++it) {
        if (listedKeys.contains(it.key())) {
            continue;
        }
        Ride ride;
        ride.key = it.key();
        std::tie(ride.name, ride.size) = splitKey(it.key());
        setDate(ride, ledgerTime(it.value()));
        applyStatus(ride, it.value());
        // Only a listing that succeeded proves a file gone. When the folder couldn't be read this
        // stays false, and failed rides can still be retried.
        ride.fileGone = listing.has_value();
        history.m_rides.append(std::move(ride));
    }

    // A failing ride from March comes before a sent one from May. Name and size settle equal dates
    // because std::sort keeps no order among equals, and two histories compare equal only with
    // their rides in the same order: a shuffled tie would make RideListModel reset for nothing.
    std::sort(history.m_rides.begin(), history.m_rides.end(), [](const Ride& a, const Ride& b) {
        if (a.needsAttention() != b.needsAttention()) {
            return a.needsAttention();
        }
        if (a.date != b.date) {
            return a.date > b.date;
        }
        if (a.name != b.name) {
            return a.name > b.name;
        }
        return a.size > b.size;
    });
    // Rides whose files are gone count too, so this can exceed the number of retryableKeys().
    history.m_attentionCount = int(std::count_if(history.m_rides.cbegin(), history.m_rides.cend(),
                                                 [](const Ride& ride) { return ride.needsAttention(); }));
    return history;
}

QStringList RideHistory::retryableKeys() const {
    QStringList keys;
    for (const Ride& ride : m_rides) {
        if (ride.canRetry()) {
            keys.append(ride.key);
        }
    }
    return keys;
}

// Whatever lookup returns replaces the ride's summary, so an empty answer clears an earlier one.
// The list order puts rides needing attention first, so they are also first to use
// RideDetails::fill()'s time budget.
void RideHistory::attachSummaries(const std::function<std::optional<RideSummary>(const Ride&)>& lookup) {
    for (Ride& ride : m_rides) {
        ride.summary = lookup(ride);
    }
}

QString RideHistory::attentionText(int count) {
    if (count <= 0) {
        return {};
    }
    return tr("%n ride(s) need(s) attention", nullptr, count);
}

namespace RideText {

namespace {
QString tr(const char* text, const char* comment = nullptr, int n = -1) {
    return QCoreApplication::translate("velotta::RideText", text, comment, n);
}
} // namespace

QString date(const RideHistory::Ride& ride, const QLocale& locale) {
    if (ride.date <= Instant::distantPast()) {
        return tr("Date unknown");
    }
    const QDateTime local = ride.date.toDateTime().toLocalTime();
    //: %1 is a date, %2 a time of day: when a ride was ridden.
    return tr("%1, %2").arg(
        locale.toString(local.date(), tr("ddd d MMM yyyy", "QLocale date format: Wed 1 May 2024")),
        locale.toString(local.time(), QLocale::ShortFormat));
}

QString size(qint64 bytes, const QLocale& locale) {
    // The traditional format counts in 1024s with the familiar units: 1536 bytes read "1.5 kB" in
    // English.
    return locale.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString state(RideHistory::State state) {
    switch (state) {
    case RideHistory::State::sent:
        return tr("Sent", "state of a ride");
    case RideHistory::State::waiting:
        return tr("Waiting", "state of a ride");
    case RideHistory::State::failing:
        return tr("Retrying", "state of a ride");
    case RideHistory::State::givenUp:
        return tr("Given up", "state of a ride");
    case RideHistory::State::skipped:
        return tr("Skipped", "state of a ride");
    }
    // There is no default case above, so the compiler can warn when a new state has no text.
    return {};
}

QString reason(const QString& recorded) {
    // The recorded English is the lookup key itself, and translate() returns it unchanged when
    // nothing matches. If a reason is reworded, older ledger entries no longer find their
    // translation.
    const QByteArray source = recorded.toUtf8();
    return QCoreApplication::translate("RideReason", source.constData());
}

QString summary(const RideSummary& summary, const QLocale& locale) {
    if (!summary.hasSession) {
        return {};
    }
    QStringList parts;
    if (summary.distanceMetres) {
        // Any system but metric gets miles, the British one included: 42195 metres read "42.2 km"
        // or "26.2 mi".
        if (locale.measurementSystem() == QLocale::MetricSystem) {
            //: A distance in kilometres.
            parts << tr("%1 km").arg(locale.toString(*summary.distanceMetres / 1000.0, 'f', 1));
        } else {
            //: A distance in miles.
            parts << tr("%1 mi").arg(locale.toString(*summary.distanceMetres / 1609.344, 'f', 1));
        }
    }
    // Elapsed time stands in only when moving time is absent, not when it is out of range. The
    // bounds drop negative or absurd values and keep the cast below within qint64.
    if (const auto seconds = summary.movingSeconds ? summary.movingSeconds : summary.elapsedSeconds;
        seconds && *seconds >= 0 && *seconds < 1e7) {
        // Rounded to whole minutes before the split into hours, so 3599 seconds become 60 minutes
        // and read "1:00", not "0:60".
        const auto minutes = qint64(*seconds / 60.0 + 0.5);
        //: A ride's duration: %1 hours, %2 minutes (two digits).
        parts << tr("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    }
    if (summary.averageWatts) {
        //: Average power in watts.
        parts << tr("%1 W").arg(*summary.averageWatts);
    }
    // Absent values leave no gap: without power the text is "42.1 km · 1:12", and with none of the
    // three it is empty.
    return parts.join(QStringLiteral(" · "));
}

QString summary(const RideHistory::Ride& ride, const QLocale& locale) {
    return ride.summary ? summary(*ride.summary, locale) : QString();
}

QString detail(const RideHistory::Ride& ride, const QLocale& locale) {
    QString text;
    switch (ride.state) {
    case RideHistory::State::sent:
        //: %1 is a date and time, e.g. "1 May 2024 at 18:03".
        text = ride.sentAt ? tr("Sent to Velotta on %1").arg(dayAndTime(*ride.sentAt, locale))
                           : tr("Sent to Velotta");
        break;
    case RideHistory::State::waiting:
        text = tr("Will be sent with the next check");
        break;
    case RideHistory::State::failing:
        // A time is promised only while the file may still be there to send.
        if (ride.nextTry && !ride.fileGone) {
            //: %1 is the attempt, %2 how many are made, %3 the reason (a sentence), %4 a date and time,
            //: e.g. "1 May 2024 at 18:03".
            text = tr("Attempt %1 of %2 failed: %3 Trying again on %4.")
                       .arg(locale.toString(ride.attempts), locale.toString(Ledger::maxAttempts),
                            sentence(reason(ride.reason)), dayAndTime(*ride.nextTry, locale));
        } else {
            //: %1 is the attempt, %2 how many are made, %3 the reason (a sentence).
            text = tr("Attempt %1 of %2 failed: %3")
                       .arg(locale.toString(ride.attempts), locale.toString(Ledger::maxAttempts),
                            sentence(reason(ride.reason)));
        }
        break;
    // tr() fills in %n itself, and arg() then replaces the lowest-numbered marker left, so %2
    // works without a %1.
    case RideHistory::State::givenUp:
        //: %2 is the reason (a sentence).
        text =
            tr("Gave up after %n attempt(s): %2", nullptr, ride.attempts).arg(sentence(reason(ride.reason)));
        break;
    case RideHistory::State::skipped:
        //: %1 is the reason (a sentence).
        text = tr("Won't be sent: %1").arg(sentence(reason(ride.reason)));
        break;
    }
    // A waiting ride never gets this: fileGone is set only from ledger entries, and those are
    // sent, skipped, failing or given up.
    if (ride.fileGone) {
        text += QLatin1Char(' ') + tr("The file is no longer in the Zwift folder.");
    }
    return text;
}

QString formatForTerminal(const RideHistory& history, const QLocale& locale) {
    QStringList lines;
    if (history.rides().isEmpty()) {
        lines << tr("No rides yet");
    } else if (history.attentionCount() > 0) {
        lines << history.attentionText();
    }
    if (history.folderUnreadable()) {
        lines << tr("The Zwift folder can't be read; showing the rides Velotta remembers");
    }
    for (const auto& ride : history.rides()) {
        const QString what = summary(ride, locale);
        // One arg() call with all the values fills the places in a single pass; chained calls
        // would take a "%3" inside a file name for a placeholder. The size stands in where there
        // is no summary text.
        lines << QStringLiteral("  %1  %2  %3  %4")
                     .arg(date(ride, locale), ride.name, what.isEmpty() ? size(ride.size, locale) : what,
                          detail(ride, locale));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace RideText
} // namespace velotta
