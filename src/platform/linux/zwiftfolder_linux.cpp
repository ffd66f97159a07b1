/*
 * Looks for the folder Zwift saves its activities in, under the user's documents and inside Wine
 * prefixes, those of Steam's games included. candidates() turns an Environment into a list of
 * paths, in order of preference, and keeps the folders that exist; findDefault() then picks the
 * one with the most recently written ride. The search blocks on the disk, so
 * findDefaultInBackground() hands it to offThread().
 */
#include "platform/zwiftfolder.h"

#include "core/offthread.h"

#include "platform/paths.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <optional>

namespace velotta::ZwiftFolder {

namespace {

const QString activities = QStringLiteral("Zwift/Activities");

// Full paths of the direct subfolders, hidden ones included, sorted by name so that the order of
// the candidates is stable. A folder that does not exist gives an empty list, so callers need not
// check first.
QStringList subfolders(const QString& folder) {
    QStringList found;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& name : names)
        found << dir.filePath(name);
    return found;
}

// The activities folders a Wine prefix may hold: one per Windows user of the prefix. Wine before
// 5.0 named the documents folder "My Documents".
QStringList inPrefix(const QString& prefix) {
    QStringList found;
    for (const QString& user : subfolders(prefix + QStringLiteral("/drive_c/users"))) {
        found << user + QStringLiteral("/Documents/") + activities;
        found << user + QStringLiteral("/My Documents/") + activities;
    }
    return found;
}

// The extra library folders a Steam installation lists in libraryfolders.vdf ("path" "<folder>").
QStringList steamLibraries(const QString& steam) {
    QStringList libraries;
    // A backslash takes the next character with it, so an escaped quote does not end the path.
    static const QRegularExpression pathLine(QStringLiteral(R"re("path"\s+"((?:[^"\\]|\\.)*)")re"));
    for (const QString& name :
         {QStringLiteral("/steamapps/libraryfolders.vdf"), QStringLiteral("/config/libraryfolders.vdf")}) {
        QFile file(steam + name);
        // A file over 1 MiB is passed over rather than read into memory.
        if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = pathLine.globalMatch(text); match.hasNext();) {
            QString path = match.next().captured(1);
            path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
            // A relative path would be resolved against the process's current directory, so it is
            // dropped.
            if (QDir::isAbsolutePath(path))
                libraries << path;
        }
    }
    return libraries;
}

QStringList prefixes(const Environment& environment) {
    const QDir home(environment.home);
    QStringList found;
    if (!environment.winePrefix.isEmpty())
        found << environment.winePrefix;
    found << home.filePath(QStringLiteral(".wine"));

    QStringList steams{home.filePath(QStringLiteral(".steam/steam")),
                       home.filePath(QStringLiteral(".local/share/Steam")),
                       home.filePath(QStringLiteral(".var/app/com.valvesoftware.Steam/.local/share/Steam"))};
    // Each Steam folder is itself a library, followed by those it lists. The same library may turn
    // up several times; candidates() removes the repeats.
    QStringList libraries = steams;
    for (const QString& steam : std::as_const(steams))
        libraries << steamLibraries(steam);
    for (const QString& library : std::as_const(libraries)) {
        for (const QString& game : subfolders(library + QStringLiteral("/steamapps/compatdata")))
            found << game + QStringLiteral("/pfx");
    }

    // Every folder in ~/Games is tried as a prefix. One without drive_c/users adds nothing, since
    // subfolders() finds nothing there.
    found << subfolders(home.filePath(QStringLiteral("Games")));
    return found;
}

// When the newest ride in the folder was written; nothing when it holds none.
std::optional<QDateTime> newestRide(const QString& folder) {
    std::optional<QDateTime> newest;
    QDirIterator rides(folder, {QStringLiteral("*.fit")}, QDir::Files);
    while (rides.hasNext()) {
        rides.next();
        const QDateTime modified = rides.fileInfo().lastModified();
        // The first ride is taken as it is, later ones only when newer.
        if (!newest || modified > *newest)
            newest = modified;
    }
    return newest;
}

} // namespace

Environment Environment::system() {
    Environment environment;
    environment.home = Paths::homeDirectory();
    environment.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    environment.winePrefix = qEnvironmentVariable("WINEPREFIX");
    return environment;
}

QStringList candidates(const Environment& environment) {
    QStringList looked;
    // QDir takes an empty path for the current directory, hence the check.
    if (!environment.documentsFolder.isEmpty())
        looked << QDir(environment.documentsFolder).filePath(activities);
    looked << QDir(environment.home).filePath(QStringLiteral("Documents/") + activities);
    for (const QString& prefix : prefixes(environment))
        looked << inPrefix(prefix);

    QStringList found;
    QSet<QString> seen;
    for (const QString& folder : std::as_const(looked)) {
        const QFileInfo info(folder);
        if (!info.isDir())
            continue;
        // Links are resolved for the comparison only: two paths to one folder count once, and the
        // result keeps the path that was looked up first.
        const QString real = info.canonicalFilePath();
        if (seen.contains(real))
            continue;
        seen.insert(real);
        found << QDir::cleanPath(folder);
    }
    return found;
}

QString findDefault(const Environment& environment) {
    const QStringList found = candidates(environment);
    QString best;
    std::optional<QDateTime> bestRide;
    for (const QString& folder : found) {
        const auto ride = newestRide(folder);
        // Folders without rides are not considered here. On equal times the earlier candidate
        // stays, because only a strictly newer ride replaces it.
        if (ride && (!bestRide || *ride > *bestRide)) {
            best = folder;
            bestRide = ride;
        }
    }
    if (!best.isEmpty())
        return best;
    // No folder holds a ride: the first existing one wins, in the order of candidates().
    if (!found.isEmpty())
        return found.constFirst();
    // Nothing exists yet, so this is only the expected place; callers cannot take it for an
    // existing folder.
    return QDir::cleanPath(environment.home + QStringLiteral("/Documents/") + activities);
}

QFuture<QString> findDefaultInBackground(Environment environment) {
    // The task owns its Environment, so it does not depend on the caller's still being alive.
    return offThread([environment = std::move(environment)] { return findDefault(environment); });
}

} // namespace velotta::ZwiftFolder
