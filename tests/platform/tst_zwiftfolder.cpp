// Finding Zwift's activities folder among the places Wine, Proton and Lutris put it, in a home
// built for each case.
#include "platform/zwiftfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velotta;

namespace {

// One activities folder of a layout: where it is (relative to the home) and how many hours ago
// its newest ride was written; -1 for a folder without rides.
struct Folder {
    QString path;
    // Zero or more puts rides into the folder; a negative number makes makeFolder() stop once the
    // folder exists.
    int rideHoursAgo = -1;
};

// The path below a Steam library root. The rows put different roots in front of it, such as
// .local/share/Steam/ or disk/SteamLibrary/.
const QString proton =
    QStringLiteral("steamapps/compatdata/1234/pfx/drive_c/users/steamuser/Documents/Zwift/Activities");

bool makeFolder(const QDir& home, const Folder& folder) {
    const QString path = home.filePath(folder.path);
    if (!QDir().mkpath(path))
        return false;
    if (folder.rideHoursAgo < 0)
        return true;
    // Hours become seconds to go back: 48 gives -172800. Times count from now, so only their order
    // between folders matters, not the date of the run.
    const QDateTime written = QDateTime::currentDateTimeUtc().addSecs(-3600LL * folder.rideHoursAgo);
    for (const QString& name : {QStringLiteral("older.fit"), QStringLiteral("newest.FIT")}) {
        QFile ride(QDir(path).filePath(name));
        // flush() has to come before the time is set. Bytes still in the buffer would be written
        // on closing, and that write would set the modification time back to now.
        if (!ride.open(QIODevice::WriteOnly) || ride.write("ride") != 4 || !ride.flush())
            return false;
        // With rideHoursAgo = 48, newest.FIT is 2 days old and older.fit 32 days. The later of the
        // two is the time the folder should be judged by.
        const QDateTime time = name == QStringLiteral("older.fit") ? written.addDays(-30) : written;
        if (!ride.setFileTime(time, QFileDevice::FileModificationTime))
            return false;
    }
    // Something newer that is not a ride must not count.
    QFile notes(QDir(path).filePath(QStringLiteral("notes.txt")));
    // Left with the current time in every folder that has rides. A search that counted any file
    // would see all of these folders as just used, and the hours in the layout would no longer
    // decide.
    return notes.open(QIODevice::WriteOnly);
}

} // namespace

class ZwiftFolderTest : public QObject {
    Q_OBJECT

private slots:
    void findsTheFolder_data();
    void findsTheFolder();
    void linkedSteamFoldersCountOnce();
    void systemEnvironment();
};

// Each row gives the folders to build, three optional settings and the path to be found. An empty
// setting means that it is absent, not that it points at the home.
void ZwiftFolderTest::findsTheFolder_data() {
    QTest::addColumn<QList<Folder>>("layout");
    QTest::addColumn<QString>("documents");  // the desktop's documents folder, relative to home
    QTest::addColumn<QString>("winePrefix"); // $WINEPREFIX, relative to home
    QTest::addColumn<QString>("library");    // an extra Steam library listed by native Steam
    QTest::addColumn<QString>("expected");   // relative to home

    const QString home = QStringLiteral("Documents/Zwift/Activities");
    // The user folder inside the prefix is called rider whoever runs the test, so a search built
    // from the current account's name would miss it.
    const QString wine = QStringLiteral(".wine/drive_c/users/rider/Documents/Zwift/Activities");

    // Nothing is created at the expected path here, so the default is returned even though it does
    // not exist.
    QTest::newRow("nothing: Zwift's own default") << QList<Folder>{} << ""
                                                  << ""
                                                  << "" << home;
    QTest::newRow("home documents") << QList<Folder>{{home, 2}} << ""
                                    << ""
                                    << "" << home;
    // Only the documents setting leads to this folder, as its name is not the English one.
    QTest::newRow("localised documents") << QList<Folder>{{"Dokumente/Zwift/Activities", 2}} << "Dokumente"
                                         << ""
                                         << ""
                                         << "Dokumente/Zwift/Activities";
    QTest::newRow("wine") << QList<Folder>{{wine, 2}} << ""
                          << ""
                          << "" << wine;
    QTest::newRow("old wine, My Documents")
        << QList<Folder>{{".wine/drive_c/users/rider/My Documents/Zwift/Activities", 2}} << ""
        << ""
        << ""
        << ".wine/drive_c/users/rider/My Documents/Zwift/Activities";
    // The prefix lies outside .wine and Games, so the winePrefix setting is what leads to it.
    QTest::newRow("WINEPREFIX")
        << QList<Folder>{{"prefixes/zwift/drive_c/users/rider/Documents/Zwift/Activities", 2}} << ""
        << "prefixes/zwift"
        << ""
        << "prefixes/zwift/drive_c/users/rider/Documents/Zwift/Activities";
    QTest::newRow("proton, native Steam") << QList<Folder>{{".local/share/Steam/" + proton, 2}} << ""
                                          << ""
                                          << ""
                                          << ".local/share/Steam/" + proton;
    QTest::newRow("proton, ~/.steam/steam") << QList<Folder>{{".steam/steam/" + proton, 2}} << ""
                                            << ""
                                            << ""
                                            << ".steam/steam/" + proton;
    QTest::newRow("proton, Flatpak Steam")
        << QList<Folder>{{".var/app/com.valvesoftware.Steam/.local/share/Steam/" + proton, 2}} << ""
        << ""
        << ""
        << ".var/app/com.valvesoftware.Steam/.local/share/Steam/" + proton;
    // The library sits in a folder of no special name. The way to it is the libraryfolders.vdf
    // that findsTheFolder() writes when this column is filled.
    QTest::newRow("proton, extra Steam library") << QList<Folder>{{"disk/SteamLibrary/" + proton, 2}} << ""
                                                 << ""
                                                 << "disk/SteamLibrary"
                                                 << "disk/SteamLibrary/" + proton;
    QTest::newRow("lutris") << QList<Folder>{{"Games/zwift/drive_c/users/rider/Documents/Zwift/Activities",
                                              2}}
                            << ""
                            << ""
                            << ""
                            << "Games/zwift/drive_c/users/rider/Documents/Zwift/Activities";
    // Rides from 1 hour ago beat those from 48 hours ago, although the home folder is the usual
    // default.
    QTest::newRow("newest ride wins over the home folder")
        << QList<Folder>{{home, 48}, {".local/share/Steam/" + proton, 1}} << ""
        << ""
        << ""
        << ".local/share/Steam/" + proton;
    // The ages are 1, 3 and 2 hours, so the home folder wins. It is built first, which means that
    // neither the last folder made nor a prefix as such is preferred.
    QTest::newRow("newest ride wins over a prefix")
        << QList<Folder>{{home, 1},
                         {wine, 3},
                         {"Games/zwift/drive_c/users/rider/Documents/Zwift/Activities", 2}}
        << ""
        << ""
        << "" << home;
    // Rides 500 hours old, almost three weeks, still count for more than a folder with none.
    QTest::newRow("rides beat an empty folder looked at first")
        << QList<Folder>{{home, -1}, {wine, 500}} << ""
        << ""
        << "" << wine;
    // With no ride times to compare, the order of the search decides, and Wine's prefix comes
    // before Steam's.
    QTest::newRow("no rides anywhere: the first found")
        << QList<Folder>{{wine, -1}, {".local/share/Steam/" + proton, -1}} << ""
        << ""
        << "" << wine;
}

void ZwiftFolderTest::findsTheFolder() {
    QFETCH(QList<Folder>, layout);
    QFETCH(QString, documents);
    QFETCH(QString, winePrefix);
    QFETCH(QString, library);
    QFETCH(QString, expected);

    // A new home for each row, so that folders of an earlier row cannot be found in a later one.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir home(root.path());
    for (const Folder& folder : layout)
        QVERIFY(makeFolder(home, folder));
    // Decoys that must never be taken: a prefix without the Zwift folder, a Steam game without one.
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Games/other/drive_c/users/rider/Documents"))));
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".local/share/Steam/steamapps/compatdata/99/pfx"))));
    if (!library.isEmpty()) {
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".local/share/Steam/steamapps"))));
        // The file is closed at the end of this block, which writes out its buffer before the
        // search reads it.
        QFile vdf(home.filePath(QStringLiteral(".local/share/Steam/steamapps/libraryfolders.vdf")));
        QVERIFY(vdf.open(QIODevice::WriteOnly));
        // Entry 0 is the native Steam folder itself and entry 1 the extra library, both as
        // absolute paths. Tabs, quotes and the additional label key follow the nested layout of
        // Steam's own file.
        vdf.write(QStringLiteral("\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"%1\"\n\t}\n"
                                 "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"%2\"\n\t\t\"label\"\t\t\"\"\n\t}\n}\n")
                      .arg(home.filePath(QStringLiteral(".local/share/Steam")), home.filePath(library))
                      .toUtf8());
    }

    ZwiftFolder::Environment environment;
    environment.home = home.path();
    // The empty case needs its own branch: filePath() of an empty name returns the home itself,
    // which would turn an absent setting into a real folder.
    environment.documentsFolder = documents.isEmpty() ? QString() : home.filePath(documents);
    environment.winePrefix = winePrefix.isEmpty() ? QString() : home.filePath(winePrefix);
    QCOMPARE(ZwiftFolder::findDefault(environment), home.filePath(expected));
    // The background search gets the same environment and must come to the same answer as the
    // direct call.
    auto background = ZwiftFolder::findDefaultInBackground(environment);
    background.waitForFinished();
    QCOMPARE(background.result(), home.filePath(expected));
}

void ZwiftFolderTest::linkedSteamFoldersCountOnce() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir home(root.path());
    QVERIFY(makeFolder(home, {".local/share/Steam/" + proton, 1}));
    // QFile::link() does not create missing parents, so .steam has to exist before the link is
    // made in it.
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".steam"))));
    QVERIFY(QFile::link(home.filePath(QStringLiteral(".local/share/Steam")),
                        home.filePath(QStringLiteral(".steam/steam"))));

    ZwiftFolder::Environment environment;
    environment.home = home.path();
    // The activities folder can now be reached through .local/share/Steam and through
    // .steam/steam. Comparing the paths as text would give 2 candidates; the one real folder must
    // be listed once.
    const QStringList found = ZwiftFolder::candidates(environment);
    QCOMPARE(found.size(), 1);
}

void ZwiftFolderTest::systemEnvironment() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir home(root.path());
    QVERIFY(home.mkpath(QStringLiteral(".config")));
    QVERIFY(home.mkpath(QStringLiteral("Dokumente")));
    QFile dirs(home.filePath(QStringLiteral(".config/user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    // $HOME is written literally, as in a real user-dirs.dirs, and has to be replaced when the
    // file is read. The result expected below is the Dokumente folder in the temporary home.
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    dirs.close();
    // The three variables are set before system() is called, because it takes its values from
    // them. They stay changed afterwards, which harms no other test here since this slot runs
    // last.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    qputenv("WINEPREFIX", QFile::encodeName(home.filePath(QStringLiteral("prefix"))));

    const auto environment = ZwiftFolder::Environment::system();
    QCOMPARE(environment.documentsFolder, home.filePath(QStringLiteral("Dokumente")));
    // The prefix folder was never created: the variable's path is handed on without a check that
    // it exists.
    QCOMPARE(environment.winePrefix, home.filePath(QStringLiteral("prefix")));
    // Only checked for being filled, so this test does not depend on whether the home follows
    // HOME.
    QVERIFY(!environment.home.isEmpty());
}

QTEST_GUILESS_MAIN(ZwiftFolderTest)
#include "tst_zwiftfolder.moc"
