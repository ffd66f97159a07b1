#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>

namespace velotta {

// The list of everything inside an application bundle (path, kind, size, SHA-256, mode, link target)
// together with the bundle and team identifiers. Its signature stands in for a code signature: a
// bundle is only as good as the match between this list and the folder.
class BundleManifest {
public:
    struct Entry {
        enum class Kind { file, directory, link };
        Kind kind = Kind::file;
        qint64 size = 0;
        QByteArray sha256; // lower-case hex, files only
        unsigned mode = 0; // permission bits, files and directories
        QString target;    // links only

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    QString bundleID;
    QString teamID;
    std::map<QString, Entry> entries; // by path relative to the bundle, "/" separated

    // Lists the folder as it is, leaving out the manifest and its signature. Absent when the folder
    // cannot be read or holds something other than files, folders and links.
    static std::optional<BundleManifest> scan(const QString& bundlePath);
    static std::optional<BundleManifest> parse(const QByteArray& json);
    QByteArray toJson() const;

    // True when every link resolves, by its text alone, to a place inside the bundle.
    bool linksStayInside() const;
};

} // namespace velotta
