#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

namespace velotta::ZwiftFolder {

// Where to look for Zwift's activities folder. Zwift has no Linux build: riders run it under Wine,
// Proton (Steam) or Lutris, so its "Documents" usually sits inside a Wine prefix, not in the home.
struct Environment {
    QString home;            // the rider's real home directory
    QString documentsFolder; // the desktop's documents folder (localised, e.g. ~/Dokumente); may be empty
    QString winePrefix;      // $WINEPREFIX; may be empty

    // This process's: the real home (Paths::homeDirectory), the documents folder from
    // user-dirs.dirs and $WINEPREFIX.
    static Environment system();
};

// Every activities folder that exists, in the order looked at: <documents>/Zwift/Activities,
// ~/Documents/Zwift/Activities, then drive_c/users/*/Documents/Zwift/Activities inside the Wine
// prefixes $WINEPREFIX and ~/.wine, Steam's Proton prefixes (steamapps/compatdata/*/pfx of the
// native, the Flatpak and every extra library folder Steam lists) and Lutris prefixes (~/Games/*).
// A folder reached twice (Steam's folders are often links to one another) is listed once.
// Reads the disk: keep it off the main thread.
QStringList candidates(const Environment& environment);

// The default activities folder: of the candidates, the one holding the newest ride (.fit by
// modification time); when none holds a ride, the first candidate; when there is none, Zwift's
// own default <home>/Documents/Zwift/Activities. The rider's saved choice, when there is one,
// always comes before this. Reads the disk: keep it off the main thread.
QString findDefault(const Environment& environment);

// findDefault() on a pool thread, for the main thread to await (co_await with qcorofuture.h).
QFuture<QString> findDefaultInBackground(Environment environment);

} // namespace velotta::ZwiftFolder
