#pragma once

#include "updates/updates.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>

namespace velotta::test {

// A throwaway minisign key pair, made by the real tool.
class SigningKey {
public:
    SigningKey();
    bool isValid() const { return !m_publicKey.isEmpty(); }
    QByteArray publicKey() const { return m_publicKey; }
    // Signs a file with `minisign -S`, writing "<file>.minisig".
    bool sign(const QString& file, const QString& trustedComment = QStringLiteral("release"),
              bool legacy = false) const;
    // The text of a signature of the bytes, as a release's feed carries it; empty on failure.
    QByteArray signatureOf(const QByteArray& bytes, bool legacy = false) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_publicKey;
};

struct BundleSpec {
    std::int64_t build = 2;
    QString buildText; // "CFBundleVersion" as written; empty = the build number
    QString bundleID = QStringLiteral("app.velotta.test");
    QString teamID = QStringLiteral("TESTTEAM01");
    // The program; empty = one that answers "--version" with "velotta-sync 1.<build>" as the real one
    // does, and does nothing otherwise.
    QByteArray executable;
    bool withProgram = true;
};

// The program a bundle of `spec` holds.
QByteArray programOf(const BundleSpec& spec);

// Writes a bundle: Info.json, bin/velotta-sync, a resource, and the manifest, signed when a key is given.
bool writeBundle(const QString& path, const BundleSpec& spec, const SigningKey* key);
// Rewrites and re-signs the manifest of a bundle as it is now.
bool signBundle(const QString& path, const QString& bundleID, const QString& teamID, const SigningKey& key,
                bool legacy = false);

Updates::TrustAnchor anchorFor(const SigningKey& key, const BundleSpec& spec = {});

// A ZIP of a folder tree, paths starting with `prefix` (e.g. "VelottaSync.app").
bool zipFolder(const QString& folder, const QString& prefix, const QString& zipPath);

// One raw entry for hostile archives.
struct RawEntry {
    enum class Kind { file, directory, symlink };
    Kind kind = Kind::file;
    QByteArray path;
    QByteArray data;        // file contents, or the link target
    qint64 repeatZeros = 0; // file: this many zero bytes instead of data
};
bool writeZip(const QString& zipPath, const QList<RawEntry>& entries);

// Every file and folder below a folder, relative, sorted.
QStringList treeOf(const QString& folder);

} // namespace velotta::test
