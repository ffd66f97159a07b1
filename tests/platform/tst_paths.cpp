/*
 * Checks that Paths tells two kinds of home apart: homeDirectory() and defaultZwiftFolder() must
 * follow the user database whatever HOME says, while ledgerPath() must follow XDG_DATA_HOME and,
 * without it, HOME. The tests point these variables at temporary folders and leave them changed
 * for the rest of the process, so a new test has to set the ones it depends on.
 */
#include "platform/paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <pwd.h>
#include <unistd.h>

using namespace velotta;

class PathsTest : public QObject {
    Q_OBJECT

private slots:
    void homeComesFromTheUserDatabase();
    void ledgerLivesInTheDataFolder();
    void zwiftFolderIsUnderTheRealHome();
};

namespace {
QString databaseHome() {
    // Looks the user up by id, so HOME plays no part. Without an entry the result is empty, which
    // makes the callers skip.
    const passwd* entry = getpwuid(getuid());
    return entry ? QString::fromUtf8(entry->pw_dir) : QString();
}
} // namespace

void PathsTest::homeComesFromTheUserDatabase() {
    const QString expected = databaseHome();
    if (expected.isEmpty())
        QSKIP("this user has no entry in the user database");
    // A process whose HOME points elsewhere (a sandbox, a test session) still finds the real one.
    QTemporaryDir elsewhere;
    qputenv("HOME", QFile::encodeName(elsewhere.path()));
    QCOMPARE(Paths::homeDirectory(), expected);
}

void PathsTest::ledgerLivesInTheDataFolder() {
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QCOMPARE(Paths::applicationSupportDirectory(), data.path());
    QCOMPARE(Paths::ledgerPath(), data.path() + QStringLiteral("/Velotta/sent.json"));

    QTemporaryDir home;
    // With the variable gone the ledger falls back to .local/share under HOME, not under the home
    // from the user database.
    qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    QCOMPARE(Paths::ledgerPath(), home.path() + QStringLiteral("/.local/share/Velotta/sent.json"));
}

void PathsTest::zwiftFolderIsUnderTheRealHome() {
    const QString home = databaseHome();
    if (home.isEmpty())
        QSKIP("this user has no entry in the user database");
    QTemporaryDir elsewhere;
    qputenv("HOME", QFile::encodeName(elsewhere.path()));
    QCOMPARE(Paths::defaultZwiftFolder(),
             QDir::cleanPath(home + QStringLiteral("/Documents/Zwift/Activities")));
}

QTEST_GUILESS_MAIN(PathsTest)
#include "tst_paths.moc"
