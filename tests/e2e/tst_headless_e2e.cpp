// velotta-sync --headless, --once and --sign-out as a rider's machine runs them: the real program
// against the real stand-in of the backend, with a real keyring, a throwaway home and XDG folders,
// and ride files whose times are set like Zwift's.

#include "core/instant.h"
#include "core/ledger.h"
#include "headless/terminalqrcode.h"
#include "platform/keychainstore.h"
#include "support/apprig/apprig.h"
#include "support/ridefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <signal.h>

using velotta::Instant;
using velotta::KeychainStore;
using velotta::SessionStore;
using velotta::test::AppProcess;
using velotta::test::AppRig;
using velotta::test::RideFolder;

namespace {

const QString rider = AppRig::rider();

// The file names of the shared libraries a running process has mapped.
QStringList mappedLibraries(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/%1/maps)").arg(pid)};
    QStringList names;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (line.contains('/') && path.contains(QStringLiteral(".so")))
            names.append(QFileInfo(path).fileName());
    }
    names.removeDuplicates();
    return names;
}

// Whether a library of that name (its file name up to the version) is mapped.
bool hasMapped(const QStringList& libraries, const QString& name) {
    return std::any_of(libraries.begin(), libraries.end(),
                       [&](const QString& library) { return library.startsWith(name); });
}

// A finished ride: Zwift stopped writing it ten minutes ago.
Instant finishedRideTime() {
    return Instant::now() + -600.0;
}

} // namespace

class HeadlessEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void firstRunPairsAndSendsEachRideOnce();
    void restartSendsNothingAgain();
    void rewriteWithNewSizeIsSentAgain();
    void missingFolderEndsWithThree();
    void oneOffJobsUseTheFolderFoundInAWinePrefix();
    void unreachableServerEndsWithSeven();
    void signOutKeepsTheLedger();
    void withoutATerminalItDoesNotPair();
    void signingInAgainSendsNothingAgain();
    void stopDuringUploadLeavesTheRideInHandWaiting();
    void stoppedOnceStillEndsWithItsCounts();
    void givenUpRideIsShownAndSentAgainOnRequest();
    void withoutTheNetworkLibraryARideWaitsForTheNextRun();

private:
    std::unique_ptr<AppProcess> app(QStringList arguments) { return m_rig.app(std::move(arguments)); }
    // Runs to the end: the exit status, and the output in `out`.
    int run(QStringList arguments, QString* out = nullptr) { return m_rig.run(std::move(arguments), out); }
    QJsonArray rides() { return m_rig.rides(); }
    QByteArray http(const QByteArray& method, const QString& path, const QByteArray& form = {},
                    int* status = nullptr) {
        return m_rig.http(method, path, form, status);
    }
    QString ledgerPath() const { return m_rig.ledgerPath(); }
    QByteArray ledgerBytes() const { return m_rig.ledgerBytes(); }
    // Starts --headless, signs in through the stand-in as the phone would, and waits for the first pass.
    std::unique_ptr<AppProcess> signInByPairing(const QStringList& arguments, QString* passLine);
    void keepOutput(AppProcess& process) { m_rig.keepOutput(process); }
    // The stand-in holds the next upload until its faults are cleared.
    void holdNextUpload() {
        int status = 0;
        http("POST", QStringLiteral("/_dev/faults"), "hang_next=1&endpoint=fit-upload", &status);
        QCOMPARE(status, 200);
    }
    // The held upload has arrived.
    bool uploadHeld() {
        const QJsonObject faults =
            QJsonDocument::fromJson(http("GET", QStringLiteral("/_dev/faults"))).object();
        return faults[QStringLiteral("hang_next")].toInt(-1) == 0;
    }

    AppRig m_rig;
    std::unique_ptr<RideFolder> m_rides;
};

void HeadlessEndToEnd::initTestCase() {
    // Also makes sure nothing another run left in the keyring signs this one in.
    VELOTTA_START_APP_RIG(m_rig);

    m_rides = std::make_unique<RideFolder>();
    m_rides->write(QStringLiteral("2024-05-01-18-30-00.fit"), 40000, finishedRideTime());
    m_rides->write(QStringLiteral("2024-05-03-07-15-00.fit"), 52000, finishedRideTime());
}

void HeadlessEndToEnd::cleanupTestCase() {
    QCOMPARE(m_rig.stop(), std::optional(0));
}

std::unique_ptr<AppProcess> HeadlessEndToEnd::signInByPairing(const QStringList& arguments,
                                                              QString* passLine) {
    auto first = app(arguments);
    if (!first) {
        return nullptr;
    }
    const auto link = first->waitForLine(QStringLiteral("^Pairing link: (\\S+)$"));
    const auto code = m_rig.waitForPairingCode(*first);
    if (!link || !code) {
        qWarning("no pairing shown:\n%s\n%s", qPrintable(first->output()), qPrintable(first->errors()));
        return nullptr;
    }
    // The stand-in's link leads to its page for this pairing, where a phone would approve it.
    if (!link->captured(1).startsWith(m_rig.origin()) || !link->captured(1).endsWith(*code)) {
        qWarning("unexpected pairing link %s", qPrintable(link->captured(1)));
        return nullptr;
    }
    // Above the link stands its QR code, drawn for a pipe (no colours).
    const QString drawing = velotta::TerminalQrCode::lines(link->captured(1)).join(u'\n');
    if (drawing.isEmpty() || !first->output().contains(u'\n' + drawing + u'\n')) {
        qWarning("no QR code of the link:\n%s", qPrintable(first->output()));
        return nullptr;
    }
    if (!m_rig.approve(*code)) {
        return nullptr;
    }
    if (!first->waitForLine(QStringLiteral("^Signed in as %1$").arg(QRegularExpression::escape(rider)))) {
        qWarning("not signed in:\n%s", qPrintable(first->output()));
        return nullptr;
    }
    // The sign-in itself starts the first pass; no folder event or timer is needed.
    const auto pass = m_rig.waitForPass(*first);
    if (!pass) {
        return nullptr;
    }
    *passLine = *pass;
    return first;
}

void HeadlessEndToEnd::firstRunPairsAndSendsEachRideOnce() {
    QString pass;
    auto first = signInByPairing({QStringLiteral("--headless"), QStringLiteral("--sign-in"),
                                  QStringLiteral("--folder"), m_rides->path()},
                                 &pass);
    QVERIFY(first);
    QCOMPARE(pass, QStringLiteral("Pass finished: sent 2 skipped 0 failed 0 waiting 0"));
    // The status line told the rider before the pass was announced.
    QVERIFY(first->output().contains(QStringLiteral("\n2 Zwift rides in Velotta\n")));

    const QJsonArray received = rides();
    QCOMPARE(received.size(), 2);
    QList<int> sizes;
    for (const QJsonValue& ride : received) {
        sizes.append(ride[QStringLiteral("size")].toInt());
        QCOMPARE(ride[QStringLiteral("rider")].toString(), rider);
    }
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, (QList<int>{40000, 52000}));
    // What it sent it sent through the network library, loaded by the first request.
    const QStringList libraries = mappedLibraries(first->pid());
    QVERIFY2(hasMapped(libraries, QStringLiteral("libvelotta-sync-network.so")),
             qPrintable(libraries.join(u' ')));
    QVERIFY2(hasMapped(libraries, QStringLiteral("libQt6Network.so")), qPrintable(libraries.join(u' ')));

    // The ledger records both, by name and size.
    const QJsonObject entries =
        QJsonDocument::fromJson(ledgerBytes()).object()[QStringLiteral("entries")].toObject();
    QCOMPARE(entries.size(), 2);
    QVERIFY(
        entries[QStringLiteral("2024-05-01-18-30-00.fit|40000")].toObject().contains(QStringLiteral("sent")));
    QVERIFY(
        entries[QStringLiteral("2024-05-03-07-15-00.fit|52000")].toObject().contains(QStringLiteral("sent")));

    // A second launch brings the first forward and ends; a script's one-off pass refuses to run
    // beside it rather than share the ledger.
    QString secondOut;
    QCOMPARE(run({}, &secondOut), 0);
    QVERIFY(first->waitForLine(QStringLiteral("^Velotta Sync is already running here, without windows\\.$")));
    QCOMPARE(run({QStringLiteral("--once")}), 4);

    // SIGTERM ends it in good order.
    QCOMPARE(first->stop(SIGTERM), std::optional(0));
    keepOutput(*first);

    // The session is in the keyring under the backend that issued it (never under the real backend's
    // item, whose host would then be sent the stand-in's token), and none of its secrets was printed.
    QCOMPARE(KeychainStore().lookup().state, SessionStore::Lookup::State::empty);
    const auto stored = KeychainStore(QUrl(m_rig.origin())).lookup();
    QCOMPARE(stored.state, SessionStore::Lookup::State::found);
    QCOMPARE(stored.session->email, std::optional(rider));
    QVERIFY(!stored.session->accessToken.isEmpty());
    QVERIFY(!m_rig.allOutput().contains(stored.session->accessToken));
    QVERIFY(!m_rig.allOutput().contains(stored.session->refreshToken));
}

void HeadlessEndToEnd::restartSendsNothingAgain() {
    auto again = app({QStringLiteral("--headless")});
    QVERIFY(again);
    // Signed in from the keyring and watching the stored folder: the start-up pass finds nothing due.
    const auto pass = again->waitForLine(QStringLiteral("^Pass finished: .*$"));
    QVERIFY2(pass, qPrintable(again->output() + again->errors()));
    QCOMPARE(pass->captured(0), QStringLiteral("Pass finished: sent 0 skipped 0 failed 0 waiting 0"));
    QVERIFY(!again->output().contains(QStringLiteral("Pairing")));
    QVERIFY(again->output().contains(QStringLiteral("Zwift folder: %1\n").arg(m_rides->path())));
    // With nothing to send it has asked nothing of the network, so none of the network code (nor
    // TLS, Kerberos or the proxy library) is in its memory.
    const QStringList libraries = mappedLibraries(again->pid());
    QVERIFY2(!hasMapped(libraries, QStringLiteral("libvelotta-sync-network.so")),
             qPrintable(libraries.join(u' ')));
    QVERIFY2(!hasMapped(libraries, QStringLiteral("libQt6Network.so")), qPrintable(libraries.join(u' ')));
    QCOMPARE(again->stop(SIGINT), std::optional(0));
    keepOutput(*again);
    QCOMPARE(rides().size(), 2);
}

void HeadlessEndToEnd::rewriteWithNewSizeIsSentAgain() {
    m_rides->write(QStringLiteral("2024-05-01-18-30-00.fit"), 41000, finishedRideTime());
    QString out;
    QCOMPARE(run({QStringLiteral("--once")}, &out), 0);
    // One line per ride (its name, its date read from the name in local time, what happened), then
    // the counts that scripts read.
    QVERIFY2(QRegularExpression(QStringLiteral("^2024-05-01-18-30-00\\.fit \\(Wed 1 May 2024, 18:30[^)]*\\): "
                                               "sent\nsent 1 skipped 0 failed 0 waiting 0\n$"))
                 .match(out)
                 .hasMatch(),
             qPrintable(out));
    QCOMPARE(rides().size(), 3);

    QCOMPARE(run({QStringLiteral("--once")}, &out), 0);
    QCOMPARE(out, QStringLiteral("sent 0 skipped 0 failed 0 waiting 0\n"));
    QCOMPARE(rides().size(), 3);
}

void HeadlessEndToEnd::missingFolderEndsWithThree() {
    const QString moved = m_rides->path() + QStringLiteral(".away");
    QVERIFY(QDir().rename(m_rides->path(), moved));
    QString out;
    const int status = run({QStringLiteral("--once")}, &out);
    QVERIFY(QDir().rename(moved, m_rides->path()));
    QCOMPARE(status, 3);
    QCOMPARE(out, QStringLiteral("sent 0 skipped 0 failed 0 waiting 0\n"));
}

// A rider who never chose a folder and rides under Wine: --status (like --once and --retry) names
// the folder the app itself would find, not an empty ~/Documents/Zwift/Activities.
void HeadlessEndToEnd::oneOffJobsUseTheFolderFoundInAWinePrefix() {
    QTemporaryDir home;
    // The home folder comes from the user database, not HOME: the prefix is named by WINEPREFIX.
    const QString prefix = home.filePath(QStringLiteral("games/zwift"));
    const QString activities = prefix + QStringLiteral("/drive_c/users/rider/Documents/Zwift/Activities");
    QVERIFY(QDir().mkpath(activities));
    QFile ride(activities + QStringLiteral("/2024-05-02-07-00-00.fit"));
    QVERIFY(ride.open(QIODevice::WriteOnly));
    ride.write(RideFolder::fitBytes(30000));
    ride.close();
    QProcessEnvironment environment = m_rig.environment();
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        environment.remove(QLatin1String(name));
    }
    environment.insert(QStringLiteral("WINEPREFIX"), prefix);
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    auto status = m_rig.app({QStringLiteral("--status")}, environment);
    QVERIFY(status);
    QCOMPARE(status->finish(), std::optional(0));
    QVERIFY2(status->output().contains(QStringLiteral("Zwift folder: %1\n").arg(activities)),
             qPrintable(status->output() + status->errors()));
}

void HeadlessEndToEnd::unreachableServerEndsWithSeven() {
    // An overloaded server: the ride waits, the pass says so and does not end as a success.
    const QString name = QStringLiteral("2024-05-03-07-00-00.fit");
    m_rides->write(name, 52000, finishedRideTime());
    int status = 0;
    http("POST", QStringLiteral("/_dev/faults"), "fail_next=1&fail_status=503&endpoint=fit-upload", &status);
    QCOMPARE(status, 200);
    auto process = app({QStringLiteral("--once")});
    QVERIFY(process);
    const auto code = process->finish();
    keepOutput(*process);
    QVERIFY(QFile::remove(m_rides->path() + QLatin1Char('/') + name));
    http("DELETE", QStringLiteral("/_dev/faults"), {}, &status);
    QCOMPARE(code, std::optional(7));
    // Named as an unreachable server, or (where 503 is charged to the ride) as a failed ride.
    QVERIFY2(process->errors().contains(QStringLiteral("velotta-sync: Velotta cannot be reached")) ||
                 process->errors().contains(QStringLiteral("velotta-sync: 1 ride failed")),
             qPrintable(process->errors()));
    // The ride's own line says it was not sent, and why.
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^2024-05-03-07-00-00\\.fit \\([^)]+\\): (waiting|failed[^:]*): \\S"),
                 QRegularExpression::MultilineOption)
                 .match(process->output())
                 .hasMatch(),
             qPrintable(process->output()));
    QCOMPARE(rides().size(), 3);
}

void HeadlessEndToEnd::signOutKeepsTheLedger() {
    const QByteArray ledger = ledgerBytes();
    QVERIFY(!ledger.isEmpty());

    QString out;
    QCOMPARE(run({QStringLiteral("--sign-out")}, &out), 0);
    QCOMPARE(KeychainStore(QUrl(m_rig.origin())).lookup().state, SessionStore::Lookup::State::empty);
    QCOMPARE(ledgerBytes(), ledger);

    // Signed out, a pass cannot run: status 2, nothing sent, the ledger as it was.
    QCOMPARE(run({QStringLiteral("--once")}, &out), 2);
    QCOMPARE(ledgerBytes(), ledger);
    QCOMPARE(rides().size(), 3);
}

void HeadlessEndToEnd::withoutATerminalItDoesNotPair() {
    // Started at login its output goes to a log nobody reads: no pairing, one line saying how.
    auto running = app({QStringLiteral("--headless")});
    QVERIFY(running);
    QVERIFY2(running->waitForLine(QStringLiteral("^Not signed in: run velotta-sync --headless --sign-in in a "
                                                 "terminal to sign in$")),
             qPrintable(running->output() + running->errors()));
    QCOMPARE(running->stop(SIGTERM), std::optional(0));
    keepOutput(*running);
    QVERIFY(!running->output().contains(QStringLiteral("Pairing")));
}

void HeadlessEndToEnd::signingInAgainSendsNothingAgain() {
    QString pass;
    auto again = signInByPairing({QStringLiteral("--headless"), QStringLiteral("--sign-in")}, &pass);
    QVERIFY(again);
    QCOMPARE(pass, QStringLiteral("Pass finished: sent 0 skipped 0 failed 0 waiting 0"));
    QVERIFY(again->output().contains(QStringLiteral("\n3 Zwift rides in Velotta\n")));
    QCOMPARE(again->stop(SIGTERM), std::optional(0));
    keepOutput(*again);
    QCOMPARE(rides().size(), 3);
}

void HeadlessEndToEnd::stopDuringUploadLeavesTheRideInHandWaiting() {
    const QStringList names = {QStringLiteral("2024-06-01-06-00-00.fit"),
                               QStringLiteral("2024-06-02-06-00-00.fit"),
                               QStringLiteral("2024-06-03-06-00-00.fit")};
    // Different bytes each: the stand-in keeps one copy of identical files.
    for (int i = 0; i < names.size(); ++i) {
        m_rides->writeBytes(names[i], RideFolder::fitBytes(30000, char('a' + i)), finishedRideTime());
    }
    // The first upload is held by the stand-in until the faults are cleared.
    holdNextUpload();
    int status = 0;

    auto running = app({QStringLiteral("--headless")});
    QVERIFY(running);
    QVERIFY(running->waitForLine(QStringLiteral("^Sending your Zwift rides: 1 of 3$")));
    QTRY_VERIFY_WITH_TIMEOUT(uploadHeld(), 20000); // the upload of the first ride is in flight

    QCOMPARE(::kill(static_cast<pid_t>(running->pid()), SIGTERM), 0);
    QVERIFY(running->waitForLine(QStringLiteral("^Stopping after the ride being sent")));
    http("DELETE", QStringLiteral("/_dev/faults"), {}, &status);
    QCOMPARE(status, 200);
    QCOMPARE(running->finish(), std::optional(0));
    keepOutput(*running);

    // The stop cancelled the upload in flight: nothing is recorded, so nothing can be lost; the
    // stand-in may or may not have kept the cut-off upload, and it keeps one copy of a ride either way.
    const qsizetype afterStop = rides().size();
    QVERIFY2(afterStop == 3 || afterStop == 4, qPrintable(QString::number(afterStop)));
    const QJsonObject entries =
        QJsonDocument::fromJson(ledgerBytes()).object()[QStringLiteral("entries")].toObject();
    for (const QString& name : names) {
        QVERIFY2(!entries.contains(name + QStringLiteral("|30000")), qPrintable(name));
    }

    QString out;
    QCOMPARE(run({QStringLiteral("--once")}, &out), 0);
    QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.takeLast(), QStringLiteral("sent 3 skipped 0 failed 0 waiting 0"));
    lines.sort();
    for (int i = 0; i < names.size(); ++i) {
        QVERIFY2(lines[i].startsWith(names[i] + QStringLiteral(" (")) &&
                     lines[i].endsWith(QStringLiteral("): sent")),
                 qPrintable(lines[i]));
    }
    QCOMPARE(rides().size(), 6);
}

// A script reads the counts from the last line, also of a pass stopped by a signal; the ride cut in
// flight is not counted as sent.
void HeadlessEndToEnd::stoppedOnceStillEndsWithItsCounts() {
    const QString name = QStringLiteral("2024-06-04-06-00-00.fit");
    m_rides->writeBytes(name, RideFolder::fitBytes(30500, 'q'), finishedRideTime());
    holdNextUpload();
    auto running = app({QStringLiteral("--once")});
    QVERIFY(running);
    QTRY_VERIFY_WITH_TIMEOUT(uploadHeld(), 20000);
    QCOMPARE(::kill(static_cast<pid_t>(running->pid()), SIGTERM), 0);
    const std::optional<int> status = running->finish();
    int cleared = 0;
    http("DELETE", QStringLiteral("/_dev/faults"), {}, &cleared);
    QCOMPARE(cleared, 200);
    keepOutput(*running);
    QCOMPARE(status, std::optional(128 + SIGTERM));
    const QStringList lines = running->output().split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(!lines.isEmpty() && lines.last() == QStringLiteral("sent 0 skipped 0 failed 0 waiting 1"),
             qPrintable(running->output()));

    QString out;
    QCOMPARE(run({QStringLiteral("--once")}, &out), 0);
    QVERIFY2(out.endsWith(QStringLiteral("sent 1 skipped 0 failed 0 waiting 0\n")), qPrintable(out));
}

void HeadlessEndToEnd::givenUpRideIsShownAndSentAgainOnRequest() {
    const QString name = QStringLiteral("2024-06-05-19-45-00.fit");
    m_rides->writeBytes(name, RideFolder::fitBytes(31000, 'g'), finishedRideTime());
    const QString key = name + QStringLiteral("|31000");
    // Eight failed attempts: the ride is given up and no pass tries it again by itself.
    auto loaded = velotta::Ledger::read(ledgerPath());
    QCOMPARE(loaded.state, velotta::Ledger::Loaded::State::loaded);
    for (qint64 attempt = 0; attempt < velotta::Ledger::maxAttempts; ++attempt) {
        loaded.ledger.markFailed(key, QStringLiteral("The server answered 500"), Instant::now() + -60.0);
    }
    QCOMPARE(loaded.ledger.save(ledgerPath()), std::nullopt);
    const qsizetype before = rides().size();

    QString out;
    QCOMPARE(run({QStringLiteral("--once")}, &out), 0);
    QCOMPARE(out, QStringLiteral("sent 0 skipped 0 failed 0 waiting 0\n"));
    QCOMPARE(run({QStringLiteral("--status")}, &out), 0);
    QVERIFY2(out.startsWith(QStringLiteral("1 ride needs attention\n")), qPrintable(out));
    const auto rideLine = [&out, &name] {
        for (const QString& line : out.split(u'\n')) {
            if (line.contains(name)) {
                return line;
            }
        }
        return QString();
    };
    QVERIFY2(rideLine().contains(QStringLiteral("Gave up after 8 attempts: The server answered 500.")),
             qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Zwift folder: %1\n").arg(m_rides->path())), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Signed in as %1\n").arg(rider)), qPrintable(out));

    QCOMPARE(run({QStringLiteral("--retry"), QStringLiteral("2024-01-01-00-00-00.fit")}, &out), 1);
    QCOMPARE(rides().size(), before);

    QCOMPARE(run({QStringLiteral("--retry"), QStringLiteral("all")}, &out), 0);
    QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("1 ride is due again"));
    QVERIFY2(lines[1].startsWith(name + QStringLiteral(" (")) && lines[1].endsWith(QStringLiteral("): sent")),
             qPrintable(out));
    QCOMPARE(lines[2], QStringLiteral("sent 1 skipped 0 failed 0 waiting 0"));
    QCOMPARE(rides().size(), before + 1);

    // Nothing is left to try again, and the ride reads as sent.
    QCOMPARE(run({QStringLiteral("--retry"), QStringLiteral("all")}, &out), 1);
    QCOMPARE(rides().size(), before + 1);
    QCOMPARE(run({QStringLiteral("--status")}, &out), 0);
    QVERIFY2(!out.contains(QStringLiteral("need")), qPrintable(out));
    QVERIFY2(rideLine().contains(QStringLiteral("Sent to Velotta on ")), qPrintable(out));
}

// A damaged install whose network library is gone: the ride is not sent, nothing reads as sent, the
// rider stays signed in, and the next run of a whole install sends it.
void HeadlessEndToEnd::withoutTheNetworkLibraryARideWaitsForTheNextRun() {
    // The program alone in a bundle-like tree outside the build, with its secret-store helper but
    // without the network library.
    QTemporaryDir install;
    QVERIFY(install.isValid());
    QVERIFY(QDir(install.path()).mkpath(QStringLiteral("bin")) &&
            QDir(install.path()).mkpath(QStringLiteral("lib")));
    const QString program = install.filePath(QStringLiteral("bin/velotta-sync"));
    QVERIFY(QFile::copy(QStringLiteral(VELOTTA_SYNC_PROGRAM), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString builtLibs =
        QFileInfo(QStringLiteral(VELOTTA_SYNC_PROGRAM)).absolutePath() + QStringLiteral("/../lib/");
    QVERIFY(QFile::link(builtLibs + QStringLiteral("velotta-sync-keyring"),
                        install.filePath(QStringLiteral("lib/velotta-sync-keyring"))));
    QVERIFY(QFileInfo::exists(builtLibs + QStringLiteral("libvelotta-sync-network.so")));

    const QString name = QStringLiteral("2024-06-09-06-30-00.fit");
    m_rides->write(name, 33000, finishedRideTime());
    const qsizetype before = rides().size();
    AppProcess damaged(program, {QStringLiteral("--once")}, m_rig.environment());
    QVERIFY(damaged.start());
    QCOMPARE(damaged.finish(), std::optional(7));
    keepOutput(damaged);
    QVERIFY2(damaged.output().endsWith(QStringLiteral("sent 0 skipped 0 failed 0 waiting 1\n")) ||
                 damaged.output().endsWith(QStringLiteral("sent 0 skipped 0 failed 1 waiting 0\n")),
             qPrintable(damaged.output()));
    QVERIFY2(damaged.errors().contains(QStringLiteral("the network library could not be loaded")),
             qPrintable(damaged.errors()));
    QCOMPARE(rides().size(), before);
    QString out;
    QCOMPARE(run({QStringLiteral("--status")}, &out), 0);
    QVERIFY2(out.contains(QStringLiteral("Signed in as %1\n").arg(rider)), qPrintable(out));

    QCOMPARE(run({QStringLiteral("--once")}, &out), 0);
    QVERIFY2(out.endsWith(QStringLiteral("sent 1 skipped 0 failed 0 waiting 0\n")), qPrintable(out));
    QCOMPARE(rides().size(), before + 1);
}

QTEST_GUILESS_MAIN(HeadlessEndToEnd)
#include "tst_headless_e2e.moc"
