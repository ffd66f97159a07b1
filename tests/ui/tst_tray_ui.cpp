// The real program on an X server with a tray host: its tray icon appears and its menu opens; signed
// out, the QR code on screen is the stand-in's pairing link, and approving that pairing as a phone
// would switches the window to the signed-in panel. Starts its own Xvfb and trayer and stops them
// afterwards. Needs the private session of scripts/with-test-session (the program keeps its sign-in
// in the keyring).
#include "support/apprig/appprocess.h"
#include "support/apprig/apprig.h"
#include "support/standin/httpclient.h"
#include "support/traydesktop.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <csignal>
#include <optional>

using namespace std::chrono_literals;
using velotta::test::AppProcess;
using velotta::test::AppRig;
using velotta::test::runTool;
using velotta::test::TrayDesktop;

namespace {

// What an independent QR reader finds on the whole screen: the texts of the codes it decodes, or
// nothing when the screen could not be read.
std::optional<QStringList> codesOnScreen(const QProcessEnvironment& environment, const QString& picture) {
    QProcess import;
    import.setProcessEnvironment(environment);
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), picture});
    if (!import.waitForFinished(20'000) || import.exitStatus() != QProcess::NormalExit ||
        import.exitCode() != 0) {
        return std::nullopt;
    }
    QProcess reader;
    reader.start(QStringLiteral("zbarimg"),
                 {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                  QStringLiteral("-Sqrcode.enable"), picture});
    // zbarimg ends with 4 when the picture holds no code.
    constexpr int noCode = 4;
    if (!reader.waitForFinished(20'000) || reader.exitStatus() != QProcess::NormalExit ||
        (reader.exitCode() != 0 && reader.exitCode() != noCode)) {
        return std::nullopt;
    }
    return QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestTrayUi : public QObject {
    Q_OBJECT

    TrayDesktop m_desktop;
    QProcessEnvironment m_environment;

    bool tool(const char* name) {
        return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("VELOTTA_TEST_SESSION")) {
            QSKIP("run through scripts/with-test-session");
        }
        for (const char* name : {"Xvfb", "trayer", "xdotool", "import", "zbarimg"}) {
            if (!tool(name)) {
                QFAIL(qPrintable(
                    QStringLiteral("%1 is missing (scripts/install-deps)").arg(QLatin1String(name))));
            }
        }
        const QString problem = m_desktop.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        m_environment = m_desktop.environment();
    }

    void trayIconShowsAndMenuOpens() {
        QProcessEnvironment environment = m_environment;
        // Nothing to reach: the app stays signed out, which is all the menu needs.
        environment.insert(QStringLiteral("VELOTTA_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velotta.ui.tray.info=true"));
        AppProcess app(QStringLiteral(VELOTTA_SYNC_PROGRAM), {}, environment);
        QVERIFY(app.start());
        QVERIFY2(app.waitForErrorLine(QStringLiteral("tray icon shown")),
                 qPrintable(app.output() + app.errors()));

        // The icon's window: the app's smallest visible window, docked in the tray.
        QString icon;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QStringList windows =
                    runTool(QStringLiteral("xdotool"),
                            {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--pid"), QString::number(app.pid())},
                            m_environment)
                        .split(u'\n', Qt::SkipEmptyParts);
                for (const QString& window : windows) {
                    const QString geometry =
                        runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window},
                                m_environment);
                    const auto size = geometry.section(QStringLiteral("Geometry: "), 1).section(u'\n', 0, 0);
                    if (size.section(u'x', 0, 0).toInt() <= 64 && size.section(u'x', 1).toInt() <= 64) {
                        icon = window;
                        return true;
                    }
                }
                return false;
            },
            20'000));

        const auto visibleWindows = [&] {
            return runTool(QStringLiteral("xdotool"),
                           {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--classname"), QStringLiteral("velotta-sync")},
                           m_environment)
                .split(u'\n', Qt::SkipEmptyParts)
                .size();
        };
        // Signed out, the setup window opens too; the menu comes on top of both.
        QVERIFY(QTest::qWaitFor([&] { return visibleWindows() >= 2; }, 20'000));
        const int before = visibleWindows();
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("8"),
                 QStringLiteral("8"), QStringLiteral("click"), QStringLiteral("3")},
                m_environment);
        // The menu is a new window of the app.
        QVERIFY(QTest::qWaitFor([&] { return visibleWindows() > before; }, 20'000));

        const QString folder = qEnvironmentVariable("VELOTTA_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            // The menu's first drawing reaches the screen before the picture is taken.
            QTest::qWait(500);
            QTemporaryDir dir;
            const QString whole = dir.filePath(QStringLiteral("screen.png"));
            QProcess import;
            import.setProcessEnvironment(m_environment);
            import.start(QStringLiteral("import"),
                         {QStringLiteral("-window"), QStringLiteral("root"), whole});
            QVERIFY(import.waitForFinished(20'000));
            const QImage screen(whole);
            QVERIFY(!screen.isNull());
            // The top-right corner, where the tray and its menu are.
            QDir().mkpath(folder);
            QVERIFY(screen.copy(screen.width() - 360, 0, 360, 260)
                        .save(QDir(folder).filePath(QStringLiteral("tray-menu.png"))));
        }

        // Ctrl+Q in the open menu ends the app at once.
        runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+q")}, m_environment);
        QCOMPARE(app.finish(20s), std::optional(0));
    }

    void pairingQrOnScreenSignsIn() {
        // Its own home and data folders and a stand-in of its own; the keyring is the session's, and
        // holds nothing for that stand-in, so the app starts signed out.
        AppRig rig;
        QProcessEnvironment base = m_environment;
        base.insert(QStringLiteral("QT_LOGGING_RULES"),
                    QStringLiteral("velotta.ui.tray.info=true;velotta.ui.setup.info=true"));
        rig.setBaseEnvironment(base);
        const QString problem = rig.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        HttpClient browser(rig.origin());
        QCOMPARE(rig.run({QStringLiteral("--sign-out")}), 0);

        const auto app = rig.app({});
        QVERIFY(app);
        // What it printed, for a failure.
        const auto said = [&] { return (app->output() + app->errors()).toLocal8Bit(); };
        QVERIFY2(app->waitForErrorLine(QStringLiteral("tray icon shown")), said().constData());
        QVERIFY2(app->waitForErrorLine(QStringLiteral("setup card: qrView")), said().constData());

        // The code on screen, read as a phone camera would, once the pairing has started.
        QTemporaryDir pictures;
        const QString screen = pictures.filePath(QStringLiteral("screen.png"));
        QStringList codes;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         codes = codesOnScreen(m_environment, screen).value_or(QStringList());
                         return !codes.isEmpty() || !app->isRunning();
                     },
                     30'000),
                 said().constData());
        QCOMPARE(codes.size(), 1);
        const QString link = codes.constFirst();

        // Exactly the link of the one pairing the stand-in issued.
        const QJsonArray pairings = browser.get(QStringLiteral("/_dev/pairings")).array();
        QCOMPARE(pairings.size(), 1);
        const QJsonObject pairing = pairings.first().toObject();
        QCOMPARE(pairing.value(QStringLiteral("status")).toString(), QStringLiteral("waiting"));
        QCOMPARE(link, pairing.value(QStringLiteral("link")).toString());
        const QString code = pairing.value(QStringLiteral("code")).toString();
        QCOMPARE(link, rig.origin() + QStringLiteral("/pair/") + code);

        // The phone opens the link and approves this computer on the page it finds there.
        QVERIFY(link.startsWith(rig.origin()));
        const HttpReply page = browser.get(link.mid(rig.origin().size()));
        QCOMPARE(page.status, 200);
        const QString html = QString::fromUtf8(page.body);
        const QString action = QStringLiteral("/pair/%1/approve").arg(code);
        QVERIFY2(html.contains(QStringLiteral("action=\"%1\"").arg(action)), page.body.constData());
        const auto rider = QRegularExpression(QStringLiteral("<option value=\"([^\"]+)\">")).match(html);
        QVERIFY2(rider.hasMatch(), page.body.constData());
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("email"), rider.captured(1));
        form.addQueryItem(QStringLiteral("back"), QStringLiteral("pair"));
        const HttpReply approved = browser.postForm(action, form);
        QCOMPARE(approved.status, 303);
        QCOMPARE(approved.header("Location"), (QStringLiteral("/pair/") + code).toUtf8());

        // The window changes to the signed-in panel: the app collected the session of that pairing.
        QVERIFY2(app->waitForErrorLine(QStringLiteral("setup card: signedInPanel")), said().constData());
        const QJsonObject collected =
            browser.get(QStringLiteral("/_dev/pairings")).array().first().toObject();
        QCOMPARE(collected.value(QStringLiteral("code")).toString(), code);
        QCOMPARE(collected.value(QStringLiteral("status")).toString(), QStringLiteral("signed in"));
        QCOMPARE(collected.value(QStringLiteral("rider")).toString(), rider.captured(1));
        // The QR view leaves the screen, and nothing the app printed gives the pairing away
        // (the panel is drawn at the next frame).
        QVERIFY(
            QTest::qWaitFor([&] { return codesOnScreen(m_environment, screen) == QStringList(); }, 20'000));
        QVERIFY2(!(app->output() + app->errors()).contains(code), said().constData());

        QCOMPARE(app->stop(SIGTERM, 20s), std::optional(0));
        // The sign-in was kept in the keyring; the next test must start signed out again.
        QCOMPARE(rig.run({QStringLiteral("--sign-out")}), 0);
        QCOMPARE(rig.stop(), std::optional(0));
    }
};

QTEST_GUILESS_MAIN(TestTrayUi)
#include "tst_tray_ui.moc"
