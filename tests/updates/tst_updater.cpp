/*
 * Runs the updater end to end against a scripted local HTTPS server and a signed bundle of build 5
 * in a temporary install folder. init() sets up fresh folders, server and bundle; a test then
 * queues responses in the order the updater will ask for them, adjusts a copy of settings() and
 * lets an Updater check or repair. The hooks in those settings record quits, launches and the work
 * folder at a refusal, so tests can compare them with the outcome, the request count and what is
 * left on disk. TMPDIR points into the test's own folder during a test, which makes stray files
 * visible, and cleanup() restores it.
 */
#include "support/scriptedserver.h"
#include "updates/releasefixture.h"
#include "updates/updater.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace velotta;
using velotta::test::BundleSpec;
using velotta::test::ScriptedServer;
using velotta::test::SigningKey;
using Outcome = velotta::Updater::Outcome;

namespace {

// Several literals depend on this value: the release scripts print 1.6 for build 5 + 1, and the
// expected User-Agent ends in 5. Change them together.
constexpr std::int64_t installedBuild = 5;

} // namespace

// The whole updater against a local HTTPS server whose certificate only this test trusts: a real
// feed, a real download, real unpacking, the real trust check and a real replacement and relaunch.
class TestUpdater : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every test function and again for every data row,
    // so no row sees the folders or requests of the one before.
    void init();
    void cleanup();
    void installsNewerBuildAndRelaunches();
    void installsAcrossFileSystems();
    void equalBuildDownloadsNothing();
    void refusesBadUpdates_data();
    void refusesBadUpdates();
    void refusesBundlesWhoseProgramFails_data();
    void refusesBundlesWhoseProgramFails();
    void putsTheOldBundleBackWhenTheNewCopyCannotStart();
    void repairsAReplacementCutShort_data();
    void repairsAReplacementCutShort();
    void repairsALeftoverOfThreeRenames();
    void waitsWhileAPassRuns();
    void leavesReadOnlyInstallAlone();
    void noCheckWhileInstalling();
    void startChecksAfterTheFirstDelayAndThenRepeats();

private:
    // The request count is the server's total since init(), not just that of one check. It is -1
    // when the check did not finish in time.
    struct Result {
        Outcome outcome;
        int requests;
    };
    QString appPath() const { return m_opt->filePath(QStringLiteral("VelottaSync.app")); }
    // The marker lies in the install folder itself, so verifyNoLeftovers() has to leave it out of
    // its listing.
    QString markerPath() const { return m_opt->filePath(QStringLiteral("relaunched.txt")); }
    // A signed release bundle zipped under `prefix`, as the server will send it.
    QByteArray releaseZip(const BundleSpec& spec, const SigningKey& key,
                          const QString& prefix = QStringLiteral("VelottaSync.app"));
    // An empty signature leaves the field out of the JSON altogether, which is how the unsigned
    // scenario is made.
    QByteArray feed(std::int64_t build, const QByteArray& signature = {},
                    const QString& path = QStringLiteral("/VelottaSync.zip")) const;
    // The feed naming the archive with its signature, then the archive.
    void enqueueRelease(std::int64_t build, const QByteArray& zip);
    // Needs the server and bundle from init(). The hooks capture this test object, and each call
    // returns a fresh copy that a test may change before building its updater.
    Updater::Settings settings() const;
    // Waits for the start-up repair of a new updater.
    static bool waitForRepair(Updater& updater);
    Result runCheck(Updater& updater);
    // Nothing left in the temporary folder and nothing beside the installed bundle.
    void verifyNoLeftovers() const;
    void verifyInstalledUnchanged() const;

    // Made once with the test object and shared by all tests. The trust anchor is built from this
    // key alone; m_otherKey signs what must be refused.
    SigningKey m_key;
    SigningKey m_otherKey;
    // m_tmp becomes TMPDIR, where downloads are unpacked; m_opt is the folder the application is
    // installed in.
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QTemporaryDir> m_opt;
    std::unique_ptr<ScriptedServer> m_server;
    // Null when TMPDIR was not set at all, which cleanup() treats differently from a value.
    QByteArray m_oldTmpdir;
    // The recording fields are mutable because settings() is const, yet its hooks write to them.
    mutable int m_quits = 0;
    // What the updater started instead of the new copy (program, then its arguments).
    mutable QList<QStringList> m_launches;
    // The work folder at the moment a step failed, before it is removed.
    mutable QStringList m_refusedTree;
    // Stays -1 when no refused step was reported, so 0 means that a refusal was seen with no file
    // bytes in the work folder.
    mutable qint64 m_refusedBytes = -1;
};

void TestUpdater::init() {
    QVERIFY(m_key.isValid());
    m_tmp = std::make_unique<QTemporaryDir>();
    m_opt = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid() && m_opt->isValid());
    // Read before the override below, or cleanup() would put back the path of a deleted folder.
    m_oldTmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
    m_server = std::make_unique<ScriptedServer>(ScriptedServer::Tls::on);
    QVERIFY(m_server->isListening());
    // The same test object serves all tests, so what the hooks recorded must be cleared by hand.
    m_quits = 0;
    m_launches.clear();
    m_refusedTree.clear();
    m_refusedBytes = -1;

    // Signed with the key the anchor trusts, so the starting state passes isTrusted() and a later
    // failure of that check means the bundle was changed.
    BundleSpec installed;
    installed.build = installedBuild;
    QVERIFY(test::writeBundle(appPath(), installed, &m_key));
}

void TestUpdater::cleanup() {
    if (m_oldTmpdir.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", m_oldTmpdir);
    }
    m_server.reset();
    // leavesReadOnlyInstallAlone() takes away write permission, and without it an ordinary user
    // could not delete the bundle when the QTemporaryDir goes.
    if (m_opt) {
        ::chmod(QFile::encodeName(m_opt->path()).constData(), 0700);
    }
}

// Builds the bundle and archive in a folder of its own and returns the bytes, so nothing stays on
// disk to disturb the leftover checks. The bundle's name on disk is fixed; the prefix changes only
// the paths in the archive. Failure gives an empty array, which callers must check.
QByteArray TestUpdater::releaseZip(const BundleSpec& spec, const SigningKey& key, const QString& prefix) {
    QTemporaryDir build;
    const QString bundle = build.filePath(QStringLiteral("VelottaSync.app"));
    if (!test::writeBundle(bundle, spec, &key)) {
        return {};
    }
    const QString zip = build.filePath(QStringLiteral("release.zip"));
    if (!test::zipFolder(bundle, prefix, zip)) {
        return {};
    }
    QFile file(zip);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray TestUpdater::feed(std::int64_t build, const QByteArray& signature, const QString& path) const {
    // Starts from the server's own URL so that scheme, host and port stay right and only the path
    // changes.
    QUrl url = m_server->url();
    url.setPath(path);
    // Build 6 gives version "1.6", the same text a default bundle program prints for --version.
    // The cast matters where std::int64_t is long: QJsonValue takes a long long, and the plain
    // value would be ambiguous.
    QJsonObject object{{QStringLiteral("version"), QStringLiteral("1.%1").arg(build)},
                       {QStringLiteral("build"), qint64(build)},
                       {QStringLiteral("url"), url.toString()}};
    if (!signature.isEmpty()) {
        object.insert(QStringLiteral("signature"), QString::fromUtf8(signature));
    }
    return QJsonDocument(object).toJson();
}

// The signature covers the exact archive bytes. A QVERIFY that fails in this helper marks the test
// as failed but returns only from here, so the calling test still goes on.
void TestUpdater::enqueueRelease(std::int64_t build, const QByteArray& zip) {
    QVERIFY(!zip.isEmpty());
    const QByteArray signature = m_key.signatureOf(zip);
    QVERIFY(!signature.isEmpty());
    m_server->enqueue(ScriptedServer::Response::answer(200, feed(build, signature)));
    m_server->enqueue(ScriptedServer::Response::answer(200, zip));
}

bool TestUpdater::waitForRepair(Updater& updater) {
    // The spy is attached before the flag is read, so a repair that ends in between is not missed.
    // A repair that is already done returns at once.
    QSignalSpy repaired(&updater, &Updater::repairFinished);
    return updater.repaired() || repaired.wait(20000);
}

Updater::Settings TestUpdater::settings() const {
    Updater::Settings settings;
    QUrl feedUrl = m_server->url();
    feedUrl.setPath(QStringLiteral("/linux/update.json"));
    settings.feed = feedUrl;
    // The server is reached by number. "localhost" is left out on purpose of this list, so the
    // same server under that name counts as a foreign host in the refusal tests.
    settings.hosts = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};
    settings.anchor = test::anchorFor(m_key);
    // The server's certificate is not known to the system, so the TLS connection depends on
    // handing it over here.
    settings.trustedCertificates = QList<QByteArray>{ScriptedServer::certificate().toPem()};
    settings.appBundle = appPath();
    settings.busyWait = std::chrono::milliseconds(20);
    // Small caps keep the refusal tests quick: the 64 MiB response exceeds the 4 MiB for archives,
    // and the 256 MiB of zeros exceeds the 2 MiB for unpacked data.
    settings.maxArchiveBytes = 4 * 1024 * 1024;
    settings.unpackLimits = {200, 2 * 1024 * 1024};
    settings.programCheck = std::chrono::seconds(5);
    // Counts the request instead of ending the process, which would end the test run with it.
    settings.quit = [this] { ++m_quits; };
    // Returning true reports a successful start although nothing runs. A test that wants a failed
    // start returns false, and one that wants a real start clears the hook.
    settings.launch = [this](const QString& program, const QStringList& arguments) {
        m_launches.append(QStringList{program} + arguments);
        return true;
    };
    // Takes its snapshot inside the hook because the work folder is gone by the time the check
    // reports. Returning true lets the updater go on; false stops it at that step.
    settings.afterStep = [this](Updater::Step step, const QString& workDir) {
        if (step == Updater::Step::refused) {
            m_refusedTree = test::treeOf(workDir);
            m_refusedBytes = 0;
            for (const QString& path : m_refusedTree) {
                const QFileInfo info(workDir + u'/' + path);
                m_refusedBytes += info.isFile() ? info.size() : 0;
            }
        }
        return true;
    };
    return settings;
}

// Runs one check to its end, for up to 30 seconds. The spy must exist before check() so that the
// signal cannot be missed. On a timeout the outcome is only a filler, and the -1 makes a
// comparison of the request count fail even where noRelease is expected.
TestUpdater::Result TestUpdater::runCheck(Updater& updater) {
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.check();
    if (!finished.wait(30000)) {
        return {Outcome::noRelease, -1};
    }
    return {finished.at(0).at(0).value<Outcome>(), int(m_server->requests().size())};
}

// Lists hidden entries too, since staged and set-aside bundles can have names with a leading dot,
// such as ".VelottaSync.app.new-2".
void TestUpdater::verifyNoLeftovers() const {
    QCOMPARE(test::treeOf(m_tmp->path()), QStringList());
    QStringList beside =
        QDir(m_opt->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    beside.removeAll(QStringLiteral("relaunched.txt"));
    QCOMPARE(beside, QStringList{QStringLiteral("VelottaSync.app")});
}

// The build number shows that no other release took the place; the trust check shows that the
// files still match their signature.
void TestUpdater::verifyInstalledUnchanged() const {
    QCOMPARE(Updates::build(appPath()), std::optional<std::int64_t>(installedBuild));
    QVERIFY(Updates::isTrusted(appPath(), test::anchorFor(m_key)));
}

// The one test in which the new program really starts; elsewhere the launch hook stands in for it.
void TestUpdater::installsNewerBuildAndRelaunches() {
    BundleSpec next;
    next.build = installedBuild + 1;
    // Answers --version as the real program does; started otherwise, it says how it was started.
    next.executable = "#!/bin/sh\nif [ \"$1\" = --version ]; then echo 'velotta-sync 1.6'; exit 0; fi\n"
                      "printf '%s %s' \"$0\" \"$*\" > '" +
                      QFile::encodeName(markerPath()) + "'\n";
    enqueueRelease(next.build, releaseZip(next, m_key));
    Updater::Settings real = settings();
    // With no hook the updater starts the program itself. The quit hook stays, so this process
    // survives to look at the result.
    real.launch = {};
    Updater updater([] { return false; }, real);
    QCOMPARE(updater.currentBuild(), installedBuild);

    const Result result = runCheck(updater);
    QCOMPARE(result.outcome, Outcome::relaunched);
    QCOMPARE(result.requests, 2);
    QCOMPARE(m_server->requests().at(0).target, QByteArray("/linux/update.json"));
    // The feed request carries the installed build, 5, rather than the offered one.
    QCOMPARE(m_server->requests().at(0).header("User-Agent"), QByteArray("Velotta Sync/5"));
    QCOMPARE(m_server->requests().at(1).target, QByteArray("/VelottaSync.zip"));

    // The new build sits at the old path, the old copy is gone, and this copy was asked to quit.
    QCOMPARE(Updates::build(appPath()), std::optional<std::int64_t>(next.build));
    QVERIFY(Updates::isTrusted(appPath(), test::anchorFor(m_key)));
    QCOMPARE(m_quits, 1);
    QVERIFY(!updater.installing());
    verifyNoLeftovers();

    // The new program at the application's path was started directly, told that it was relaunched.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(markerPath()).size() > 0, 15000);
    // The wait above asks for a size rather than mere existence, because the shell creates the
    // file before printf fills it. The script writes its own path and its arguments, which gives
    // the exact text compared below.
    QFile marker(markerPath());
    QVERIFY(marker.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(marker.readAll()),
             appPath() + QStringLiteral("/bin/velotta-sync --relaunched"));
}

// A temporary folder on another file system: the bundle is copied beside the installed one (modes kept)
// and checked again instead of renamed.
void TestUpdater::installsAcrossFileSystems() {
    // /dev/shm is a memory file system on Linux, normally separate from the one that holds the
    // temporary folders.
    QTemporaryDir shm(QStringLiteral("/dev/shm/tst_updater-XXXXXX"));
    QVERIFY(shm.isValid());
    struct stat tmpInfo {};
    struct stat optInfo {};
    QCOMPARE(::stat(QFile::encodeName(shm.path()).constData(), &tmpInfo), 0);
    QCOMPARE(::stat(QFile::encodeName(m_opt->path()).constData(), &optInfo), 0);
    // A precondition: on one device a plain rename would work and the copying path would go
    // untested.
    QVERIFY2(tmpInfo.st_dev != optInfo.st_dev, "the two folders must sit on different file systems");
    // Replaces the value set in init(). cleanup() still restores the original, since m_oldTmpdir
    // is untouched.
    qputenv("TMPDIR", QFile::encodeName(shm.path()));

    BundleSpec next;
    next.build = installedBuild + 1;
    enqueueRelease(next.build, releaseZip(next, m_key));
    Updater updater([] { return false; }, settings());
    QCOMPARE(runCheck(updater).outcome, Outcome::relaunched);
    QCOMPARE(Updates::build(appPath()), std::optional<std::int64_t>(next.build));
    QVERIFY(Updates::isTrusted(appPath(), test::anchorFor(m_key)));
    QFileInfo program(appPath() + QStringLiteral("/bin/velotta-sync"));
    // A copy that lost the execute bit could still carry the right build number, so the mode is
    // checked separately.
    QVERIFY(program.isExecutable());
    QCOMPARE(m_launches.size(), 1);
    // verifyNoLeftovers() looks only at m_tmp, so the folder used here needs its own check.
    QCOMPARE(test::treeOf(shm.path()), QStringList());
    verifyNoLeftovers();
}

void TestUpdater::equalBuildDownloadsNothing() {
    // The placeholder signature makes the feed complete, so the refusal comes from the equal build
    // number and not from a missing field. No archive is queued, as none may be asked for.
    m_server->enqueue(ScriptedServer::Response::answer(200, feed(installedBuild, "sig")));
    Updater updater([] { return false; }, settings());
    const Result result = runCheck(updater);
    QCOMPARE(result.outcome, Outcome::notPicked);
    QCOMPARE(result.requests, 1);
    QCOMPARE(m_quits, 0);
    verifyInstalledUnchanged();
    verifyNoLeftovers();
}

// The scenario text selects a branch in refusesBadUpdates(), and an unknown text falls through to
// a valid release. One request means the feed alone led to the refusal; two mean the archive was
// asked for as well.
void TestUpdater::refusesBadUpdates_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("unpacks"); // whether the archive may be unpacked before the refusal
    QTest::newRow("feed answers 500") << "feed 500" << int(Outcome::noRelease) << 1 << false;
    QTest::newRow("feed is not a release") << "feed junk" << int(Outcome::noRelease) << 1 << false;
    QTest::newRow("feed redirects to another host")
        << "feed redirect" << int(Outcome::noRelease) << 1 << false;
    QTest::newRow("release on another host") << "other host" << int(Outcome::notPicked) << 1 << false;
    QTest::newRow("feed names no signature") << "unsigned" << int(Outcome::unsignedArchive) << 1 << false;
    QTest::newRow("archive answers 404") << "zip 404" << int(Outcome::downloadFailed) << 2 << false;
    QTest::newRow("archive redirects to another host")
        << "zip redirect" << int(Outcome::downloadFailed) << 2 << false;
    QTest::newRow("archive over the size cap") << "zip flood" << int(Outcome::downloadFailed) << 2 << false;
    QTest::newRow("archive cut short") << "zip cut" << int(Outcome::downloadFailed) << 2 << false;
    QTest::newRow("archive changed after signing")
        << "tampered" << int(Outcome::unsignedArchive) << 2 << false;
    QTest::newRow("archive signed with another key")
        << "archive other key" << int(Outcome::unsignedArchive) << 2 << false;
    QTest::newRow("signature that is not minisign's")
        << "signature junk" << int(Outcome::unsignedArchive) << 2 << false;
    // The archive comes with the signature of an honest release and must fall before unpacking.
    // The signed bomb below passes that check and has to be stopped by the unpacking cap.
    QTest::newRow("zip bomb under the release's signature")
        << "bomb unsigned" << int(Outcome::unsignedArchive) << 2 << false;
    QTest::newRow("signed zip bomb") << "bomb signed" << int(Outcome::unpackFailed) << 2 << true;
    QTest::newRow("archive that is not a ZIP") << "zip junk" << int(Outcome::unpackFailed) << 2 << true;
    QTest::newRow("archive with an escaping entry")
        << "zip escape" << int(Outcome::unpackFailed) << 2 << true;
    QTest::newRow("bundle nested one folder deeper") << "nested" << int(Outcome::noBundleInside) << 2 << true;
    // The archive itself is signed with the right key and only the manifest inside with the other,
    // so this row reaches the bundle's own trust check.
    QTest::newRow("bundle signed with another key") << "other key" << int(Outcome::untrusted) << 2 << true;
    // The feed announces build 7 while the properly signed bundle holds build 6.
    QTest::newRow("wrong build number inside") << "wrong build" << int(Outcome::wrongBuild) << 2 << true;
}

void TestUpdater::refusesBadUpdates() {
    QFETCH(QString, scenario);
    QFETCH(int, outcome);
    QFETCH(int, requests);
    QFETCH(bool, unpacks);
    BundleSpec next;
    next.build = installedBuild + 1;
    using Response = ScriptedServer::Response;
    // The same server and port under a name that is not in settings().hosts, so only the host name
    // can be the reason for a refusal.
    QUrl elsewhere = m_server->url();
    elsewhere.setHost(QStringLiteral("localhost"));
    elsewhere.setPath(QStringLiteral("/VelottaSync.zip"));
    // Returns the archive's bytes and lets its folder vanish, so nothing is left in TMPDIR. The
    // result is empty if writing or opening failed.
    const auto rawZip = [](const QList<test::RawEntry>& entries) {
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("raw.zip"));
        QFile file(zip);
        return test::writeZip(zip, entries) && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    if (scenario == u"feed 500") {
        // The body is a valid feed for a newer build, so the status code alone must cause the
        // refusal.
        m_server->enqueue(Response::answer(500, feed(next.build, "sig")));
    } else if (scenario == u"feed junk") {
        m_server->enqueue(Response::answer(200, "<html>maintenance</html>"));
    } else if (scenario == u"feed redirect") {
        QUrl to = elsewhere;
        to.setPath(QStringLiteral("/linux/update.json"));
        m_server->enqueue(Response::redirect(to));
        // Queued so that a followed redirect would get a good answer and show up as a second
        // request, where the table expects one.
        m_server->enqueue(Response::answer(200, feed(next.build, "sig")));
    } else if (scenario == u"other host") {
        // This feed lacks a signature as well, so the expected notPicked shows that the host is
        // judged before the signature.
        m_server->enqueue(
            Response::answer(200, QJsonDocument(QJsonObject{{QStringLiteral("version"), QStringLiteral("9")},
                                                            {QStringLiteral("build"), 99},
                                                            {QStringLiteral("url"), elsewhere.toString()}})
                                      .toJson()));
    } else if (scenario == u"unsigned") {
        m_server->enqueue(Response::answer(200, feed(next.build)));
    } else {
        const QByteArray release = releaseZip(next, m_key);
        QVERIFY(!release.isEmpty());
        // What the server sends, and what the feed's signature was made for.
        QByteArray served = release;
        // Scenarios that set both arrays model bad content with a valid signature; those that set
        // only the served bytes model content changed after signing.
        QByteArray signedBytes = release;
        const SigningKey* signer = &m_key;
        if (scenario == u"zip junk") {
            served = signedBytes = QByteArray(4096, 'z');
        } else if (scenario == u"zip escape") {
            // From a work folder directly in m_tmp, "../../escaped.txt" ends up beside m_tmp,
            // which is checked at the end. From one level deeper it would land in m_tmp, where
            // verifyNoLeftovers() finds it.
            served = signedBytes = rawZip({{test::RawEntry::Kind::file, "VelottaSync.app/Info.json", "{}", 0},
                                           {test::RawEntry::Kind::file, "../../escaped.txt", "x", 0}});
        } else if (scenario == u"nested") {
            served = signedBytes = releaseZip(next, m_key, QStringLiteral("Release/VelottaSync.app"));
        } else if (scenario == u"other key") {
            served = signedBytes = releaseZip(next, m_otherKey);
        } else if (scenario == u"tampered") {
            // Flips a single bit in the middle and keeps the length, so a size comparison could
            // not notice it.
            served[served.size() / 2] = char(served[served.size() / 2] ^ 0x01);
        } else if (scenario == u"archive other key") {
            signer = &m_otherKey;
        } else if (scenario == u"bomb unsigned" || scenario == u"bomb signed") {
            // 256 MiB of zeros in an archive of a few hundred kilobytes.
            served = rawZip({{test::RawEntry::Kind::file, "VelottaSync.app/Info.json", "{}", 0},
                             {test::RawEntry::Kind::file, "VelottaSync.app/zeros", {}, 256LL * 1024 * 1024}});
            // Below 2 MiB the bomb fits under the 4 MiB download cap, so it is not refused for its
            // size before the check its row is about.
            QVERIFY(!served.isEmpty() && served.size() < 2 * 1024 * 1024);
            if (scenario == u"bomb signed") {
                signedBytes = served;
            }
        }
        QByteArray signature = signer->signatureOf(signedBytes);
        QVERIFY(!signature.isEmpty());
        if (scenario == u"signature junk") {
            signature = "untrusted comment: nothing\nAAAA\n";
        }
        m_server->enqueue(
            Response::answer(200, feed(scenario == u"wrong build" ? next.build + 1 : next.build, signature)));
        if (scenario == u"zip 404") {
            m_server->enqueue(Response::answer(404, "missing"));
        } else if (scenario == u"zip redirect") {
            m_server->enqueue(Response::redirect(elsewhere));
            // As with the feed, a good answer waits behind the redirect, so following it would
            // raise the count to three.
            m_server->enqueue(Response::answer(200, served));
        } else if (scenario == u"zip flood") {
            m_server->enqueue(Response::oversized(64 * 1024 * 1024, false));
        } else if (scenario == u"zip cut") {
            m_server->enqueue(Response::truncated(200, served));
        } else {
            m_server->enqueue(Response::answer(200, served));
        }
    }
    // The callback answers whether a pass is running; false means the updater has no reason to
    // wait.
    Updater updater([] { return false; }, settings());
    const Result result = runCheck(updater);
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.requests, requests);
    QCOMPARE(m_quits, 0);
    QVERIFY(m_launches.isEmpty());
    QVERIFY(!updater.installing());
    verifyInstalledUnchanged();
    verifyNoLeftovers();
    QVERIFY(!QFileInfo::exists(QDir(m_tmp->path()).filePath(QStringLiteral("../escaped.txt"))));
    // Refused before a byte is unpacked, the work folder holds at most the archive; unpacking stops at
    // the caps (2 MiB here), whatever the archive would inflate to.
    if (!unpacks) {
        QVERIFY2(m_refusedTree.isEmpty() || m_refusedTree == QStringList{QStringLiteral("update.zip")} ||
                     m_refusedTree == QStringList{QStringLiteral("download.part")},
                 qPrintable(m_refusedTree.join(u' ')));
    }
    // Allows a full archive, fully used unpacking space and 64 KiB of slack: 4 MiB + 2 MiB + 64
    // KiB = 6,356,992 bytes. It also holds for -1, when no refused step was reported.
    QVERIFY2(m_refusedBytes <= 4 * 1024 * 1024 + 2 * 1024 * 1024 + 64 * 1024,
             qPrintable(QString::number(m_refusedBytes)));
}

// Each bundle is correctly signed and numbered, so only trying its program can reveal the problem.
// The first failing script prints the right version but exits with 3, so the output alone is not
// enough.
void TestUpdater::refusesBundlesWhoseProgramFails_data() {
    QTest::addColumn<QByteArray>("program"); // empty: no program at all
    QTest::newRow("no program") << QByteArray();
    QTest::newRow("program fails") << QByteArray("#!/bin/sh\necho 'velotta-sync 1.6'\nexit 3\n");
    QTest::newRow("program names another version") << QByteArray("#!/bin/sh\necho 'velotta-sync 1.5'\n");
    // Begins with the expected text, so comparing only the start of the output would let it
    // through.
    QTest::newRow("program names another build") << QByteArray("#!/bin/sh\necho 'velotta-sync 1.6 (5)'\n");
    QTest::newRow("program prints nothing") << QByteArray("#!/bin/sh\nexit 0\n");
    // The literal is split because E is a hexadecimal digit and would otherwise become part of the
    // \x7f escape.
    QTest::newRow("program that cannot run") << QByteArray("\x7f"
                                                           "ELF not really");
    QTest::newRow("program crashes") << QByteArray("#!/bin/sh\nkill -SEGV $$\n");
    // exec turns the shell into sleep, so ending the started process leaves no child behind.
    QTest::newRow("program hangs") << QByteArray("#!/bin/sh\nexec sleep 300\n");
}

void TestUpdater::refusesBundlesWhoseProgramFails() {
    QFETCH(QByteArray, program);
    BundleSpec next;
    next.build = installedBuild + 1;
    // An empty executable by itself would make the fixture write its default, working program, so
    // leaving it out has to be asked for explicitly.
    next.withProgram = !program.isEmpty();
    next.executable = program;
    enqueueRelease(next.build, releaseZip(next, m_key));
    Updater::Settings quick = settings();
    // Bounds the wait in the hanging row, whose program would otherwise sleep for 300 seconds.
    quick.programCheck = std::chrono::seconds(2);
    Updater updater([] { return false; }, quick);
    const Result result = runCheck(updater);
    QCOMPARE(result.outcome, Outcome::programFailed);
    QCOMPARE(m_quits, 0);
    QVERIFY(m_launches.isEmpty());
    verifyInstalledUnchanged();
    verifyNoLeftovers();
}

void TestUpdater::putsTheOldBundleBackWhenTheNewCopyCannotStart() {
    BundleSpec next;
    next.build = installedBuild + 1;
    enqueueRelease(next.build, releaseZip(next, m_key));
    Updater::Settings failing = settings();
    // Declared before the updater because the hook writes to it by reference.
    bool newCopyInPlace = false;
    failing.launch = [&](const QString& program, const QStringList& arguments) {
        m_launches.append(QStringList{program} + arguments);
        // Reads the installed build at the moment of launch. It must already be 6, or the test
        // would pass without the old bundle ever having been swapped out.
        newCopyInPlace = Updates::build(appPath()) == next.build;
        return false;
    };
    Updater updater([] { return false; }, failing);
    const Result result = runCheck(updater);
    QCOMPARE(result.outcome, Outcome::replaceFailed);
    QVERIFY(newCopyInPlace);
    const QList<QStringList> expected{
        {appPath() + QStringLiteral("/bin/velotta-sync"), QStringLiteral("--relaunched")}};
    // Compares the whole list, so a second launch attempt would fail the test too.
    QCOMPARE(m_launches, expected);
    QCOMPARE(m_quits, 0);
    verifyInstalledUnchanged();
    verifyNoLeftovers();
}

// The exchange is the turning point: stopped before it, the repair must keep build 5; from it on,
// build 6 stays.
void TestUpdater::repairsAReplacementCutShort_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<qint64>("buildAfter");
    QTest::newRow("after the archive was verified") << int(Updater::Step::verified) << qint64(installedBuild);
    QTest::newRow("after unpacking") << int(Updater::Step::unpacked) << qint64(installedBuild);
    QTest::newRow("after staging") << int(Updater::Step::staged) << qint64(installedBuild);
    QTest::newRow("after trying the program") << int(Updater::Step::tried) << qint64(installedBuild);
    QTest::newRow("after the exchange") << int(Updater::Step::exchanged) << qint64(installedBuild + 1);
    QTest::newRow("after starting the new copy")
        << int(Updater::Step::launched) << qint64(installedBuild + 1);
}

// Stops an update at a chosen step, checks what it left behind, then lets a second updater clean
// up as after a restart.
void TestUpdater::repairsAReplacementCutShort() {
    QFETCH(int, step);
    QFETCH(qint64, buildAfter);
    BundleSpec next;
    next.build = installedBuild + 1;
    enqueueRelease(next.build, releaseZip(next, m_key));
    {
        // The inner block destroys the first updater before the second is made, as the end of its
        // process would.
        Updater::Settings cut = settings();
        // Replaces the recording hook from settings(). It returns false only at the chosen step,
        // so the earlier steps run as usual.
        cut.afterStep = [step](Updater::Step reached, const QString&) { return int(reached) != step; };
        Updater updater([] { return false; }, cut);
        QCOMPARE(runCheck(updater).outcome, Outcome::stopped);
        QCOMPARE(m_quits, 0);
    }
    // What a kill would leave: a work folder, and a second bundle beside the first from staging on.
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    const int beside =
        int(QDir(m_opt->path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size());
    // Relies on the order of the Step enumerators: staged and the steps after it must have the
    // higher values. Two bundles remain even after the exchange, because the old one is still
    // beside the new.
    QCOMPARE(beside, step >= int(Updater::Step::staged) ? 2 : 1);

    // The next start repairs before anything else.
    Updater next_start([] { return false; }, settings());
    // Neither check() nor start() is called, so the repair has to begin on its own once the
    // updater exists.
    QVERIFY(waitForRepair(next_start));
    QCOMPARE(Updates::build(appPath()), std::optional<std::int64_t>(buildAfter));
    QVERIFY(Updates::isTrusted(appPath(), test::anchorFor(m_key)));
    verifyNoLeftovers();
}

void TestUpdater::repairsALeftoverOfThreeRenames() {
    // An older updater moved the bundle aside and was killed before the new one was moved in.
    const QString aside = m_opt->filePath(QStringLiteral(".VelottaSync.app.old-1"));
    const QString staged = m_opt->filePath(QStringLiteral(".VelottaSync.app.new-2"));
    // From here on nothing is at the application's path, so the repair must restore a bundle and
    // not just delete extras.
    QVERIFY(QFile::rename(appPath(), aside));
    BundleSpec half;
    half.build = installedBuild + 1;
    QVERIFY(test::writeBundle(staged, half, &m_key));
    // The staged copy has the higher build, 6, but now lacks a file it was written and signed
    // with, so the complete build 5 must win.
    QVERIFY(QFile::remove(staged + QStringLiteral("/share/velotta-sync/readme.txt"))); // cut while copying
    // A work folder left in TMPDIR, which the same repair has to remove.
    QVERIFY(QDir().mkpath(m_tmp->filePath(QStringLiteral("VelottaSyncUpdate-ABC/VelottaSync.app"))));

    Updater updater([] { return false; }, settings());
    QVERIFY(waitForRepair(updater));
    QCOMPARE(Updates::build(appPath()), std::optional<std::int64_t>(installedBuild));
    verifyInstalledUnchanged();
    verifyNoLeftovers();
}

void TestUpdater::waitsWhileAPassRuns() {
    BundleSpec next;
    next.build = installedBuild + 1;
    enqueueRelease(next.build, releaseZip(next, m_key));
    // A pass runs for the first three questions; each time, the old bundle must still be in place.
    int asked = 0;
    bool replacedTooEarly = false;
    Updater updater(
        [&] {
            ++asked;
            // Checked on every question, including the last, since the bundle may be replaced only
            // after a false answer.
            if (Updates::build(appPath()) != installedBuild) {
                replacedTooEarly = true;
            }
            // Answers true to questions 1 to 3 and false to the fourth, with busyWait set to 20
            // milliseconds.
            return asked <= 3;
        },
        settings());
    const Result result = runCheck(updater);
    QCOMPARE(result.outcome, Outcome::relaunched);
    // Exactly four questions: the updater kept asking while the pass ran and did not ask again
    // after the first false.
    QCOMPARE(asked, 4);
    QVERIFY(!replacedTooEarly);
    QCOMPARE(Updates::build(appPath()), std::optional<std::int64_t>(next.build));
    verifyNoLeftovers();
}

void TestUpdater::leavesReadOnlyInstallAlone() {
    BundleSpec next;
    next.build = installedBuild + 1;
    enqueueRelease(next.build, releaseZip(next, m_key));
    // A system-wide install: the folder is not the user's to write. As root, ask as another user.
    QCOMPARE(::chmod(QFile::encodeName(m_opt->path()).constData(), 0555), 0);
    Updater updater([] { return false; }, settings());
    const uid_t effective = ::geteuid();
    // Root is not bound by the 0555 mode, so the check has to run under another user ID for the
    // folder to be unwritable.
    if (effective == 0) {
        // QTemporaryDir creates its folder for the owner only; without this the other user could
        // not use TMPDIR, and the refusal might have the wrong cause.
        QCOMPARE(::chmod(QFile::encodeName(m_tmp->path()).constData(), 0777), 0);
        QCOMPARE(::seteuid(65534), 0);
    }
    // Takes root back on every way out, also when a QCOMPARE returns early, so cleanup() and the
    // next tests run as before. If that fails the whole run is aborted, as later results would
    // mean nothing.
    const auto restore = qScopeGuard([effective] {
        if (effective == 0 && ::seteuid(0) != 0) {
            qFatal("cannot take back root");
        }
    });
    const Result result = runCheck(updater);
    QCOMPARE(result.outcome, Outcome::notWritable);
    // The feed is read, but no archive is fetched for a folder that cannot be written.
    QCOMPARE(result.requests, 1);
    QCOMPARE(m_quits, 0);
    QCOMPARE(test::treeOf(m_tmp->path()), QStringList());
    verifyInstalledUnchanged();
}

void TestUpdater::noCheckWhileInstalling() {
    BundleSpec next;
    next.build = installedBuild + 1;
    enqueueRelease(next.build, releaseZip(next, m_key));
    // Captured by reference, so the test decides when the pass ends.
    bool busy = true;
    Updater updater([&] { return busy; }, settings());
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.check();
    // Both requests must have arrived before the second check, or it would not fall into the time
    // the updater spends waiting.
    QTRY_VERIFY_WITH_TIMEOUT(updater.installing() && m_server->requests().size() == 2, 20000);
    // While it waits for the pass, another check asks nothing of the server.
    updater.check();
    busy = false;
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.at(0).at(0).value<Outcome>(), Outcome::relaunched);
    QCOMPARE(m_server->requests().size(), 2);
    // The second check reports nothing of its own; only the running installation finishes.
    QCOMPARE(finished.size(), 1);
}

void TestUpdater::startChecksAfterTheFirstDelayAndThenRepeats() {
    // The number of checks depends on timing, so a fallback answers them all instead of a fixed
    // queue.
    m_server->setFallback(ScriptedServer::Response::answer(200, feed(installedBuild, "sig")));
    Updater::Settings quick = settings();
    quick.firstCheck = std::chrono::milliseconds(10);
    quick.interval = std::chrono::milliseconds(200);
    Updater updater([] { return false; }, quick);
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.check(); // nothing happens before start() but what is asked
    QVERIFY(finished.wait(20000));
    updater.start();
    // Three results are the one asked for above, the one after the first delay and at least one
    // repeat after the interval.
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= 3, 20000);
    for (const auto& call : finished) {
        QCOMPARE(call.at(0).value<Outcome>(), Outcome::notPicked);
    }
    // At least three, not exactly: another check may already have sent its request.
    QVERIFY(m_server->requests().size() >= 3);
}

// Runs with a QCoreApplication, which gives the timers and the network an event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
