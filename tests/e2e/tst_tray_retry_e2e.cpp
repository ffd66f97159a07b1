// The real program with its tray on an X server, signed in against the real stand-in: given-up rides
// show in the tray menu, and "velotta-sync --retry all" hands them to it; it sends each once.
// Starts its own Xvfb and trayer. With VELOTTA_SCREENSHOT_DIR set it also draws the desktop
// notification with a notification daemon (dunst) and saves pictures of the menu and the notice.
// Needs the private session of scripts/with-test-session.

#include "core/instant.h"
#include "core/ledger.h"
#include "support/apprig/apprig.h"
#include "support/noticedesktop.h"
#include "support/ridefolder.h"
#include "support/traydesktop.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <signal.h>

using namespace velotta;
using namespace velotta::test;

namespace {

Instant finishedRideTime(double minutesAgo = 10) {
    return Instant::now() + -60.0 * minutesAgo;
}

} // namespace

class TrayRetryEndToEnd : public QObject {
    Q_OBJECT

    TrayDesktop m_tray;
    Child m_dunst;
    QProcessEnvironment m_desktop;
    QString m_screenshots;
    QTemporaryDir m_scratch;
    AppRig m_rig;
    std::unique_ptr<RideFolder> m_rides;

    std::unique_ptr<AppProcess> app(QStringList arguments, QProcessEnvironment environment) {
        return m_rig.app(std::move(arguments), std::move(environment));
    }
    QProcessEnvironment appEnvironment() const { return m_rig.environment(); }
    QByteArray http(const QByteArray& method, const QString& path, const QByteArray& form = {}) {
        return m_rig.http(method, path, form);
    }
    // Rides the stand-in received, by size.
    QMap<qint64, int> received() { return m_rig.ridesBySize(); }

    QStringList visibleWindows(const QStringList& search) {
        return runTool(QStringLiteral("xdotool"),
                       QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + search,
                       m_desktop)
            .split(u'\n', Qt::SkipEmptyParts);
    }

    // That area of the screen, saved as name.
    void savePicture(const QString& name, QRect area) {
        const QString whole = m_scratch.filePath(QStringLiteral("screen.png"));
        QFile::remove(whole);
        QProcess import;
        import.setProcessEnvironment(m_desktop);
        import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), whole});
        QVERIFY(import.waitForFinished(20'000));
        const QImage screen(whole);
        QVERIFY(!screen.isNull());
        QVERIFY(QDir().mkpath(m_screenshots));
        QVERIFY(screen.copy(area.intersected(screen.rect())).save(QDir(m_screenshots).filePath(name)));
    }

    bool tool(const char* name) {
        return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
    }

private slots:
    void initTestCase() {
        VELOTTA_SKIP_OUTSIDE_TEST_SESSION();
        m_screenshots = qEnvironmentVariable("VELOTTA_SCREENSHOT_DIR");
        QStringList tools = {QStringLiteral("Xvfb"), QStringLiteral("trayer"), QStringLiteral("xdotool"),
                             QStringLiteral("import")};
        if (!m_screenshots.isEmpty()) {
            tools << QStringLiteral("dunst") << QStringLiteral("display"); // only the pictures need them
        }
        for (const QString& name : tools) {
            if (!tool(qPrintable(name))) {
                QFAIL(qPrintable(QStringLiteral("%1 is missing").arg(name)));
            }
        }

        const QString problem = m_tray.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        m_desktop = m_tray.environment();

        if (!m_screenshots.isEmpty()) {
            QVERIFY(showBackdrop(QDir(m_scratch.path()), m_desktop));
            // The app's icon as the daemon shows it beside the notice.
            const QString daemon = startNoticeDaemon(m_dunst, QDir(m_scratch.path()),
                                                     QStringLiteral(VELOTTA_APP_ICON), m_desktop);
            QVERIFY2(daemon.isEmpty(), qPrintable(daemon));
        }

        m_rig.setBaseEnvironment(m_desktop);
        const QString rigProblem = m_rig.start();
        QVERIFY2(rigProblem.isEmpty(), qPrintable(rigProblem));

        // Signed in by pairing, without windows, on an empty folder.
        m_rides = std::make_unique<RideFolder>();
        QProcessEnvironment windowless = appEnvironment();
        windowless.remove(QStringLiteral("DISPLAY"));
        QString pass;
        auto first = m_rig.signInByPairing({QStringLiteral("--headless"), QStringLiteral("--sign-in"),
                                            QStringLiteral("--folder"), m_rides->path()},
                                           windowless, &pass);
        QVERIFY(first);
        QCOMPARE(pass, QStringLiteral("Pass finished: sent 0 skipped 0 failed 0 waiting 0"));
        QCOMPARE(first->stop(SIGTERM), std::optional(0));
    }

    void cleanupTestCase() { m_rig.stop(); }

    void givenUpRidesInTheMenuAreRetriedThroughTheTrayCopy() {
        // Two rides Velotta refused eight times: given up, waiting for the rider.
        const QString ledgerPath = m_rig.ledgerPath();
        auto loaded = Ledger::read(ledgerPath); // nothing sent yet: there may be no ledger so far
        QVERIFY(loaded.state == Ledger::Loaded::State::loaded ||
                loaded.state == Ledger::Loaded::State::absent);
        const QList<std::pair<QString, qint64>> givenUp = {
            {QStringLiteral("2024-07-04-18-05-00.fit"), 34000},
            {QStringLiteral("2024-07-06-07-30-00.fit"), 35000}};
        for (const auto& [name, size] : givenUp) {
            m_rides->writeBytes(name, RideFolder::fitBytes(size, char('a' + size % 7)), finishedRideTime(30));
            for (qint64 attempt = 0; attempt < Ledger::maxAttempts; ++attempt) {
                loaded.ledger.markFailed(name + u'|' + QString::number(size),
                                         QStringLiteral("Velotta's server answered 500"),
                                         Instant::now() + -60.0);
            }
        }
        QCOMPARE(loaded.ledger.save(ledgerPath), std::nullopt);

        QProcessEnvironment environment = appEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velotta.ui.tray.info=true"));
        auto tray = app({}, environment);
        QVERIFY(tray);
        QVERIFY2(QTest::qWaitFor([&] { return tray->errors().contains(QStringLiteral("tray icon shown")); },
                                 30'000),
                 qPrintable(tray->errors()));

        // The icon: the app's smallest visible window, docked in the tray.
        QString icon;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const QString& window :
                     visibleWindows({QStringLiteral("--pid"), QString::number(tray->pid())})) {
                    const QRect area = geometryOf(window, m_desktop);
                    if (area.width() > 0 && area.width() <= 64 && area.height() <= 64) {
                        icon = window;
                        return true;
                    }
                }
                return false;
            },
            20'000));
        // Signed in with a folder, no window opens at start-up: only the icon is there.
        const QStringList ownWindows = {QStringLiteral("--classname"), QStringLiteral("velotta-sync")};
        const int before = int(visibleWindows(ownWindows).size());

        // Clicked low on the icon, so that the menu opens below it, as under a panel.
        const QRect iconArea = geometryOf(icon, m_desktop);
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--window"), icon,
                 QString::number(iconArea.width() / 2), QString::number(std::max(1, iconArea.height() - 2)),
                 QStringLiteral("click"), QStringLiteral("3")},
                m_desktop);
        QString menu;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QStringList now = visibleWindows(ownWindows);
                for (const QString& window : now) {
                    if (window != icon && geometryOf(window, m_desktop).height() > 60) {
                        menu = window;
                    }
                }
                return int(now.size()) > before && !menu.isEmpty();
            },
            20'000));
        if (!m_screenshots.isEmpty()) {
            // The menu's first drawing reaches the screen before the picture is taken.
            QTest::qWait(500);
            // The top-right corner, where the tray and its menu are.
            const QRect menuArea = geometryOf(menu, m_desktop);
            savePicture(QStringLiteral("tray-menu-rides.png"),
                        QRect(QPoint(menuArea.left() - 32, 0), QPoint(1023, menuArea.bottom() + 32)));
        }
        runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}, m_desktop);
        QVERIFY(QTest::qWaitFor([&] { return int(visibleWindows(ownWindows).size()) == before; }, 20'000));

        // Two new rides arrive meanwhile; the one sent first meets a server error.
        m_rides->writeBytes(QStringLiteral("2024-07-08-06-15-00.fit"), RideFolder::fitBytes(36000, 'm'),
                            finishedRideTime(40));
        m_rides->writeBytes(QStringLiteral("2024-07-09-19-00-00.fit"), RideFolder::fitBytes(37000, 'n'),
                            finishedRideTime(10));
        http("POST", QStringLiteral("/_dev/faults"), "fail_next=1&fail_status=500&endpoint=fit-upload");
        QVERIFY(received().isEmpty());

        // The rider asks from a terminal: the copy in the tray makes the rides due and sends them.
        auto retry = app({QStringLiteral("--retry"), QStringLiteral("all")}, appEnvironment());
        QVERIFY(retry);
        QCOMPARE(retry->finish(), std::optional(0));
        QCOMPARE(retry->output(),
                 QStringLiteral("2 rides are due again; the running Velotta Sync sends them now\n"));
        QTRY_COMPARE_WITH_TIMEOUT(received(), (QMap<qint64, int>{{34000, 1}, {35000, 1}, {37000, 1}}),
                                  30'000);
        http("DELETE", QStringLiteral("/_dev/faults"));

        if (!m_screenshots.isEmpty()) {
            // One notice for the pass: three rides sent, and the one that failed now needs attention.
            QString notice;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    const QStringList windows =
                        visibleWindows({QStringLiteral("--class"), QStringLiteral("Dunst")});
                    notice = windows.value(0);
                    return windows.size() == 1 && geometryOf(notice, m_desktop).height() > 20;
                },
                20'000));
            QTest::qWait(300); // drawn before the picture is taken
            savePicture(QStringLiteral("notification.png"),
                        geometryOf(notice, m_desktop).adjusted(-20, -20, 20, 20));
        }

        QCOMPARE(tray->stop(SIGTERM), std::optional(0));
        // With no copy running, --retry sends the ride that failed itself; nothing goes twice.
        QProcessEnvironment windowless = appEnvironment();
        windowless.remove(QStringLiteral("DISPLAY"));
        auto again = app({QStringLiteral("--retry"), QStringLiteral("all")}, windowless);
        QVERIFY(again);
        QCOMPARE(again->finish(), std::optional(0));
        QVERIFY2(again->output().startsWith(QStringLiteral("1 ride is due again\n")) &&
                     again->output().endsWith(QStringLiteral("sent 1 skipped 0 failed 0 waiting 0\n")),
                 qPrintable(again->output()));
        QCOMPARE(received(), (QMap<qint64, int>{{34000, 1}, {35000, 1}, {36000, 1}, {37000, 1}}));
    }
};

QTEST_GUILESS_MAIN(TrayRetryEndToEnd)
#include "tst_tray_retry_e2e.moc"
