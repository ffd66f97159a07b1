/*
 * Checks what Preferences keeps in its file by writing with one object and reading with another,
 * which stands for a restart of the application. The tests share one temporary folder but use
 * different file names in it, so no test sees values another has written. The last test builds
 * Preferences without a path and redirects XDG_CONFIG_HOME first, which keeps it away from the
 * user's own settings.
 */
#include "platform/preferences.h"

#include <velotta/config.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace velotta;

class PreferencesTest : public QObject {
    Q_OBJECT

private slots:
    void startsEmpty();
    void folderPathSurvivesARestart_data();
    void folderPathSurvivesARestart();
    void openAtLoginSetIsOnlyItsPresence();
    void defaultFileLivesInTheConfigFolder();

private:
    QTemporaryDir m_dir;
};

void PreferencesTest::startsEmpty() {
    Preferences preferences(m_dir.filePath("empty.conf"));
    QCOMPARE(preferences.zwiftFolderPath(), std::nullopt);
    QVERIFY(!preferences.hasOpenAtLoginSet());
}

void PreferencesTest::folderPathSurvivesARestart_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/home/rider/Documents/Zwift/Activities";
    QTest::newRow("spaces and commas") << "/home/rider/My Rides, 2025/Zwift";
    // A raw string, so the backslash and the quote reach the test as they stand. Characters such
    // as ; = [ ] have a meaning in an INI file and must come back unchanged.
    QTest::newRow("ini specials") << R"(/a=b;c#d[e]\f"g'h%i)";
    QTest::newRow("unicode") << "/home/zoë/Vélo/🚴";
    QTest::newRow("trailing space") << "/home/rider/Zwift ";
    QTest::newRow("missing folder, as stored") << "/no/such/folder";
}

void PreferencesTest::folderPathSurvivesARestart() {
    QFETCH(QString, path);
    const QString file = m_dir.filePath(QStringLiteral("%1.conf").arg(QTest::currentDataTag()));
    {
        // The block destroys the writer before the file is opened again. There is no sync() here,
        // so ending the object's life has to be enough for the path to be found.
        Preferences preferences(file);
        preferences.setZwiftFolderPath(path);
    }
    Preferences reopened(file);
    QCOMPARE(reopened.zwiftFolderPath(), std::optional(path));
    QVERIFY(!reopened.hasOpenAtLoginSet());
}

void PreferencesTest::openAtLoginSetIsOnlyItsPresence() {
    const QString file = m_dir.filePath("login.conf");
    {
        Preferences preferences(file);
        preferences.setOpenAtLoginSet();
        QVERIFY(preferences.hasOpenAtLoginSet());
    }
    QVERIFY(Preferences(file).hasOpenAtLoginSet());

    // Whatever value someone left there, the key counts as set.
    QFile edited(m_dir.filePath("edited.conf"));
    QVERIFY(edited.open(QIODevice::WriteOnly));
    edited.write("[General]\nopenAtLoginSet=false\n");
    // Closing writes out QFile's buffer; until then a reader could find the file still empty.
    edited.close();
    QVERIFY(Preferences(edited.fileName()).hasOpenAtLoginSet());
}

void PreferencesTest::defaultFileLivesInTheConfigFolder() {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
    {
        Preferences preferences;
        preferences.setZwiftFolderPath(QStringLiteral("/rides"));
        preferences.sync();
    }
    const QString expected =
        m_dir.filePath(QStringLiteral("config/Velotta/%1.conf").arg(QString::fromUtf8(config::bundleId)));
    QVERIFY2(QFile::exists(expected), qPrintable(expected));
    QCOMPARE(Preferences().zwiftFolderPath(), std::optional(QStringLiteral("/rides")));
}

QTEST_GUILESS_MAIN(PreferencesTest)
#include "tst_preferences.moc"
