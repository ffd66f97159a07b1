#pragma once

#include "core/fitfile.h"
#include "core/instant.h"
#include "core/ledger.h"
#include "core/ridesummary.h"

#include <QCoreApplication>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace velotta {

// Every ride the rider can ask about: the ledger joined with the activities folder, so that a ride
// that was skipped, keeps failing or was given up is visible with its reason. A plain value, computed
// off the main thread from a ledger copy and a folder listing.
class RideHistory {
    Q_DECLARE_TR_FUNCTIONS(RideHistory)

public:
    enum class State {
        sent,    // the backend has it
        waiting, // finished (or about to be) and not tried yet
        failing, // failed, tried again at nextTry
        givenUp, // failed maxAttempts times; only "Try again" sends it
        skipped, // never sent: too big, too small, or refused by the backend
    };

    struct Ride {
        QString key; // the ledger key; empty for a file the ledger has no say on
        QString name;
        // The name's bytes where they are not valid UTF-8 (name then cannot open the file), as listed.
        QByteArray rawName{};
        qint64 size = 0;
        Instant date;              // when the ride was recorded, as well as we can tell
        bool dateFromName = false; // read from Zwift's file name rather than the file
        State state = State::waiting;
        std::optional<Instant> sentAt;
        QString reason;   // failing, given up and skipped
        int attempts = 0; // failing and given up
        std::optional<Instant> nextTry;
        bool fileGone = false; // in the ledger, no longer in the folder
        // What the ride was, read from its file; absent until read, or where the file could not be.
        std::optional<RideSummary> summary;

        bool needsAttention() const { return state == State::failing || state == State::givenUp; }
        // "Try again" makes sense where sending failed and the file is still there to send.
        bool canRetry() const { return needsAttention() && !fileGone; }

        friend bool operator==(const Ride&, const Ride&) = default;
    };

    // Used for the reason of a settled file too small to be a ride; the sync never sends those.
    static const QString tooSmallReason;

    // listing is the folder's ".fit" files (ReadyFiles::list), or nothing when the folder could
    // not be listed: the ledger's rides are then shown without judging whether their files are gone.
    static RideHistory compute(const Ledger& ledger, const std::optional<QList<FitFile>>& listing,
                               Instant now);

    // Newest first, with the rides that need the rider's attention on top.
    const QList<Ride>& rides() const { return m_rides; }
    int attentionCount() const { return m_attentionCount; }
    bool folderUnreadable() const { return m_folderUnreadable; }
    // The keys of the rides "Try again" applies to.
    QStringList retryableKeys() const;
    // Gives each ride, in order, the summary lookup finds for it.
    void attachSummaries(const std::function<std::optional<RideSummary>(const Ride&)>& lookup);

    // "1 ride needs attention", "3 rides need attention"; empty when none does.
    static QString attentionText(int count);
    QString attentionText() const { return attentionText(m_attentionCount); }

    friend bool operator==(const RideHistory&, const RideHistory&) = default;

private:
    QList<Ride> m_rides;
    int m_attentionCount = 0;
    bool m_folderUnreadable = false;
};

// How a ride reads on screen and in the terminal.
namespace RideText {

QString date(const RideHistory::Ride& ride, const QLocale& locale = QLocale());
QString size(qint64 bytes, const QLocale& locale = QLocale());
QString state(RideHistory::State state);
// A reason kept in the ledger (English, as recorded) in the rider's language where it is one of ours;
// a server's own words stay as they came.
QString reason(const QString& recorded);
// What the ride was, in the locale's units: "42.1 km · 1:12 · 212 W"; empty without a session.
QString summary(const RideSummary& summary, const QLocale& locale = QLocale());
QString summary(const RideHistory::Ride& ride, const QLocale& locale = QLocale());
// The line under the ride: when it was sent, why it was not, when it is tried again.
QString detail(const RideHistory::Ride& ride, const QLocale& locale = QLocale());

// The history as the windowless front end prints it: the attention line, then one line per ride.
QString formatForTerminal(const RideHistory& history, const QLocale& locale = QLocale());

} // namespace RideText
} // namespace velotta
