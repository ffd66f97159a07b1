// The real program on an X server with a tray host: its tray icon appears and its menu opens.
// Starts its own Xvfb and trayer and stops them afterwards. Needs the private session of
// scripts/with-test-session (the program keeps its sign-in in the keyring).
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// A program the test started; killed when the test ends, however it ends.
struct Child {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    ~Child() {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
};

QString run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(20'000)) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

class TestTrayUi : public QObject {
    Q_OBJECT

    Child m_xvfb;
    Child m_trayer;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QString m_display;

    bool tool(const char* name) {
        return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("VELOTTA_TEST_SESSION")) {
            QSKIP("run through scripts/with-test-session");
        }
        for (const char* name : {"Xvfb", "trayer", "xdotool", "import"}) {
            if (!tool(name)) {
                QFAIL(qPrintable(
                    QStringLiteral("%1 is missing (scripts/install-deps)").arg(QLatin1String(name))));
            }
        }
        // A free display number: the first without a lock file.
        int number = 90;
        while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) && number < 200) {
            ++number;
        }
        m_display = QStringLiteral(":%1").arg(number);
        m_xvfb.process->start(QStringLiteral("Xvfb"), {m_display, QStringLiteral("-screen"),
                                                       QStringLiteral("0"), QStringLiteral("1024x700x24"),
                                                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY(m_xvfb.process->waitForStarted());
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(socket); }, 20'000));

        m_environment.insert(QStringLiteral("DISPLAY"), m_display);
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_trayer.process->setProcessEnvironment(m_environment);
        m_trayer.process->start(QStringLiteral("trayer"),
                                {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                 QStringLiteral("right"), QStringLiteral("--widthtype"),
                                 QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("28"),
                                 QStringLiteral("--tint"), QStringLiteral("0xececec"),
                                 QStringLiteral("--transparent"), QStringLiteral("true"),
                                 QStringLiteral("--alpha"), QStringLiteral("0")});
        QVERIFY(m_trayer.process->waitForStarted());
        // The tray host is ready once its window exists.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !run(QStringLiteral("xdotool"),
                            {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("trayer")},
                            m_environment)
                            .isEmpty();
            },
            20'000));
    }

    void trayIconShowsAndMenuOpens() {
        QProcessEnvironment environment = m_environment;
        // Nothing to reach: the app stays signed out, which is all the menu needs.
        environment.insert(QStringLiteral("VELOTTA_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velotta.ui.tray.info=true"));
        Child app;
        app.process->setProcessEnvironment(environment);
        app.process->setProcessChannelMode(QProcess::MergedChannels);
        app.process->start(QStringLiteral(VELOTTA_SYNC_PROGRAM), {});
        QVERIFY(app.process->waitForStarted());
        QByteArray output;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         app.process->waitForReadyRead(100);
                         output += app.process->readAll();
                         return output.contains("tray icon shown");
                     },
                     30'000),
                 output.constData());

        // The icon's window: the app's smallest visible window, docked in the tray.
        QString icon;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QStringList windows =
                    run(QStringLiteral("xdotool"),
                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                         QString::number(app.process->processId())},
                        m_environment)
                        .split(u'\n', Qt::SkipEmptyParts);
                for (const QString& window : windows) {
                    const QString geometry =
                        run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window},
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
            return run(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--classname"), QStringLiteral("velotta-sync")},
                       m_environment)
                .split(u'\n', Qt::SkipEmptyParts)
                .size();
        };
        // Signed out, the setup window opens too; the menu comes on top of both.
        QVERIFY(QTest::qWaitFor([&] { return visibleWindows() >= 2; }, 20'000));
        const int before = visibleWindows();
        run(QStringLiteral("xdotool"),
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
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+q")}, m_environment);
        QVERIFY(app.process->waitForFinished(20'000));
        QCOMPARE(app.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process->exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTrayUi)
#include "tst_tray_ui.moc"
