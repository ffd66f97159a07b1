/*
 * Tests the separate decisions behind an update, without a server: decoding the feed, picking a
 * release, comparing versions, reading a bundle's build, verifying bundles and archives, and
 * recognising a packaged install. Most tests come in pairs, where a _data function fills a table
 * and the function of the same name runs once per row. Those that need files build them anew in a
 * temporary folder for each run, usually starting from something valid and spoiling one thing.
 * Only the two signing keys are shared between the tests.
 */
#include "updates/bundlemanifest.h"
#include "updates/minisign.h"
#include "updates/regularfile.h"
#include "updates/releasefixture.h"
#include "updates/updates.h"

#include <velotta/config.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velotta;
using velotta::test::BundleSpec;
using velotta::test::SigningKey;

class TestUpdates : public QObject {
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void pick_data();
    void pick();
    void atLeast_data();
    void atLeast();
    void buildOfApp_data();
    void buildOfApp();
    void buildOfSomethingElse();
    void settings();
    void trust_data();
    void trust();
    void trustNeedsTheBuiltInKey();
    void manifestSize_data();
    void manifestSize();
    void archiveSignature_data();
    void archiveSignature();
    void updateFilesThatAreFifosDoNotHang();
    void packageManaged_data();
    void packageManaged();

private:
    // The key the test anchors are made from, so its signatures are the ones expected to verify.
    SigningKey m_key;
    // Also a valid key, but in no anchor here; its signatures are well formed and still have to be
    // refused.
    SigningKey m_otherKey;
};

// The failing rows spoil one thing in an otherwise plausible document. Their build and
// minimumSystem columns are fillers, since decode() compares those only when a release came back.
void TestUpdates::decode_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<qint64>("build");
    QTest::addColumn<QString>("minimumSystem"); // "-" = absent

    const QByteArray full =
        R"({"version":"1.4","build":42,"url":"https://velotta.app/a.zip","minimumSystem":"2.31"})";
    QTest::newRow("complete") << full << true << qint64(42) << "2.31";
    QTest::newRow("signed") << QByteArray(R"({"version":"1.4","build":42,"url":"https://velotta.app/a.zip",)"
                                          R"("signature":"untrusted comment: x\nRW..."})")
                            << true << qint64(42) << "-";
    QTest::newRow("without minimumSystem")
        << QByteArray(R"({"version":"1.4","build":42,"url":"https://velotta.app/a.zip"})") << true
        << qint64(42) << "-";
    // Unknown keys must not make a feed unreadable, so that later additions do not cut off
    // installed copies.
    QTest::newRow("extra keys ignored")
        << QByteArray(R"({"version":"1","build":7,"url":"https://velotta.app/a.zip","notes":[1,2]})") << true
        << qint64(7) << "-";
    QTest::newRow("no url") << QByteArray(R"({"version":"1.4","build":42})") << false << qint64(0) << "-";
    QTest::newRow("build as text")
        << QByteArray(R"({"version":"1.4","build":"42","url":"https://velotta.app/a.zip"})") << false
        << qint64(0) << "-";
    // JSON has a single number type, so a fraction arrives as a number too and has to be refused
    // rather than rounded to 42.
    QTest::newRow("fractional build")
        << QByteArray(R"({"version":"1.4","build":42.5,"url":"https://velotta.app/a.zip"})") << false
        << qint64(0) << "-";
    QTest::newRow("version not text")
        << QByteArray(R"({"version":14,"build":42,"url":"https://velotta.app/a.zip"})") << false << qint64(0)
        << "-";
    // minimumSystem may be missing, but with the wrong type it rejects the whole document.
    // Dropping it quietly would offer the release to systems it was not meant for.
    QTest::newRow("minimumSystem not text")
        << QByteArray(R"({"version":"1","build":42,"url":"https://velotta.app/a.zip","minimumSystem":2})")
        << false << qint64(0) << "-";
    QTest::newRow("signature not text")
        << QByteArray(R"({"version":"1","build":42,"url":"https://velotta.app/a.zip","signature":[1]})")
        << false << qint64(0) << "-";
    // The port is above 65535, so QUrl reports the address as invalid although the value is a
    // proper text.
    QTest::newRow("url that does not parse")
        << QByteArray(R"({"version":"1","build":42,"url":"https://velotta.app:99999999/a.zip"})") << false
        << qint64(0) << "-";
    QTest::newRow("an array") << QByteArray(R"([{"version":"1","build":42,"url":"https://velotta.app/"}])")
                              << false << qint64(0) << "-";
    QTest::newRow("not JSON") << QByteArray("<html>") << false << qint64(0) << "-";
    QTest::newRow("empty") << QByteArray() << false << qint64(0) << "-";
}

void TestUpdates::decode() {
    QFETCH(QByteArray, document);
    QFETCH(bool, decodes);
    QFETCH(qint64, build);
    QFETCH(QString, minimumSystem);
    const auto release = Updates::decode(document);
    QCOMPARE(release.has_value(), decodes);
    if (release) {
        QCOMPARE(release->build, build);
        QCOMPARE(release->minimumSystem.value_or(QStringLiteral("-")), minimumSystem);
        // There is no column for the signature; whether one is expected is read from the row's own
        // document.
        QCOMPARE(release->signature.has_value(), document.contains("\"signature\""));
    }
}

// The rows are judged against the values fixed in pick(): build 10 installed, system 2.36.0 and
// the two allowed hosts.
void TestUpdates::pick_data() {
    QTest::addColumn<qint64>("build");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("minimumSystem");
    QTest::addColumn<bool>("picked");

    QTest::newRow("newer on the first host") << qint64(11) << "https://velotta.app/a.zip"
                                             << "" << true;
    QTest::newRow("newer on the second host") << qint64(11) << "https://www.velotta.app/a.zip"
                                              << "" << true;
    // 10 against 10 is refused: a release has to be strictly newer, or the same build would be
    // installed again and again.
    QTest::newRow("equal build") << qint64(10) << "https://velotta.app/a.zip"
                                 << "" << false;
    QTest::newRow("older build") << qint64(9) << "https://velotta.app/a.zip"
                                 << "" << false;
    QTest::newRow("http") << qint64(11) << "http://velotta.app/a.zip"
                          << "" << false;
    QTest::newRow("other host") << qint64(11) << "https://example.org/a.zip"
                                << "" << false;
    // Hosts have to match in full. Being below an allowed name is not enough.
    QTest::newRow("subdomain of an allowed host") << qint64(11) << "https://cdn.velotta.app/a.zip"
                                                  << "" << false;
    // In DNS the trailing dot names the same host, but the text differs from the allowed one and
    // that decides.
    QTest::newRow("host with a trailing dot") << qint64(11) << "https://velotta.app./a.zip"
                                              << "" << false;
    QTest::newRow("no host") << qint64(11) << "https:/a.zip"
                             << "" << false;
    // The running system is 2.36.0, so an equal minimum counts as met, and 2.37 in the next row is
    // the first to fail.
    QTest::newRow("system new enough") << qint64(11) << "https://velotta.app/a.zip"
                                       << "2.36" << true;
    QTest::newRow("system too old") << qint64(11) << "https://velotta.app/a.zip"
                                    << "2.37" << false;
    // A minimum that cannot be read refuses the release instead of being ignored.
    QTest::newRow("system unreadable") << qint64(11) << "https://velotta.app/a.zip"
                                       << "glibc-9" << false;
}

void TestUpdates::pick() {
    QFETCH(qint64, build);
    QFETCH(QString, url);
    QFETCH(QString, minimumSystem);
    QFETCH(bool, picked);
    Updates::Release release;
    release.version = QStringLiteral("1");
    release.build = build;
    release.url = QUrl(url);
    // An empty column stands for no minimum at all. Setting it as an empty text would be refused,
    // as the "empty" row of atLeast_data() shows.
    if (!minimumSystem.isEmpty()) {
        release.minimumSystem = minimumSystem;
    }
    const Updates::AllowedHosts hosts{QStringLiteral("velotta.app"), QStringLiteral("www.velotta.app")};
    const auto result = Updates::pick(release, 10, {2, 36, 0}, hosts);
    QCOMPARE(result.has_value(), picked);
    if (result) {
        // What is picked must be the release as it was passed in, with no field altered.
        QCOMPARE(*result, release);
    }
}

// Each text is compared with system 14.2.0, and true means that the system meets it.
void TestUpdates::atLeast_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("expected");
    QTest::newRow("14") << "14" << true;
    QTest::newRow("14.2") << "14.2" << true;
    // Missing numbers count as zero, so 14.2 is met by 14.2.0 while 14.2.1 asks for one step more.
    QTest::newRow("14.2.1") << "14.2.1" << false;
    // The first number that differs decides: 13 is below 14, and the nines after it no longer
    // matter.
    QTest::newRow("13.9.9.9") << "13.9.9.9" << true;
    QTest::newRow("15.0") << "15.0" << false;
    QTest::newRow("14.2.0.9") << "14.2.0.9" << true;
    QTest::newRow("2") << "2" << true;
    // A text that is not dotted numbers cannot promise anything: not met.
    QTest::newRow("14.x") << "14.x" << false;
    QTest::newRow("2.x") << "2.x" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("glibc-9") << "glibc-9" << false;
    QTest::newRow("14..2") << "14..2" << false;
    QTest::newRow("leading dot") << ".14" << false;
    QTest::newRow("trailing dot") << "14." << false;
    QTest::newRow("negative piece") << "14.-1" << false;
    QTest::newRow("plus sign") << "+14" << false;
    QTest::newRow("spaces") << " 14.2" << false;
    // The second number does not fit an int. It has to be rejected, since a wrapped value could
    // turn out small enough to be met.
    QTest::newRow("number past int") << "14.99999999999" << false;
    // The digits 1 and 4 in Arabic-Indic script. Unicode treats them as digits, but only the ASCII
    // ones are accepted.
    QTest::newRow("other digits") << "\u0661\u0664" << false;
}

void TestUpdates::atLeast() {
    QFETCH(QString, version);
    QFETCH(bool, expected);
    QCOMPARE(Updates::atLeast({14, 2, 0}, version), expected);
}

void TestUpdates::buildOfApp_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected"); // -1 = absent
    QTest::newRow("42") << "42" << qint64(42);
    // A leading plus sign is accepted for a build, unlike in the versions of atLeast().
    QTest::newRow("+42") << "+42" << qint64(42);
    QTest::newRow("-3") << "-3" << qint64(-3);
    QTest::newRow("1.2") << "1.2" << qint64(-1);
    QTest::newRow("trailing space") << "42 " << qint64(-1);
    QTest::newRow("leading space") << " 42" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("sign alone") << "+" << qint64(-1);
    // 2^63 - 1, the largest value that fits; the row below is one higher and has to come back
    // absent instead of wrapping round.
    QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
    QTest::newRow("past 64 bits") << "9223372036854775808" << qint64(-1);
}

void TestUpdates::buildOfApp() {
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QTemporaryDir dir;
    const QString app = dir.filePath(QStringLiteral("VelottaSync.app"));
    BundleSpec spec;
    // A placeholder for the empty row, so that the fixture has some text to write; the file is
    // replaced below.
    spec.buildText = text.isEmpty() ? QStringLiteral("\x01") : text;
    // Written without a key: reading the build number does not depend on a signature.
    QVERIFY(test::writeBundle(app, spec, nullptr));
    if (text.isEmpty()) {
        // An empty text cannot go through the fixture; write it directly.
        QFile info(app + QStringLiteral("/Info.json"));
        QVERIFY(info.open(QIODevice::WriteOnly | QIODevice::Truncate));
        info.write(R"({"CFBundleVersion":""})");
    }
    const auto build = Updates::build(app);
    // -1 marks an absent build in the table. The second condition keeps a row with the text "-1"
    // usable, where -1 would be the real value.
    if (expected == -1 && text != QStringLiteral("-1")) {
        QVERIFY(!build.has_value());
    } else {
        QCOMPARE(build, std::optional<std::int64_t>(expected));
    }
}

// Each path here lacks a usable build for its own reason, and each has to give an empty result
// instead of a build of 0.
void TestUpdates::buildOfSomethingElse() {
    QTemporaryDir dir;
    QCOMPARE(Updates::build(dir.filePath(QStringLiteral("missing.app"))), std::nullopt);
    QCOMPARE(Updates::build(dir.path()), std::nullopt); // a folder without an information file
    const QString app = dir.filePath(QStringLiteral("A.app"));
    QVERIFY(QDir().mkpath(app));
    QFile info(app + QStringLiteral("/Info.json"));
    QVERIFY(info.open(QIODevice::WriteOnly));
    info.write(R"({"CFBundleVersion":42})"); // a number, not a text
    // Closing writes the buffered text out before build() opens the same file.
    info.close();
    QCOMPARE(Updates::build(app), std::nullopt);
}

void TestUpdates::settings() {
    QCOMPARE(Updates::feed().scheme(), QStringLiteral("https"));
    // Ties the feed to the second of the allowed hosts, so moving one without the other fails
    // here.
    QCOMPARE(Updates::feed().host(), Updates::allowedHosts().second);
    QCOMPARE(Updates::bundleID(), QString::fromUtf8(config::bundleId));
    // Compared as exact text, quotes and spaces included. Both ids go through one arg() call, so a
    // percent sign in the first cannot be taken for the second placeholder.
    QCOMPARE(Updates::requirement(),
             QStringLiteral("anchor apple generic and identifier \"%1\" and certificate "
                            "leaf[subject.OU] = \"%2\"")
                 .arg(Updates::bundleID(), Updates::teamID()));
    const auto system = Updates::runningSystem();
    // The version depends on the machine running the test, so only a lower bound can be checked.
    QVERIFY(system.major >= 2);
    QVERIFY(Updates::atLeast(system, QStringLiteral("2.0")));
}

void TestUpdates::trust_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("good bundle") << "none" << true;
    QTest::newRow("signed with the legacy algorithm") << "legacy" << true;
    QTest::newRow("a link inside the bundle") << "inner link" << true;
    QTest::newRow("a changed byte") << "byte" << false;
    QTest::newRow("an added file") << "add" << false;
    QTest::newRow("an added empty folder") << "add folder" << false;
    QTest::newRow("a file in a nested bundle") << "nested" << false;
    QTest::newRow("a removed file") << "remove" << false;
    QTest::newRow("a renamed file") << "rename" << false;
    QTest::newRow("a changed mode") << "mode" << false;
    QTest::newRow("another key") << "other key" << false;
    QTest::newRow("another bundle id") << "bundle id" << false;
    QTest::newRow("another team id") << "team id" << false;
    QTest::newRow("no signature") << "no signature" << false;
    QTest::newRow("a changed trusted comment") << "comment" << false;
    QTest::newRow("a link out of the bundle") << "link out" << false;
    QTest::newRow("an absolute link") << "absolute link" << false;
    QTest::newRow("a signature over another manifest") << "other manifest" << false;
    QTest::newRow("the bundle is a link") << "bundle link" << false;
}

// Starts from a correctly signed bundle and applies the row's one change. Rows that sign again
// after the change keep the manifest in step with the files, so they test the remaining rules; the
// others have to fail because bundle and manifest differ.
void TestUpdates::trust() {
    QFETCH(QString, change);
    QFETCH(bool, trusted);
    QVERIFY(m_key.isValid());
    QVERIFY(m_otherKey.isValid());
    QTemporaryDir dir;
    QString app = dir.filePath(QStringLiteral("VelottaSync.app"));
    const BundleSpec spec;
    QVERIFY(test::writeBundle(app, spec, &m_key));
    const QString executable = app + QStringLiteral("/bin/velotta-sync");
    const QString signature = app + u'/' + QLatin1String(Updates::signatureFile);
    // Signs the bundle as it stands now, with ids and key of the caller's choice.
    const auto resign = [&](const QString& bundleID, const QString& teamID, const SigningKey& key) {
        return test::signBundle(app, bundleID, teamID, key);
    };

    if (change == u"legacy") {
        // minisign signs prehashed by default; -l makes the older pure Ed25519 form.
        QVERIFY(test::signBundle(app, spec.bundleID, spec.teamID, m_key, true));
    } else if (change == u"inner link") {
        // A relative link to a file in the same folder. It stays within the bundle and is signed
        // along with it, so it has to be accepted.
        QVERIFY(QFile::link(QStringLiteral("velotta-sync"), app + QStringLiteral("/bin/velotta")));
        QVERIFY(resign(spec.bundleID, spec.teamID, m_key));
    } else if (change == u"byte") {
        // ReadWrite keeps the existing content, so only the byte at offset 3 is replaced. The file
        // is closed, and the change written, when the block ends.
        QFile file(executable);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(3);
        file.write("X");
    } else if (change == u"add") {
        QFile file(app + QStringLiteral("/bin/extra"));
        // Opening for writing is enough: it creates an empty file that the manifest does not list.
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (change == u"add folder") {
        QVERIFY(QDir().mkpath(app + QStringLiteral("/share/empty")));
    } else if (change == u"nested") {
        // The folders are made and signed first, so the file added afterwards is the only
        // difference, two levels down in the inner bundle.
        QVERIFY(QDir().mkpath(app + QStringLiteral("/share/Helper.app/bin")));
        QVERIFY(resign(spec.bundleID, spec.teamID, m_key));
        QFile file(app + QStringLiteral("/share/Helper.app/bin/helper"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (change == u"remove") {
        QVERIFY(QFile::remove(app + QStringLiteral("/share/velotta-sync/readme.txt")));
    } else if (change == u"rename") {
        // The content stays the same, which leaves only the path to give the change away.
        QVERIFY(QFile::rename(app + QStringLiteral("/share/velotta-sync/readme.txt"),
                              app + QStringLiteral("/share/velotta-sync/readme.md")));
    } else if (change == u"mode") {
        // Sets the set-user-ID bit and touches no content. Comparing hashes alone would miss it.
        QCOMPARE(::chmod(QFile::encodeName(executable).constData(), 04755), 0);
    } else if (change == u"other key") {
        QVERIFY(resign(spec.bundleID, spec.teamID, m_otherKey));
    } else if (change == u"bundle id") {
        // A genuine signature by the right key, but the anchor asks for the id of the spec. The
        // key alone must not be enough.
        QVERIFY(resign(QStringLiteral("app.velotta.other"), spec.teamID, m_key));
    } else if (change == u"team id") {
        QVERIFY(resign(spec.bundleID, QStringLiteral("OTHERTEAM1"), m_key));
    } else if (change == u"no signature") {
        QVERIFY(QFile::remove(signature));
    } else if (change == u"comment") {
        QFile file(signature);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        // minisign covers the trusted comment with a second signature, so one added letter has to
        // break it although the files are untouched.
        text.replace("trusted comment: ", "trusted comment: x");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    } else if (change == u"link out" || change == u"absolute link") {
        // The target exists and the bundle is signed with the link in it, so neither a dangling
        // link nor a stale manifest can be the reason for the refusal.
        const QString outside = dir.filePath(QStringLiteral("outside.txt"));
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Seen from bin/, ../../outside.txt goes up through the bundle to dir, the same file that
        // the absolute form names.
        QVERIFY(QFile::link(change == u"link out" ? QStringLiteral("../../outside.txt") : outside,
                            app + QStringLiteral("/bin/data")));
        QVERIFY(resign(spec.bundleID, spec.teamID, m_key));
    } else if (change == u"other manifest") {
        // A genuine signature, but over the manifest of another build.
        QTemporaryDir otherDir;
        const QString other = otherDir.filePath(QStringLiteral("VelottaSync.app"));
        BundleSpec otherSpec;
        otherSpec.build = 3;
        QVERIFY(test::writeBundle(other, otherSpec, &m_key));
        // QFile::copy() does not overwrite, so the bundle's own signature has to be gone before
        // the other one is put in its place.
        QVERIFY(QFile::remove(signature));
        QVERIFY(QFile::copy(other + u'/' + QLatin1String(Updates::signatureFile), signature));
    } else if (change == u"bundle link") {
        // The bundle behind the link is still good; only the path handed over is a link.
        const QString link = dir.filePath(QStringLiteral("Linked.app"));
        QVERIFY(QFile::link(app, link));
        app = link;
    }
    QCOMPARE(Updates::isTrusted(app, test::anchorFor(m_key, spec)), trusted);
}

void TestUpdates::trustNeedsTheBuiltInKey() {
    // The app's own check trusts only the key of the build settings, never a test key.
    QTemporaryDir dir;
    const QString app = dir.filePath(QStringLiteral("VelottaSync.app"));
    BundleSpec spec;
    // With the app's own ids in the bundle, the key is the only thing left that can differ from
    // the built-in anchor.
    spec.bundleID = Updates::bundleID();
    spec.teamID = Updates::teamID();
    QVERIFY(test::writeBundle(app, spec, &m_key));
    // Shows first that the bundle is sound under the test's anchor, so the refusal on the next
    // line can only come from the built-in one.
    QVERIFY(Updates::isTrusted(app, test::anchorFor(m_key, spec)));
    QVERIFY(!Updates::isTrusted(app));
}

// A double holds each whole number exactly up to 2^53, which makes this the highest size accepted.
void TestUpdates::manifestSize_data() {
    QTest::addColumn<QByteArray>("size");
    QTest::addColumn<bool>("reads");
    QTest::newRow("zero") << QByteArray("0") << true;
    QTest::newRow("2^53") << QByteArray("9007199254740992") << true;
    // 2^53 + 2 and not + 1, because a double would round the latter down to 2^53 and the row would
    // test the wrong number.
    QTest::newRow("past 2^53") << QByteArray("9007199254740994") << false;
    // Too large for 64 bits, so the range has to be checked before the value is converted to an
    // integer.
    QTest::newRow("past 2^63") << QByteArray("1e300") << false;
    QTest::newRow("fraction") << QByteArray("1.5") << false;
    QTest::newRow("negative") << QByteArray("-1") << false;
    QTest::newRow("text") << QByteArray("\"12\"") << false;
}

// A size must read back as written, or a signed manifest would not match its own bundle.
void TestUpdates::manifestSize() {
    QFETCH(QByteArray, size);
    QFETCH(bool, reads);
    // The size is put in as raw text, so that forms such as 1e300 or a quoted "12" reach the
    // parser unchanged.
    const QByteArray json = R"({"bundleID":"a","teamID":"b","entries":[{"path":"f","kind":"file","size":)" +
                            size + R"(,"sha256":"00","mode":"0644"}]})";
    const auto manifest = BundleManifest::parse(json);
    QCOMPARE(manifest.has_value(), reads);
    if (manifest) {
        // Writes the manifest out and reads it again; for 2^53 this would fail if toJson() printed
        // the number with fewer digits.
        const auto again = BundleManifest::parse(manifest->toJson());
        QVERIFY(again);
        QCOMPARE(again->entries, manifest->entries);
    }
}

void TestUpdates::archiveSignature_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("verifies");
    QTest::newRow("prehashed signature") << "prehashed" << true;
    QTest::newRow("legacy signature") << "legacy" << true;
    QTest::newRow("one byte changed") << "changed" << false;
    QTest::newRow("one byte added") << "added" << false;
    QTest::newRow("another key") << "other key" << false;
    QTest::newRow("larger than allowed") << "too large" << false;
    QTest::newRow("archive is a link") << "link" << false;
    QTest::newRow("no archive") << "missing" << false;
}

void TestUpdates::archiveSignature() {
    QFETCH(QString, scenario);
    QFETCH(bool, verifies);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("update.zip"));
    QByteArray bytes(300 * 1024, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Bytes from 0 to 250 that start 0, 138, 25 and repeat after 251 steps, so neighbouring
        // blocks of the file differ. The index is a qsizetype because the product reaches about
        // 2.4 billion, past a 32-bit int.
        bytes[i] = char((i * 7919) % 251);
    }
    // Made over the original bytes before the row's change is applied to the stored copy.
    const QByteArray signature =
        (scenario == u"other key" ? m_otherKey : m_key).signatureOf(bytes, scenario == u"legacy");
    QVERIFY(!signature.isEmpty());
    QByteArray stored = bytes;
    if (scenario == u"changed") {
        stored[1000] = char(stored[1000] ^ 0x20);
    } else if (scenario == u"added") {
        stored.append('\n');
    }
    QString path = archive;
    if (scenario != u"missing") {
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(stored), stored.size());
    }
    if (scenario == u"link") {
        // The link leads to the intact archive, so a refusal can only be about the link itself.
        path = dir.filePath(QStringLiteral("link.zip"));
        QVERIFY(QFile::link(archive, path));
    }
    // The limit is inclusive: 307200 bytes pass with a limit of 307200 and fail with 307199.
    const qint64 max = scenario == u"too large" ? bytes.size() - 1 : bytes.size();
    QCOMPARE(Minisign::verifyFile(m_key.publicKey(), path, signature, max).has_value(), verifies);
}

// A FIFO where an update file should be answers "unreadable" at once instead of waiting for a writer.
void TestUpdates::updateFilesThatAreFifosDoNotHang() {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray signature = m_key.signatureOf("x");

    // Runs on another thread, because a call that waited for a writer would otherwise hang the
    // whole test. The three ways of opening an update file are tried in turn, and each has to
    // fail.
    QFuture<bool> reading = QtConcurrent::run([&] {
        return RegularFile::openForReading(fifo) < 0 && !RegularFile::read(fifo, 100) &&
               !Minisign::verifyFile(m_key.publicKey(), fifo, signature, 100);
    });
    QDeadlineTimer deadline(20000);
    while (!reading.isFinished() && !deadline.hasExpired()) {
        QTest::qWait(20);
    }
    // The reader uses local variables by reference, so the function must not return while it runs.
    // The non-blocking open for writing lets a waiting reader go on, and simply fails when nobody
    // is waiting.
    if (!reading.isFinished()) {
        // Free the reader (a writer that comes and goes), then fail.
        while (!reading.isFinished()) {
            ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
            QTest::qWait(20);
        }
        QFAIL("opening a FIFO waited for a writer");
    }
    QVERIFY(reading.result());
}

void TestUpdates::packageManaged_data() {
    QTest::addColumn<QString>("marker"); // what stands beside bin/ as "package-managed"
    QTest::addColumn<bool>("expected");
    QTest::newRow("installed by a package") << "file" << true;
    QTest::newRow("a user install") << "" << false;
    QTest::newRow("a folder by that name") << "folder" << false;
    QTest::newRow("inside bin/, not beside it") << "in bin" << false;
}

// A copy the system's packages installed is recognised from its own program folder, whatever the
// folder is called; only the package's marker turns the updater off.
void TestUpdates::packageManaged() {
    QFETCH(QString, marker);
    QFETCH(bool, expected);
    QTemporaryDir dir;
    // The tests hand over the bin folder of the program; its parent is where the marker counts.
    const QString bin = dir.filePath(QStringLiteral("velotta-sync/bin"));
    QVERIFY(QDir().mkpath(bin));
    const QString beside = dir.filePath(QStringLiteral("velotta-sync/package-managed"));
    // "file" puts the marker beside bin/ and "in bin" puts the same file one level too deep. An
    // empty value creates nothing, as in a user's own install.
    if (marker == u"file" || marker == u"in bin") {
        QFile file(marker == u"file" ? beside : bin + QStringLiteral("/package-managed"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (marker == u"folder") {
        // A folder has the right name and place but is not a file, so it must not switch the
        // updater off.
        QVERIFY(QDir().mkpath(beside));
    }
    QCOMPARE(Updates::packageManaged(bin), expected);
    // An unknown program folder counts as not managed by a package.
    QVERIFY(!Updates::packageManaged(QString()));
}

// Needs no window system. The .moc include below belongs to the class above, whose Q_OBJECT sits
// in a .cpp file.
QTEST_GUILESS_MAIN(TestUpdates)
#include "tst_updates.moc"
