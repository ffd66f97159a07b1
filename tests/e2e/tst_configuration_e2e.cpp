// The real program refuses backend settings that cannot work before it starts anything, in every
// mode: one line on stderr saying why, and exit status 1.

#include "backend/velottaapi.h"
#include "support/apprig/appprocess.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using velotta::VelottaAPI;
using velotta::test::AppProcess;

// Starts the real program as a child process and judges it by its exit status, its two output
// streams and the folders it leaves behind. The refusal test runs once per table row, each time in
// a fresh home folder. Its expected error line is built from what VelottaAPI::configurationProblem
// says about the same address and key, so the program and that function have to agree word for
// word. The version test needs no such setup and matches the output against a pattern.
class ConfigurationEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void refusedSettingsStopTheProgram_data();
    void refusedSettingsStopTheProgram();
    void versionNamesTheBuild();
};

// Qt calls this before the test of the same name and runs that test once per row: three modes with
// four bad settings each, plus two single rows, make 14. The column names and types must match the
// QFETCH lines.
void ConfigurationEndToEnd::refusedSettingsStopTheProgram_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("baseURL");
    QTest::addColumn<QString>("key");

    const QString ftp = QStringLiteral("ftp://x");
    // The escape has to stay last in the literal, since \x takes in every hex digit that follows
    // it.
    const QString controlCharacter = QStringLiteral("https://api.velotta.app\x01");
    const QString key = QStringLiteral("publishable-key");
    for (const char* mode : {"--once", "--status", "--headless"}) {
        const QStringList arguments{QString::fromLatin1(mode)};
        QTest::addRow("%s, ftp", mode) << arguments << ftp << key;
        QTest::addRow("%s, control character in the address", mode) << arguments << controlCharacter << key;
        // The host is the one the next row uses with https, so only the scheme can be the reason
        // for refusal.
        QTest::addRow("%s, plain http to another host", mode)
            << arguments << QStringLiteral("http://api.velotta.app") << key;
        // Here the address is good and the key is bad: in an HTTP header its line break would
        // begin a second header, "X: y".
        QTest::addRow("%s, key with a line break", mode)
            << arguments << QStringLiteral("https://api.velotta.app") << QStringLiteral("k\r\nX: y");
    }
    QTest::newRow("no option, no display") << QStringList() << ftp << key;
    QTest::newRow("--headless --sign-in")
        << QStringList{QStringLiteral("--headless"), QStringLiteral("--sign-in")} << ftp << key;
}

void ConfigurationEndToEnd::refusedSettingsStopTheProgram() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, baseURL);
    QFETCH(QString, key);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("runtime")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inherited XDG folders would take precedence over HOME, and the checks at the end would then
    // look in the wrong place.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                 "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        environment.remove(QString::fromLatin1(variable));
    }
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("VELOTTA_BASE_URL"), baseURL);
    environment.insert(QStringLiteral("VELOTTA_ANON_KEY"), key);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));

    // Guards the table: a row whose settings are acceptable fails here, before the program is
    // started.
    const QString problem = VelottaAPI::configurationProblem(baseURL, key);
    QVERIFY(!problem.isEmpty());

    AppProcess program(QStringLiteral(VELOTTA_SYNC_PROGRAM), arguments, environment);
    QVERIFY(program.start());
    // A program that started anyway would run on (--headless) or wait for its pass: it must end now.
    QCOMPARE(program.finish(), std::optional(1));
    // Compares the whole stream, so one extra warning on stderr fails the row as well.
    QCOMPARE(program.errors(), QStringLiteral("Velotta Sync: configuration fault: %1\n").arg(problem));
    QCOMPARE(program.output(), QString());
    // Nothing was built: no record of sent rides, no settings.
    QVERIFY(!QDir(home.filePath(QStringLiteral(".local/share/Velotta"))).exists());
    QVERIFY(!QDir(home.filePath(QStringLiteral(".config"))).exists());
}

// --version says what the tray menu says, "velotta-sync 1.2.0 (57)": the updater reads the build from it.
void ConfigurationEndToEnd::versionNamesTheBuild() {
    AppProcess program(QStringLiteral(VELOTTA_SYNC_PROGRAM), {QStringLiteral("--version")},
                       QProcessEnvironment::systemEnvironment());
    QVERIFY(program.start());
    QCOMPARE(program.finish(), std::optional(0));
    // The third version number is optional and the build may contain letters: "1.2 (57)" and
    // "1.2.0 (57)" both match.
    QVERIFY2(program.output().contains(
                 QRegularExpression(QStringLiteral("^velotta-sync \\d+\\.\\d+(\\.\\d+)? \\(\\w+\\)\n$"))),
             qPrintable(program.output()));
}

QTEST_GUILESS_MAIN(ConfigurationEndToEnd)
#include "tst_configuration_e2e.moc"
