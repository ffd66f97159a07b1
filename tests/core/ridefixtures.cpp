#include "ridefixtures.h"

#include "support/fitwriter.h"

namespace velotta::test {

namespace {

using F = FitWriter;

constexpr qint64 start = 1'716'921'000; // 2024-05-28 18:30:00 UTC

// A Zwift-like ride: file_id, record messages, the session; fields in the writer's order.
RideSummary zwiftRide() {
    RideSummary s;
    s.sport = RideSummary::cycling;
    s.subSport = 58;
    s.start = Instant::fromUnixSeconds(double(start));
    s.elapsedSeconds = 4321.5;
    s.movingSeconds = 4300.25;
    s.distanceMetres = 42137.42;
    s.ascentMetres = 388;
    s.averageWatts = 212;
    s.normalizedWatts = 231;
    s.averageHeartRate = 141;
    s.averageCadence = 88;
    s.manufacturer = 260;
    s.hasSession = true;
    return s;
}

const QList<F::Field> sessionFields = {{253, F::uint32}, {2, F::uint32},  {5, F::enum8},  {6, F::enum8},
                                       {7, F::uint32},   {8, F::uint32},  {9, F::uint32}, {22, F::uint16},
                                       {20, F::uint16},  {34, F::uint16}, {16, F::uint8}, {18, F::uint8}};

QVariantList sessionValues(const RideSummary& s) {
    const auto orNull = [](const auto& value, double scale = 1) {
        return value ? QVariant(qint64(double(*value) * scale + 0.5)) : QVariant();
    };
    return {F::fitTime(start + 4400),
            s.start ? QVariant(F::fitTime(qint64(s.start->unixSeconds()))) : QVariant(),
            orNull(s.sport),
            orNull(s.subSport),
            orNull(s.elapsedSeconds, 1000),
            orNull(s.movingSeconds, 1000),
            orNull(s.distanceMetres, 100),
            orNull(s.ascentMetres),
            orNull(s.averageWatts),
            orNull(s.normalizedWatts),
            orNull(s.averageHeartRate),
            orNull(s.averageCadence)};
}

void fileId(F& fit, F::Order order = F::Order::little, int manufacturer = 260) {
    fit.define(1, 0, {{0, F::enum8}, {1, F::uint16}, {2, F::uint16}, {4, F::uint32}}, order);
    fit.data(1, {4, manufacturer, 1, F::fitTime(start)});
}

// Ten record messages: timestamp, power, heart rate, distance.
void records(F& fit, F::Order order = F::Order::little) {
    fit.define(2, 20, {{253, F::uint32}, {7, F::uint16}, {3, F::uint8}, {5, F::uint32}}, order);
    for (int i = 0; i < 10; ++i) {
        fit.data(2, {F::fitTime(start + i), 200 + i, 140, i * 800});
    }
}

RideFixture ride(const QString& name, F::Order order, int headerSize) {
    F fit;
    fileId(fit, order);
    records(fit, order);
    fit.define(0, 18, sessionFields, order);
    fit.data(0, sessionValues(zwiftRide()));
    return {name, fit.file(headerSize), zwiftRide()};
}

} // namespace

QList<RideFixture> rideFixtures() {
    QList<RideFixture> fixtures;
    fixtures << ride(QStringLiteral("little-endian, 14-byte header"), F::Order::little, 14)
             << ride(QStringLiteral("big-endian, 14-byte header"), F::Order::big, 14)
             << ride(QStringLiteral("little-endian, 12-byte header"), F::Order::little, 12);

    {
        // Records and the session both behind compressed-timestamp headers, on local types 2 and 3.
        F fit;
        fileId(fit);
        fit.define(2, 20, {{253, F::uint32}, {7, F::uint16}});
        fit.data(2, {F::fitTime(start), 190});
        fit.define(2, 20, {{7, F::uint16}, {3, F::uint8}});
        for (int i = 1; i < 40; ++i) {
            fit.compressed(2, int((F::fitTime(start) + i) & 0x1f), {200 + i, 130});
        }
        fit.define(3, 18, sessionFields.mid(1));
        fit.compressed(3, int((F::fitTime(start) + 41) & 0x1f), sessionValues(zwiftRide()).mid(1));
        fixtures << RideFixture{QStringLiteral("compressed timestamps"), fit.file(), zwiftRide()};
    }
    {
        // Developer fields on the records and on the session: stepped over by their sizes.
        F fit;
        fileId(fit);
        fit.define(3, 207, {{3, F::uint8}});
        fit.data(3, {0});
        fit.define(3, 206, {{0, F::uint8}, {1, F::uint8}, {2, F::uint8}, {3, F::string, 8}});
        for (int number = 0; number < 3; ++number) {
            fit.data(3, {0, number, 2, QStringLiteral("extra%1").arg(number)});
        }
        fit.define(2, 20, {{253, F::uint32}, {7, F::uint16}}, F::Order::little, {{0, 3, 0}, {1, 7, 0}});
        for (int i = 0; i < 5; ++i) {
            fit.data(2, {F::fitTime(start + i), 210});
        }
        fit.define(0, 18, sessionFields, F::Order::big, {{2, 5, 0}});
        fit.data(0, sessionValues(zwiftRide()));
        fixtures << RideFixture{QStringLiteral("developer fields"), fit.file(), zwiftRide()};
    }
    {
        // Runs of records of every length up to past two groups of eight, each ended by an event
        // message, the records' local type defined anew with another size half-way: a run stepped
        // over too far would take the event, the new definition or the session for a record.
        F fit;
        fileId(fit);
        fit.define(3, 21, {{253, F::uint32}, {0, F::enum8}, {1, F::enum8}});
        fit.define(2, 20, {{253, F::uint32}, {7, F::uint16}, {3, F::uint8}});
        qint64 second = start;
        for (int run = 1; run <= 18; ++run) {
            if (run == 10) {
                fit.define(2, 20, {{253, F::uint32}, {7, F::uint16}, {3, F::uint8}, {5, F::uint32}});
            }
            for (int i = 0; i < run; ++i) {
                if (run < 10) {
                    fit.data(2, {F::fitTime(++second), 200 + i, 140});
                } else {
                    fit.data(2, {F::fitTime(++second), 200 + i, 140, i * 800});
                }
            }
            fit.data(3, {F::fitTime(second), 0, run % 2 == 0 ? 4 : 0});
        }
        fit.define(0, 18, sessionFields);
        fit.data(0, sessionValues(zwiftRide()));
        fixtures << RideFixture{QStringLiteral("runs of records between other messages"), fit.file(),
                                zwiftRide()};
    }
    {
        // A ride still being recorded: no session yet.
        F fit;
        fileId(fit);
        records(fit);
        RideSummary expected;
        expected.manufacturer = 260;
        fixtures << RideFixture{QStringLiteral("no session yet"), fit.file(), expected};
    }
    {
        // Invalid values leave their fields absent; with no moving time the timer time stands in.
        RideSummary partial = zwiftRide();
        partial.averageWatts.reset();
        partial.normalizedWatts.reset();
        partial.distanceMetres.reset();
        partial.averageHeartRate.reset();
        partial.ascentMetres.reset();
        partial.manufacturer = 1;
        F fit;
        fileId(fit, F::Order::little, 1);
        fit.define(0, 18, sessionFields);
        fit.data(0, sessionValues(partial));
        fixtures << RideFixture{QStringLiteral("invalid values"), fit.file(), partial};
    }
    {
        // A moving time of its own, and a second session that is not the ride's.
        RideSummary moving = zwiftRide();
        moving.movingSeconds = 3999.0;
        F fit;
        fileId(fit);
        QList<F::Field> fields = sessionFields;
        fields.append({59, F::uint32});
        fit.define(0, 18, fields);
        QVariantList values = sessionValues(zwiftRide());
        values.append(3999000);
        fit.data(0, values);
        RideSummary other = zwiftRide();
        other.sport = 1;
        fit.define(0, 18, sessionFields);
        fit.data(0, sessionValues(other));
        fixtures << RideFixture{QStringLiteral("moving time, two sessions"), fit.file(), moving};
    }
    {
        // Cut inside the session: what came before it stands.
        const QByteArray whole = ride(QString(), F::Order::little, 14).bytes;
        RideSummary before;
        before.manufacturer = 260;
        fixtures << RideFixture{QStringLiteral("cut inside the session"), whole.left(whole.size() - 10),
                                before, false};
        // Cut after the session, before the file CRC: the session was whole.
        fixtures << RideFixture{QStringLiteral("cut before the CRC"), whole.left(whole.size() - 2),
                                zwiftRide()};
        // A header whose size says more than the file holds.
        QByteArray longer = whole;
        longer[4] = char(0xff);
        fixtures << RideFixture{QStringLiteral("data size beyond the file"), longer, zwiftRide(), false};
        // A writer still recording leaves the size 0: the records run to the end.
        QByteArray open = whole;
        open[4] = open[5] = open[6] = open[7] = '\0';
        fixtures << RideFixture{QStringLiteral("data size not yet written"), open, zwiftRide(), false};
        // A definition in neither byte order: nothing after it is trusted.
        F fit;
        fileId(fit);
        QByteArray strange = fit.file(12);
        const QByteArray session = ride(QString(), F::Order::little, 12).bytes.mid(12);
        strange.chop(2);
        strange[4] = strange[5] = strange[6] = strange[7] = '\0'; // to the end
        strange.append(char(0x40)).append('\0').append(char(7)).append("\x12\x00\x00", 3);
        strange.append(session);
        RideSummary upTo;
        upTo.manufacturer = 260;
        fixtures << RideFixture{QStringLiteral("unknown byte order"), strange, upTo, false};
    }
    fixtures << RideFixture{QStringLiteral("empty"), QByteArray(), RideSummary{}, false}
             << RideFixture{QStringLiteral("not FIT"), QByteArray(64, 'x'), RideSummary{}, false}
             << RideFixture{QStringLiteral("header only"), QByteArray("\x0e\x20\x54\x08\0\0\0\0.FIT\0\0", 14),
                            RideSummary{}};
    return fixtures;
}

RideSummary readInChunks(const QByteArray& bytes, qsizetype chunk) {
    RideSummaryReader reader;
    QByteArray pending;
    for (qsizetype at = 0; at < bytes.size() && !reader.done(); at += chunk) {
        pending += bytes.mid(at, chunk);
        pending.remove(0, reader.read(pending));
    }
    return reader.summary();
}

QString describe(const RideSummary& s) {
    QStringList parts;
    const auto add = [&parts](const char* name, const auto& value) {
        if (value) {
            parts << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(double(*value), 0, 'g', 12);
        }
    };
    add("sport", s.sport);
    add("subSport", s.subSport);
    if (s.start) {
        parts << QStringLiteral("start=%1").arg(s.start->unixSeconds(), 0, 'f', 3);
    }
    add("elapsed", s.elapsedSeconds);
    add("moving", s.movingSeconds);
    add("distance", s.distanceMetres);
    add("ascent", s.ascentMetres);
    add("watts", s.averageWatts);
    add("normalized", s.normalizedWatts);
    add("heartRate", s.averageHeartRate);
    add("cadence", s.averageCadence);
    add("manufacturer", s.manufacturer);
    parts << (s.hasSession ? QStringLiteral("session") : QStringLiteral("no session"));
    return parts.join(u' ');
}

} // namespace velotta::test
