// The FIT reader behind the ride summaries: each kind of file the reader meets, made field by field,
// against the summary it must give; a file cut at any byte never gives more than the whole file does.

#include "core/ridesummary.h"
#include "ridefixtures.h"

#include <QTest>

using namespace velotta;
using velotta::test::describe;
using velotta::test::RideFixture;

class TestRideSummary : public QObject {
    Q_OBJECT

private slots:
    void readsTheSession_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        for (const RideFixture& fixture : test::rideFixtures()) {
            QTest::newRow(qPrintable(fixture.name)) << fixture.bytes << describe(fixture.expected);
        }
    }

    void readsTheSession() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(describe(RideSummary::read(bytes)), expected);
    }

    void readingInChunksGivesTheSame() {
        // Chunks of every size up to past a record, so each cut falls inside headers, definitions and
        // messages; what a chunk leaves unread comes again in front of the next one.
        for (const RideFixture& fixture : test::rideFixtures()) {
            const QString whole = describe(RideSummary::read(fixture.bytes));
            for (qsizetype chunk = 1; chunk <= 48; ++chunk) {
                QCOMPARE(describe(test::readInChunks(fixture.bytes, chunk)), whole);
            }
        }
    }

    void aFileCutAnywhereGivesTheWholeSessionOrNone() {
        const QByteArray whole = test::rideFixtures().constFirst().bytes;
        const RideSummary full = RideSummary::read(whole);
        QVERIFY(full.hasSession);
        for (qsizetype length = 0; length < whole.size(); ++length) {
            const RideSummary part = RideSummary::read(QByteArrayView(whole).first(length));
            if (part.hasSession) {
                QCOMPARE(describe(part), describe(full));
            } else {
                QVERIFY2(!part.sport && !part.averageWatts && !part.start, qPrintable(describe(part)));
            }
        }
    }

    void namesTheMakersRidersMeet() {
        QCOMPARE(RideSummary::makerName(260), QStringLiteral("Zwift"));
        QCOMPARE(RideSummary::makerName(1), QStringLiteral("Garmin"));
        QCOMPARE(RideSummary::makerName(255), QString()); // "development": no maker to name
        QCOMPARE(RideSummary::makerName(-1), QString());
    }
};

QTEST_GUILESS_MAIN(TestRideSummary)
#include "tst_ridesummary.moc"
