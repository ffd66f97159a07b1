/*
 * Describes a folder tree as a map from relative path to entry, filled either from disk by scan()
 * or from JSON by parse(), so that the two can be compared entry by entry. scan() leaves the
 * bundle and team identifiers empty, while parse() demands both. Each of them gives a whole
 * manifest or nothing: one bad entry discards the rest. linksStayInside() works on the map alone
 * and never touches the disk.
 */
#include "updates/bundlemanifest.h"

#include "updates/foldernames.h"
#include "updates/regularfile.h"
#include "updates/updates.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cmath>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotta {

namespace {

// toJson() writes these words and parse() matches them, so changing one makes manifests already
// written unreadable.
constexpr char kindFile[] = "file";
constexpr char kindDirectory[] = "directory";
constexpr char kindLink[] = "link";

// Reads the file through the hash piece by piece, and gives 64 lower-case hex digits. A file that
// can't be opened or read to its end gives nothing, never the hash of a part.
std::optional<QByteArray> sha256Of(const QString& path) {
    QFile file;
    if (!RegularFile::open(path, file)) {
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        return std::nullopt;
    }
    return hash.result().toHex();
}

// Walks one folder without following links; false on anything unreadable or of another kind.
bool walk(const QString& root, const QString& relative, std::map<QString, BundleManifest::Entry>& entries) {
    const QString folder = relative.isEmpty() ? root : root + u'/' + relative;
    const std::optional<QStringList> names = folderNames(QFile::encodeName(folder));
    if (!names) {
        return false;
    }

    for (const QString& name : *names) {
        const QString path = relative.isEmpty() ? name : relative + u'/' + name;
        // A manifest can't hold its own hash, nor that of the signature made over it. The whole
        // relative path is compared, so a file of the same name in another folder is still listed.
        if (path == QLatin1String(Updates::manifestFile) || path == QLatin1String(Updates::signatureFile)) {
            continue;
        }
        const QByteArray full = QFile::encodeName(root + u'/' + path);
        struct stat info {};
        // lstat describes a link itself; stat would describe what it points to, and links would be
        // listed as files or folders.
        if (::lstat(full.constData(), &info) != 0) {
            return false;
        }
        BundleManifest::Entry entry;
        if (S_ISREG(info.st_mode)) {
            entry.kind = BundleManifest::Entry::Kind::file;
            entry.size = info.st_size;
            // Keeps the permission, setuid, setgid and sticky bits and drops the file type:
            // 0100755 becomes 0755.
            entry.mode = info.st_mode & 07777;
            const auto hash = sha256Of(root + u'/' + path);
            if (!hash) {
                return false;
            }
            entry.sha256 = *hash;
        } else if (S_ISDIR(info.st_mode)) {
            entry.kind = BundleManifest::Entry::Kind::directory;
            entry.mode = info.st_mode & 07777;
        } else if (S_ISLNK(info.st_mode)) {
            entry.kind = BundleManifest::Entry::Kind::link;
            // The spare byte reveals a cut-off target. For a size of 10 the buffer holds 11: a
            // result of 10 is complete, while 11 means that the link has grown and may not have
            // fitted. Some file systems report size 0 for links, hence the fixed buffer.
            QByteArray target(info.st_size > 0 ? info.st_size + 1 : 4096, '\0');
            const ssize_t length = ::readlink(full.constData(), target.data(), size_t(target.size()));
            if (length < 0 || length >= target.size()) {
                return false;
            }
            target.truncate(length);
            entry.target = QFile::decodeName(target);
        } else {
            return false;
        }
        entries.emplace(path, entry);
        // Only real folders are entered, so a link back to a parent can't make the walk endless.
        if (entry.kind == BundleManifest::Entry::Kind::directory && !walk(root, path, entries)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<BundleManifest> BundleManifest::scan(const QString& bundlePath) {
    struct stat info {};
    // A link to a bundle is refused as well, since lstat doesn't report it as a folder.
    if (::lstat(QFile::encodeName(bundlePath).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    BundleManifest manifest;
    if (!walk(bundlePath, QString(), manifest.entries)) {
        return std::nullopt;
    }
    return manifest;
}

QByteArray BundleManifest::toJson() const {
    QJsonArray list;
    // The map is sorted by path, so the list doesn't depend on the order in which the file system
    // returned the names.
    for (const auto& [path, entry] : entries) {
        QJsonObject item{{QStringLiteral("path"), path}};
        switch (entry.kind) {
        case Entry::Kind::file:
            item.insert(QStringLiteral("kind"), QLatin1String(kindFile));
            item.insert(QStringLiteral("size"), entry.size);
            item.insert(QStringLiteral("sha256"), QString::fromLatin1(entry.sha256));
            // Octal, at least four digits: 0644 is written as "0644" and 04755 as "4755".
            item.insert(QStringLiteral("mode"), QString::number(entry.mode, 8).rightJustified(4, u'0'));
            break;
        case Entry::Kind::directory:
            item.insert(QStringLiteral("kind"), QLatin1String(kindDirectory));
            item.insert(QStringLiteral("mode"), QString::number(entry.mode, 8).rightJustified(4, u'0'));
            break;
        case Entry::Kind::link:
            item.insert(QStringLiteral("kind"), QLatin1String(kindLink));
            item.insert(QStringLiteral("target"), entry.target);
            break;
        }
        list.append(item);
    }
    const QJsonObject root{{QStringLiteral("bundleID"), bundleID},
                           {QStringLiteral("teamID"), teamID},
                           {QStringLiteral("entries"), list}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<BundleManifest> BundleManifest::parse(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    if (!root.value(u"bundleID").isString() || !root.value(u"teamID").isString() ||
        !root.value(u"entries").isArray()) {
        return std::nullopt;
    }
    BundleManifest manifest;
    manifest.bundleID = root.value(u"bundleID").toString();
    manifest.teamID = root.value(u"teamID").toString();
    // Reads what toJson() writes: "0755" gives 493, which is octal 755. A missing mode becomes an
    // empty string, which fails to convert, as does "0888".
    const auto readMode = [](const QJsonObject& item) -> std::optional<unsigned> {
        bool ok = false;
        const unsigned mode = item.value(u"mode").toString().toUInt(&ok, 8);
        return ok && mode <= 07777 ? std::optional<unsigned>(mode) : std::nullopt;
    };
    for (const QJsonValue& value : root.value(u"entries").toArray()) {
        // A value that isn't an object turns into an empty one, and its empty path is refused
        // below.
        const QJsonObject item = value.toObject();
        const QString path = item.value(u"path").toString();
        const QString kind = item.value(u"kind").toString();
        Entry entry;
        // Each path must be in its one clean spelling, so "a//b", "a/../b" and "a/" are refused.
        // Cleaning keeps a leading "..", so that needs its own tests.
        if (path.isEmpty() || QDir::cleanPath(path) != path || path.startsWith(u'/') ||
            path.startsWith(u"../") || path == u"..") {
            return std::nullopt;
        }
        if (kind == QLatin1String(kindFile)) {
            const auto mode = readMode(item);
            const QJsonValue size = item.value(u"size");
            // A size is a whole number a double holds exactly; anything else is no size (and past
            // 2^63 it would not even convert).
            constexpr double exactLimit = 9007199254740992.0; // 2^53
            const double bytes = size.toDouble();
            if (!mode || !size.isDouble() || !(bytes >= 0) || bytes > exactLimit ||
                std::trunc(bytes) != bytes) {
                return std::nullopt;
            }
            entry.kind = Entry::Kind::file;
            entry.mode = *mode;
            entry.size = qint64(bytes);
            entry.sha256 = item.value(u"sha256").toString().toLatin1();
        } else if (kind == QLatin1String(kindDirectory)) {
            const auto mode = readMode(item);
            if (!mode) {
                return std::nullopt;
            }
            entry.kind = Entry::Kind::directory;
            entry.mode = *mode;
        } else if (kind == QLatin1String(kindLink)) {
            entry.kind = Entry::Kind::link;
            entry.target = item.value(u"target").toString();
        } else {
            return std::nullopt;
        }
        // emplace keeps the first entry of a path and reports the second, so a list that describes
        // one path twice is refused.
        if (!manifest.entries.emplace(path, entry).second) {
            return std::nullopt;
        }
    }
    return manifest;
}

bool BundleManifest::linksStayInside() const {
    for (const auto& [path, entry] : entries) {
        if (entry.kind != Entry::Kind::link) {
            continue;
        }
        if (entry.target.isEmpty() || entry.target.startsWith(u'/')) {
            return false;
        }
        // Resolve the text against the link's own folder; every step must stay at or below the root,
        // and a step through another link is not followed, so it is refused.
        QStringList parts = path.split(u'/');
        // Drops the link's own name. For "A/B/link" with the target "../C/x", parts goes from A/B
        // to A, A/C and A/C/x, which is inside. For "a/link" with "../../x", the second ".." finds
        // parts empty and the answer is false.
        parts.removeLast();
        for (const QString& piece : entry.target.split(u'/', Qt::SkipEmptyParts)) {
            if (piece == u".") {
                continue;
            }
            if (piece == u"..") {
                if (parts.isEmpty()) {
                    return false;
                }
                parts.removeLast();
                continue;
            }
            parts.append(piece);
            // Looks up each step, the last included. If "Versions/Current" is a link, a target of
            // "Versions/Current/Foo" is refused at its second piece. A path that isn't in the map
            // passes, so a link may point to something that doesn't exist.
            const auto found = entries.find(parts.join(u'/'));
            if (found != entries.end() && found->second.kind == Entry::Kind::link) {
                return false;
            }
        }
        if (parts.isEmpty()) {
            return false; // the bundle folder itself
        }
    }
    return true;
}

} // namespace velotta
