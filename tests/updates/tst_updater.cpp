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

constexpr std::int64_t installedBuild = 5;

} // namespace

// The whole updater against a local HTTPS server whose certificate only this test trusts: a real
// feed, a real download, real unpacking, the real trust check and a real replacement and relaunch.
class TestUpdater : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void installsNewerBuildAndRelaunches();
    void equalBuildDownloadsNothing();
    void refusesBadUpdates_data();
    void refusesBadUpdates();
    void waitsWhileAPassRuns();
    void leavesReadOnlyInstallAlone();
    void noCheckWhileInstalling();
    void startChecksAfterTheFirstDelayAndThenRepeats();

private:
    struct Result {
        Outcome outcome;
        int requests;
    };
    QString appPath() const { return m_opt->filePath(QStringLiteral("VelottaSync.app")); }
    QString markerPath() const { return m_opt->filePath(QStringLiteral("relaunched.txt")); }
    // A signed release bundle zipped under `prefix`, as the server will send it.
    QByteArray releaseZip(const BundleSpec& spec, const SigningKey& key,
                          const QString& prefix = QStringLiteral("VelottaSync.app"));
    QByteArray feed(std::int64_t build, const QString& path = QStringLiteral("/VelottaSync.zip")) const;
    Updater::Settings settings() const;
    Result runCheck(Updater& updater);
    // Nothing left in the temporary folder and nothing beside the installed bundle.
    void verifyNoLeftovers() const;
    void verifyInstalledUnchanged() const;

    SigningKey m_key;
    SigningKey m_otherKey;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QTemporaryDir> m_opt;
    std::unique_ptr<ScriptedServer> m_server;
    QByteArray m_oldTmpdir;
    mutable int m_quits = 0;
};

void TestUpdater::init() {
    QVERIFY(m_key.isValid());
    m_tmp = std::make_unique<QTemporaryDir>();
    m_opt = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid() && m_opt->isValid());
    m_oldTmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
    m_server = std::make_unique<ScriptedServer>(ScriptedServer::Tls::on);
    QVERIFY(m_server->isListening());
    m_quits = 0;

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
    if (m_opt) {
        ::chmod(QFile::encodeName(m_opt->path()).constData(), 0700);
    }
}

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

QByteArray TestUpdater::feed(std::int64_t build, const QString& path) const {
    QUrl url = m_server->url();
    url.setPath(path);
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), QStringLiteral("1.%1").arg(build)},
                                     {QStringLiteral("build"), qint64(build)},
                                     {QStringLiteral("url"), url.toString()}})
        .toJson();
}

Updater::Settings TestUpdater::settings() const {
    Updater::Settings settings;
    QUrl feedUrl = m_server->url();
    feedUrl.setPath(QStringLiteral("/linux/update.json"));
    settings.feed = feedUrl;
    settings.hosts = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};
    settings.anchor = test::anchorFor(m_key);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates({ScriptedServer::certificate()});
    settings.tls = tls;
    settings.appBundle = appPath();
    settings.busyWait = std::chrono::milliseconds(20);
    settings.maxArchiveBytes = 4 * 1024 * 1024;
    settings.quit = [this] { ++m_quits; };
    return settings;
}

TestUpdater::Result TestUpdater::runCheck(Updater& updater) {
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.check();
    if (!finished.wait(30000)) {
        return {Outcome::noRelease, -1};
    }
    return {finished.at(0).at(0).value<Outcome>(), int(m_server->requests().size())};
}

void TestUpdater::verifyNoLeftovers() const {
    QCOMPARE(test::treeOf(m_tmp->path()), QStringList());
    QStringList beside =
        QDir(m_opt->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    beside.removeAll(QStringLiteral("relaunched.txt"));
    QCOMPARE(beside, QStringList{QStringLiteral("VelottaSync.app")});
}

void TestUpdater::verifyInstalledUnchanged() const {
    QCOMPARE(Updates::build(appPath()), std::optional<std::int64_t>(installedBuild));
    QVERIFY(Updates::isTrusted(appPath(), test::anchorFor(m_key)));
}

void TestUpdater::installsNewerBuildAndRelaunches() {
    BundleSpec next;
    next.build = installedBuild + 1;
    next.executable = "#!/bin/sh\nprintf '%s' \"$0\" > '" + QFile::encodeName(markerPath()) + "'\n";
    m_server->enqueue(ScriptedServer::Response::answer(200, feed(next.build)));
    m_server->enqueue(ScriptedServer::Response::answer(200, releaseZip(next, m_key)));
    Updater updater([] { return false; }, settings());
    QCOMPARE(updater.currentBuild(), installedBuild);

    const Result result = runCheck(updater);
    QCOMPARE(result.outcome, Outcome::relaunched);
    QCOMPARE(result.requests, 2);
    QCOMPARE(m_server->requests().at(0).target, QByteArray("/linux/update.json"));
    QCOMPARE(m_server->requests().at(0).header("User-Agent"), QByteArray("Velotta Sync/5"));
    QCOMPARE(m_server->requests().at(1).target, QByteArray("/VelottaSync.zip"));

    // The new build sits at the old path, the old copy is gone, and this copy was asked to quit.
    QCOMPARE(Updates::build(appPath()), std::optional<std::int64_t>(next.build));
    QVERIFY(Updates::isTrusted(appPath(), test::anchorFor(m_key)));
    QCOMPARE(m_quits, 1);
    QVERIFY(!updater.installing());
    verifyNoLeftovers();

    // The relaunch starts the new executable at the application's path (a second later).
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(markerPath()).size() > 0, 15000);
    QFile marker(markerPath());
    QVERIFY(marker.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(marker.readAll()), appPath() + QStringLiteral("/bin/velotta-sync"));
}

void TestUpdater::equalBuildDownloadsNothing() {
    m_server->enqueue(ScriptedServer::Response::answer(200, feed(installedBuild)));
    Updater updater([] { return false; }, settings());
    const Result result = runCheck(updater);
    QCOMPARE(result.outcome, Outcome::notPicked);
    QCOMPARE(result.requests, 1);
    QCOMPARE(m_quits, 0);
    verifyInstalledUnchanged();
    verifyNoLeftovers();
}

void TestUpdater::refusesBadUpdates_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("requests");
    QTest::newRow("feed answers 500") << "feed 500" << int(Outcome::noRelease) << 1;
    QTest::newRow("feed is not a release") << "feed junk" << int(Outcome::noRelease) << 1;
    QTest::newRow("feed redirects to another host") << "feed redirect" << int(Outcome::noRelease) << 1;
    QTest::newRow("release on another host") << "other host" << int(Outcome::notPicked) << 1;
    QTest::newRow("archive answers 404") << "zip 404" << int(Outcome::downloadFailed) << 2;
    QTest::newRow("archive redirects to another host") << "zip redirect" << int(Outcome::downloadFailed) << 2;
    QTest::newRow("archive over the size cap") << "zip flood" << int(Outcome::downloadFailed) << 2;
    QTest::newRow("archive cut short") << "zip cut" << int(Outcome::downloadFailed) << 2;
    QTest::newRow("archive that is not a ZIP") << "zip junk" << int(Outcome::unpackFailed) << 2;
    QTest::newRow("archive with an escaping entry") << "zip escape" << int(Outcome::unpackFailed) << 2;
    QTest::newRow("bundle nested one folder deeper") << "nested" << int(Outcome::noBundleInside) << 2;
    QTest::newRow("bundle signed with another key") << "other key" << int(Outcome::untrusted) << 2;
    QTest::newRow("wrong build number inside") << "wrong build" << int(Outcome::wrongBuild) << 2;
}

void TestUpdater::refusesBadUpdates() {
    QFETCH(QString, scenario);
    QFETCH(int, outcome);
    QFETCH(int, requests);
    BundleSpec next;
    next.build = installedBuild + 1;
    using Response = ScriptedServer::Response;
    QUrl elsewhere = m_server->url();
    elsewhere.setHost(QStringLiteral("localhost"));
    elsewhere.setPath(QStringLiteral("/VelottaSync.zip"));

    if (scenario == u"feed 500") {
        m_server->enqueue(Response::answer(500, feed(next.build)));
    } else if (scenario == u"feed junk") {
        m_server->enqueue(Response::answer(200, "<html>maintenance</html>"));
    } else if (scenario == u"feed redirect") {
        QUrl to = elsewhere;
        to.setPath(QStringLiteral("/linux/update.json"));
        m_server->enqueue(Response::redirect(to));
        m_server->enqueue(Response::answer(200, feed(next.build)));
    } else if (scenario == u"other host") {
        m_server->enqueue(
            Response::answer(200, QJsonDocument(QJsonObject{{QStringLiteral("version"), QStringLiteral("9")},
                                                            {QStringLiteral("build"), 99},
                                                            {QStringLiteral("url"), elsewhere.toString()}})
                                      .toJson()));
    } else {
        m_server->enqueue(
            Response::answer(200, feed(scenario == u"wrong build" ? next.build + 1 : next.build)));
        if (scenario == u"zip 404") {
            m_server->enqueue(Response::answer(404, "missing"));
        } else if (scenario == u"zip redirect") {
            m_server->enqueue(Response::redirect(elsewhere));
            m_server->enqueue(Response::answer(200, releaseZip(next, m_key)));
        } else if (scenario == u"zip flood") {
            m_server->enqueue(Response::oversized(64 * 1024 * 1024, false));
        } else if (scenario == u"zip cut") {
            m_server->enqueue(Response::truncated(200, releaseZip(next, m_key)));
        } else if (scenario == u"zip junk") {
            m_server->enqueue(Response::answer(200, QByteArray(4096, 'z')));
        } else if (scenario == u"zip escape") {
            QTemporaryDir dir;
            const QString zip = dir.filePath(QStringLiteral("bad.zip"));
            QVERIFY(test::writeZip(zip, {{test::RawEntry::Kind::file, "VelottaSync.app/Info.json", "{}", 0},
                                         {test::RawEntry::Kind::file, "../../escaped.txt", "x", 0}}));
            QFile file(zip);
            QVERIFY(file.open(QIODevice::ReadOnly));
            m_server->enqueue(Response::answer(200, file.readAll()));
        } else if (scenario == u"nested") {
            m_server->enqueue(
                Response::answer(200, releaseZip(next, m_key, QStringLiteral("Release/VelottaSync.app"))));
        } else if (scenario == u"other key") {
            m_server->enqueue(Response::answer(200, releaseZip(next, m_otherKey)));
        } else if (scenario == u"wrong build") {
            m_server->enqueue(Response::answer(200, releaseZip(next, m_key)));
        }
    }
    Updater updater([] { return false; }, settings());
    const Result result = runCheck(updater);
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.requests, requests);
    QCOMPARE(m_quits, 0);
    QVERIFY(!updater.installing());
    verifyInstalledUnchanged();
    verifyNoLeftovers();
    QVERIFY(!QFileInfo::exists(QDir(m_tmp->path()).filePath(QStringLiteral("../escaped.txt"))));
}

void TestUpdater::waitsWhileAPassRuns() {
    BundleSpec next;
    next.build = installedBuild + 1;
    m_server->enqueue(ScriptedServer::Response::answer(200, feed(next.build)));
    m_server->enqueue(ScriptedServer::Response::answer(200, releaseZip(next, m_key)));
    // A pass runs for the first three questions; each time, the old bundle must still be in place.
    int asked = 0;
    bool replacedTooEarly = false;
    Updater updater(
        [&] {
            ++asked;
            if (Updates::build(appPath()) != installedBuild) {
                replacedTooEarly = true;
            }
            return asked <= 3;
        },
        settings());
    const Result result = runCheck(updater);
    QCOMPARE(result.outcome, Outcome::relaunched);
    QCOMPARE(asked, 4);
    QVERIFY(!replacedTooEarly);
    QCOMPARE(Updates::build(appPath()), std::optional<std::int64_t>(next.build));
    verifyNoLeftovers();
}

void TestUpdater::leavesReadOnlyInstallAlone() {
    BundleSpec next;
    next.build = installedBuild + 1;
    m_server->enqueue(ScriptedServer::Response::answer(200, feed(next.build)));
    m_server->enqueue(ScriptedServer::Response::answer(200, releaseZip(next, m_key)));
    // A system-wide install: the folder is not the user's to write. As root, ask as another user.
    QCOMPARE(::chmod(QFile::encodeName(m_opt->path()).constData(), 0555), 0);
    Updater updater([] { return false; }, settings());
    const uid_t effective = ::geteuid();
    if (effective == 0) {
        QCOMPARE(::chmod(QFile::encodeName(m_tmp->path()).constData(), 0777), 0);
        QCOMPARE(::seteuid(65534), 0);
    }
    const auto restore = qScopeGuard([effective] {
        if (effective == 0 && ::seteuid(0) != 0) {
            qFatal("cannot take back root");
        }
    });
    const Result result = runCheck(updater);
    QCOMPARE(result.outcome, Outcome::notWritable);
    QCOMPARE(result.requests, 1);
    QCOMPARE(m_quits, 0);
    QCOMPARE(test::treeOf(m_tmp->path()), QStringList());
    verifyInstalledUnchanged();
}

void TestUpdater::noCheckWhileInstalling() {
    BundleSpec next;
    next.build = installedBuild + 1;
    m_server->enqueue(ScriptedServer::Response::answer(200, feed(next.build)));
    m_server->enqueue(ScriptedServer::Response::answer(200, releaseZip(next, m_key)));
    bool busy = true;
    Updater updater([&] { return busy; }, settings());
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.check();
    QTRY_VERIFY_WITH_TIMEOUT(updater.installing() && m_server->requests().size() == 2, 20000);
    // While it waits for the pass, another check asks nothing of the server.
    updater.check();
    busy = false;
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.at(0).at(0).value<Outcome>(), Outcome::relaunched);
    QCOMPARE(m_server->requests().size(), 2);
    QCOMPARE(finished.size(), 1);
}

void TestUpdater::startChecksAfterTheFirstDelayAndThenRepeats() {
    m_server->setFallback(ScriptedServer::Response::answer(200, feed(installedBuild)));
    Updater::Settings quick = settings();
    quick.firstCheck = std::chrono::milliseconds(10);
    quick.interval = std::chrono::milliseconds(200);
    Updater updater([] { return false; }, quick);
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.check(); // nothing happens before start() but what is asked
    QVERIFY(finished.wait(20000));
    updater.start();
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= 3, 20000);
    for (const auto& call : finished) {
        QCOMPARE(call.at(0).value<Outcome>(), Outcome::notPicked);
    }
    QVERIFY(m_server->requests().size() >= 3);
}

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
