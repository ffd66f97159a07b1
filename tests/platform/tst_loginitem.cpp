/*
 * Checks how LoginItem writes, reads and removes the desktop entry that starts a program at login.
 * Before each test XDG_CONFIG_HOME is pointed at a fresh temporary folder, so entries land in its
 * autostart subfolder and not in the user's own configuration. Quoting is first compared as text,
 * then proven end to end by letting gio launch a registered entry whose program records its
 * arguments. Status is tested against entries written by hand, which checks the reading apart from
 * the writing. The variable has to be set before an item works out its path, so tests build their
 * items after init() has run.
 */
#include "platform/loginitem.h"

#include <velotta/config.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace velotta;

class LoginItemTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void quotesExecArguments_data();
    void quotesExecArguments();
    void desktopLaunchesTheExactCommand();
    void registersAndUnregisters();
    void statusComesFromTheFile_data();
    void statusComesFromTheFile();
    void unwritableConfigFolderFails();
    void defaultsToThisApp();

private:
    std::unique_ptr<QTemporaryDir> m_config;
};

void LoginItemTest::init() {
    // Replacing the pointer destroys the previous QTemporaryDir, which deletes its folder. Qt Test
    // calls this before each data row too, so no row sees an entry left by the one before.
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    // This also undoes unwritableConfigFolderFails(), which points the variable at a plain file.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
}

// The expected texts carry two layers: the quoting of an Exec argument, then the escaping of a
// desktop-entry string. A double quote first becomes \" and then \\" because the backslash itself
// is escaped.
void LoginItemTest::quotesExecArguments_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("quoted");

    QTest::newRow("plain") << "/usr/bin/velotta-sync"
                           << R"("/usr/bin/velotta-sync")";
    QTest::newRow("space") << "/opt/Velotta Sync/app"
                           << R"("/opt/Velotta Sync/app")";
    QTest::newRow("double quote") << R"(/a"b)"
                                  << R"("/a\\"b")";
    // One backslash is doubled by the quoting and doubled again by the string escaping: 1, 2, 4.
    QTest::newRow("backslash: four") << R"(/a\b)"
                                     << R"("/a\\\\b")";
    QTest::newRow("dollar") << "/a$HOME"
                            << R"("/a\\$HOME")";
    QTest::newRow("backtick") << "/a`id`"
                              << R"("/a\\`id\\`")";
    // A single % would start a field code such as %f, so a literal one is written twice.
    QTest::newRow("percent") << "/100%/app"
                             << R"("/100%%/app")";
    // The x delimiter is needed because the expected text contains a parenthesis followed by a
    // quote, which would end a plain raw string early.
    QTest::newRow("single quote and shell signs") << "/it's <&|;>~*?#()"
                                                  << R"x("/it's <&|;>~*?#()")x";
    // The argument holds a real line break and tab, the expected text a backslash and a letter. A
    // real line break would cut the Exec line in two.
    QTest::newRow("newline and tab") << "/a\nb\tc"
                                     << R"("/a\nb\tc")";
    QTest::newRow("unicode") << "/home/zoë/Vélo"
                             << R"("/home/zoë/Vélo")";
    // Without the quotes an empty argument would vanish from the command line.
    QTest::newRow("empty") << ""
                           << R"("")";
}

void LoginItemTest::quotesExecArguments() {
    QFETCH(QString, argument);
    QFETCH(QString, quoted);
    QCOMPARE(LoginItem::quoteExecArgument(argument), quoted);
}

void LoginItemTest::desktopLaunchesTheExactCommand() {
    // GLib's desktop-entry launcher (what GNOME and most autostart runners use) must hand the
    // program exactly the path and arguments we registered.
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        QSKIP("gio is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // No % in the folder: GLib looks for the program before it undoes the %% escape.
    const QString folder = dir.filePath(QStringLiteral(R"(Velotta "Sync" $HOME `x` \ it's)"));
    QVERIFY(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/velotta-sync");
    const QString record = dir.filePath(QStringLiteral("launched"));
    {
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // A NUL after each argument keeps the one with a line break in one piece. Writing to a
        // .part file and renaming it means the record appears only when it is complete.
        script.write(
            "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\0' \"$a\"; done > \"$VELOTTA_RECORD.part\"\n"
            "mv \"$VELOTTA_RECORD.part\" \"$VELOTTA_RECORD\"\n");
        // Linux refuses to run a file that is still open for writing, so the script is closed
        // before the launch.
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
    }
    const QStringList command{program, QStringLiteral("--headless"), QStringLiteral("two words"),
                              QStringLiteral("line\nbreak"), QStringLiteral("%f")};

    LoginItem item(QStringLiteral("app.velotta.sync.test"), command);
    QVERIFY(item.registerItem());

    QProcess launch;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELOTTA_RECORD"), record);
    launch.setProcessEnvironment(environment);
    launch.start(gio, {QStringLiteral("launch"), item.filePath()});
    QVERIFY(launch.waitForFinished());
    QVERIFY2(launch.exitCode() == 0, launch.readAllStandardError().constData());

    // gio may return before the launched script has finished, so the record is polled for.
    QTRY_VERIFY(QFile::exists(record));
    QFile launched(record);
    QVERIFY(launched.open(QIODevice::ReadOnly));
    QStringList arguments;
    // Five arguments end in five NULs, which split into six parts with an empty one at the end.
    // The first part is $0, so the program's path is compared as well.
    for (const QByteArray& part : launched.readAll().split('\0'))
        arguments << QString::fromUtf8(part);
    arguments.removeLast(); // after the last NUL
    QCOMPARE(arguments, command);
}

void LoginItemTest::registersAndUnregisters() {
    LoginItem item(QStringLiteral("app.velotta.sync"), {QStringLiteral("/opt/velotta/velotta-sync")});
    const QString expectedPath = m_config->path() + QStringLiteral("/autostart/app.velotta.sync.desktop");
    QCOMPARE(item.filePath(), expectedPath);
    QCOMPARE(item.status(), LoginItem::Status::notRegistered);
    QVERIFY(item.unregisterItem()); // nothing to remove is fine

    QVERIFY(item.registerItem());
    QCOMPARE(item.status(), LoginItem::Status::enabled);
    QVERIFY(item.isEnabled());
    QFile file(expectedPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray entry = file.readAll();
    QVERIFY(entry.startsWith("[Desktop Entry]\n"));
    // The line breaks on both sides pin the key to a whole line of its own.
    QVERIFY(entry.contains("\nType=Application\n"));
    QVERIFY(entry.contains("\nExec=\"/opt/velotta/velotta-sync\"\n"));
    file.close();

    QVERIFY(item.unregisterItem());
    QCOMPARE(item.status(), LoginItem::Status::notRegistered);
    QVERIFY(!QFile::exists(expectedPath));

    // A user who turned it off in the desktop's settings is overridden only by registering again.
    QVERIFY(QDir().mkpath(m_config->path() + QStringLiteral("/autostart")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nExec=/old/path\nHidden=true\n");
    file.close();
    QCOMPARE(item.status(), LoginItem::Status::disabled);
    // Registering replaces the handwritten entry, so its Hidden=true no longer counts.
    QVERIFY(item.registerItem());
    QCOMPARE(item.status(), LoginItem::Status::enabled);
}

void LoginItemTest::statusComesFromTheFile_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<LoginItem::Status>("status");

    QTest::newRow("plain entry") << QByteArray("[Desktop Entry]\nType=Application\nExec=x\n")
                                 << LoginItem::Status::enabled;
    QTest::newRow("Hidden=true") << QByteArray("[Desktop Entry]\nExec=x\nHidden=true\n")
                                 << LoginItem::Status::disabled;
    QTest::newRow("Hidden = true, spaced")
        << QByteArray("[Desktop Entry]\nExec=x\nHidden = true\n") << LoginItem::Status::disabled;
    QTest::newRow("Hidden=false") << QByteArray("[Desktop Entry]\nExec=x\nHidden=false\n")
                                  << LoginItem::Status::enabled;
    QTest::newRow("turned off in GNOME")
        << QByteArray("[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=false\n")
        << LoginItem::Status::disabled;
    // Keys count only inside the [Desktop Entry] group; the same key under an action leaves the
    // item enabled.
    QTest::newRow("Hidden in another group")
        << QByteArray("[Desktop Entry]\nExec=x\n[Desktop Action quit]\nHidden=true\n")
        << LoginItem::Status::enabled;
    QTest::newRow("comment") << QByteArray("[Desktop Entry]\nExec=x\n# Hidden=true\n")
                             << LoginItem::Status::enabled;
}

// The item's command is /x while the entries say Exec=x, so the status does not depend on the
// command matching.
void LoginItemTest::statusComesFromTheFile() {
    QFETCH(QByteArray, entry);
    QFETCH(LoginItem::Status, status);
    LoginItem item(QStringLiteral("app.velotta.sync"), {QStringLiteral("/x")});
    QVERIFY(QDir().mkpath(m_config->path() + QStringLiteral("/autostart")));
    QFile file(item.filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(entry);
    // Closing flushes the entry to disk, where status() looks for it.
    file.close();
    QCOMPARE(item.status(), status);
}

void LoginItemTest::unwritableConfigFolderFails() {
    // The config "folder" is a file: nothing can be created under it.
    QFile blocker(m_config->filePath(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A path below a regular file cannot be created even by root, whom a read-only folder would
    // not stop.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker.fileName()));
    LoginItem item(QStringLiteral("app.velotta.sync"), {QStringLiteral("/x")});
    QVERIFY(!item.registerItem());
    QCOMPARE(item.status(), LoginItem::Status::notRegistered);
}

void LoginItemTest::defaultsToThisApp() {
    LoginItem item;
    QCOMPARE(item.filePath(), m_config->path() + QStringLiteral("/autostart/") +
                                  QString::fromUtf8(config::bundleId) + QStringLiteral(".desktop"));
    QVERIFY(item.registerItem());
    QFile file(item.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The expected value goes through the same quoting, so the test also holds when the build
    // folder's path has spaces.
    QVERIFY(file.readAll().contains(
        "Exec=" + LoginItem::quoteExecArgument(QCoreApplication::applicationFilePath()).toUtf8()));
}

QTEST_GUILESS_MAIN(LoginItemTest)
#include "tst_loginitem.moc"
