// The ride summaries against another project's FIT decoder (fit-file-parser, pinned in
// fitdecoder/package-lock.json and installed into the build folder with `npm ci`): on every file the
// reader's table holds that the other decoder reads too, both agree on what the rider is shown.

#include "core/ridesummary.h"
#include "ridefixtures.h"
#include "support/nodepackages.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace velotta;

namespace {

// The other decoder gives sports as words where the summary holds a number. A number without a
// word here is compared as its digits.
QString sportName(int sport) {
    switch (sport) {
    case 1:
        return QStringLiteral("running");
    case 2:
        return QStringLiteral("cycling");
    default:
        return QString::number(sport);
    }
}

} // namespace

class TestRideSummaryCrossCheck : public QObject {
    Q_OBJECT

private slots:
    // Runs once, ahead of the rows: the files go to the decoder in a single process, and each row
    // then looks up its fixture and its answer in the members filled here.
    void initTestCase() {
        const auto packages = test::installNodePackages(QStringLiteral(VELOTTA_FITDECODER_SOURCE),
                                                        QStringLiteral(VELOTTA_FITDECODER_DEST));
        VELOTTA_REQUIRE_NODE_PACKAGES(packages);
        QVERIFY(m_dir.isValid());
        QStringList files;
        int n = 0;
        for (const test::RideFixture& fixture : test::rideFixtures()) {
            if (!fixture.crossCheck) {
                continue;
            }
            // Numbered names keep the fixtures' own names, which can hold commas and spaces, out
            // of the paths.
            const QString path = m_dir.filePath(QStringLiteral("%1.fit").arg(++n));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(fixture.bytes) == fixture.bytes.size());
            files << path;
            // n was already raised for the path above, so this key is the name of the file just
            // written, and the decoder's answers are looked up by the same name.
            m_fixtures.insert(QStringLiteral("%1.fit").arg(n), fixture);
        }
        QByteArray output;
        const int exit = test::runToEnd(
            packages.node, QStringList{QStringLiteral(VELOTTA_FITDECODER_DEST "/decode.mjs")} + files,
            &output, 60'000);
        QVERIFY2(exit == 0, output.constData());
        m_decoded = QJsonDocument::fromJson(output).object();
        // Output that is not a JSON object parses to an empty one and is caught here, as is a file
        // left without an answer.
        QCOMPARE(m_decoded.size(), files.size());
    }

    void agreesWithAnotherDecoder_data() {
        QTest::addColumn<QString>("file");
        // The map sorts its keys as text, so the row for 10.fit comes before the one for 2.fit.
        for (auto it = m_fixtures.cbegin(); it != m_fixtures.cend(); ++it) {
            QTest::newRow(qPrintable(it.value().name)) << it.key();
        }
    }

    void agreesWithAnotherDecoder() {
        QFETCH(QString, file);
        const test::RideFixture fixture = m_fixtures.value(file);
        const RideSummary ours = RideSummary::read(fixture.bytes);
        // Our reading is held against the table first, so two decoders that agree on a wrong value
        // still fail.
        QCOMPARE(test::describe(ours), test::describe(fixture.expected));
        const QJsonObject theirs = m_decoded.value(file).toObject();
        QVERIFY2(!theirs.contains(QLatin1String("error")), qPrintable(theirs.value("error").toString()));
        // The decoder writes makers in lower case, so Zwift is compared as zwift.
        if (ours.manufacturer) {
            QCOMPARE(theirs.value("manufacturer").toString(),
                     RideSummary::makerName(*ours.manufacturer).toLower());
        }
        const QJsonObject session = theirs.value("session").toObject();
        QCOMPARE(!session.isEmpty(), ours.hasSession);
        if (!ours.hasSession) {
            return;
        }
        // A missing or non-numeric value becomes nullopt, so a value absent on one side passes
        // only if it is absent on the other too.
        const auto number = [&session](const char* name) {
            const QJsonValue value = session.value(QLatin1String(name));
            return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
        };
        // An absent sport is an empty string on both sides.
        QCOMPARE(session.value("sport").toString(), ours.sport ? sportName(*ours.sport) : QString());
        QCOMPARE(number("start_time"), ours.start ? std::optional(ours.start->unixSeconds()) : std::nullopt);
        QCOMPARE(number("total_elapsed_time"), ours.elapsedSeconds);
        QCOMPARE(number("total_distance"), ours.distanceMetres);
        // The watts are widened to double because both sides of the comparison must have the same
        // type.
        QCOMPARE(number("avg_power"),
                 ours.averageWatts ? std::optional(double(*ours.averageWatts)) : std::nullopt);
        // In the other fixtures the moving time must equal the decoder's timer time; this one is
        // left out of that comparison.
        if (fixture.name != QLatin1String("moving time, two sessions")) {
            QCOMPARE(number("total_timer_time"), ours.movingSeconds); // no moving time: the timer's stands in
        }
    }

private:
    // The directory and the ride files in it last as long as the test object.
    QTemporaryDir m_dir;
    QMap<QString, test::RideFixture> m_fixtures;
    QJsonObject m_decoded;
};

QTEST_GUILESS_MAIN(TestRideSummaryCrossCheck)
#include "tst_ridesummary_crosscheck.moc"
