// The real program with its tray on an X server, signed in against the real stand-in: given-up rides
// show in the tray menu, and "velotta-sync --retry all" hands them to it; it sends each once.
// Starts its own Xvfb and trayer. With VELOTTA_SCREENSHOT_DIR set it also draws the desktop
// notification with a notification daemon (dunst) and saves pictures of the menu and the notice.
// Needs the private session of scripts/with-test-session.

#include "core/instant.h"
#include "core/ledger.h"
#include "support/apprig/apprig.h"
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

// Where xdotool places a window: its position and size on the screen.
QRect geometryOf(const QString& window, const QProcessEnvironment& environment) {
    const QString shell =
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, environment);
    QMap<QString, int> values;
    for (const QString& line : shell.split(u'\n')) {
        values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    }
    return {values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
            values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT"))};
}

// A light, plain notice like a desktop's own; the app's icon is given by a rule, as the app names
// its own icon only when installed.
QString dunstConfig(const QString& icon) {
    return QStringLiteral(R"([global]
    font = DejaVu Sans 10
    width = 380
    origin = top-right
    offset = 16x64
    frame_width = 1
    frame_color = "#cfd3d8"
    separator_height = 0
    padding = 14
    horizontal_padding = 14
    text_icon_padding = 14
    icon_position = left
    min_icon_size = 40
    max_icon_size = 40
    markup = full
    format = "<b>%s</b>\n%b"
    word_wrap = yes
    show_indicators = no
[urgency_normal]
    background = "#fbfbfc"
    foreground = "#1f2328"
    timeout = 0
[velotta]
    appname = "Velotta Sync"
    new_icon = %1
)")
        .arg(icon);
}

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
            // A quiet desktop behind the pictures rather than the bare black screen (set once the
            // tray host is up: it clears the screen when it starts).
            QImage backdrop(1024, 700, QImage::Format_RGB32);
            for (int y = 0; y < backdrop.height(); ++y) {
                const double t = double(y) / (backdrop.height() - 1);
                const auto mix = [t](int top, int bottom) { return int(top + (bottom - top) * t); };
                const QRgb colour = qRgb(mix(0x4a, 0x2c), mix(0x5d, 0x3a), mix(0x73, 0x4b));
                auto* line = reinterpret_cast<QRgb*>(backdrop.scanLine(y));
                std::fill(line, line + backdrop.width(), colour);
            }
            const QString path = m_scratch.filePath(QStringLiteral("backdrop.png"));
            QVERIFY(backdrop.save(path));
            runTool(QStringLiteral("display"), {QStringLiteral("-window"), QStringLiteral("root"), path},
                    m_desktop);
        }
        if (!m_screenshots.isEmpty()) {
            // The app's icon as the daemon shows it beside the notice.
            const QImage icon = QImage(QStringLiteral(VELOTTA_APP_ICON))
                                    .scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            QVERIFY(!icon.isNull());
            const QString iconPath = m_scratch.filePath(QStringLiteral("velotta-sync.png"));
            QVERIFY(icon.save(iconPath));
            QFile config(m_scratch.filePath(QStringLiteral("dunstrc")));
            QVERIFY(config.open(QIODevice::WriteOnly));
            config.write(dunstConfig(iconPath).toUtf8());
            config.close();
            m_dunst.process->setProcessEnvironment(m_desktop);
            m_dunst.process->start(QStringLiteral("dunst"), {QStringLiteral("-config"), config.fileName()});
            QVERIFY(m_dunst.process->waitForStarted());
            // Ready once it owns the notification service's name on the session bus.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return runTool(QStringLiteral("dbus-send"),
                                   {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                    QStringLiteral("--dest=org.freedesktop.DBus"),
                                    QStringLiteral("/org/freedesktop/DBus"),
                                    QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                                    QStringLiteral("string:org.freedesktop.Notifications")},
                                   m_desktop)
                        .contains(QStringLiteral("boolean true"));
                },
                20'000));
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
