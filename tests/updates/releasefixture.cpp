/*
 * Builds signed bundles, detached signatures and ZIP archives on disk as input for update tests. A
 * SigningKey keeps its key pair in its own temporary folder, so the object must live as long as
 * anything is still to be signed with it. writeBundle lays out the files first and signs last,
 * because the manifest is a scan of what is there. A test that alters a bundle afterwards calls
 * signBundle again, then zipFolder. Failures come back as false or an empty value, so the caller
 * has to check them.
 */
#include "updates/releasefixture.h"

#include "updates/bundlemanifest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotta::test {

namespace {

// Creates missing parent folders and replaces an existing file. A short write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes, unsigned mode) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        return false;
    }
    file.close();
    // The mode is set by chmod after the file exists, because a mode given at creation would be
    // narrowed by the umask.
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Needs minisign on the PATH. Its error output goes through to the test's own, so a failed call
// can be read in the log.
bool runMinisign(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("minisign"), arguments);
    // A missing program already fails at the start. The 60 s limit keeps a stuck one from hanging
    // the test run.
    if (!process.waitForStarted() || !process.waitForFinished(60000)) {
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

// The -W option makes a key without a password, so neither this call nor a later signing stops at
// a prompt. On failure m_publicKey stays empty, which is what isValid() reports.
SigningKey::SigningKey() {
    const QString pub = m_dir.filePath(QStringLiteral("key.pub"));
    const QString sec = m_dir.filePath(QStringLiteral("key.sec"));
    if (!runMinisign({QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"), pub,
                      QStringLiteral("-s"), sec})) {
        return;
    }
    QFile file(pub);
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = file.readAll().split('\n');
        // A minisign public key file has a comment on its first line and the key itself on the
        // second.
        if (lines.size() >= 2) {
            m_publicKey = lines[1].trimmed();
        }
    }
}

// The trusted comment is covered by the signature, so it cannot be changed afterwards without
// breaking it. With legacy set, minisign signs the file's bytes directly instead of a hash of
// them.
bool SigningKey::sign(const QString& file, const QString& trustedComment, bool legacy) const {
    QStringList arguments{QStringLiteral("-S"),
                          QStringLiteral("-s"),
                          m_dir.filePath(QStringLiteral("key.sec")),
                          QStringLiteral("-m"),
                          file,
                          QStringLiteral("-t"),
                          trustedComment};
    if (legacy) {
        arguments.append(QStringLiteral("-l"));
    }
    return runMinisign(arguments);
}

// minisign works on files, so the bytes pass through a temporary one and the signature is read
// back from beside it. The folder goes when the method returns.
QByteArray SigningKey::signatureOf(const QByteArray& bytes, bool legacy) const {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("archive"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        return {};
    }
    // Closing flushes the buffered bytes. Without it minisign could sign a file that is still
    // incomplete.
    out.close();
    if (!sign(file, QStringLiteral("release"), legacy)) {
        return {};
    }
    QFile signature(file + QStringLiteral(".minisig"));
    return signature.open(QIODevice::ReadOnly) ? signature.readAll() : QByteArray();
}

// For build 2 the default script prints "velotta-sync 1.2", matching the short version that
// writeBundle puts in Info.json.
QByteArray programOf(const BundleSpec& spec) {
    if (!spec.executable.isEmpty()) {
        return spec.executable;
    }
    return "#!/bin/sh\nif [ \"$1\" = --version ]; then echo 'velotta-sync 1." +
           QByteArray::number(qint64(spec.build)) + "'; fi\nexit 0\n";
}

// Can be run again on a signed bundle: the manifest is rebuilt from the present files, and the old
// signature is replaced.
bool signBundle(const QString& path, const QString& bundleID, const QString& teamID, const SigningKey& key,
                bool legacy) {
    auto manifest = BundleManifest::scan(path);
    if (!manifest) {
        return false;
    }
    manifest->bundleID = bundleID;
    manifest->teamID = teamID;
    // The manifest's own folder must be listed before the file goes in.
    QDir().mkpath(path + QStringLiteral("/_CodeSignature"));
    manifest = BundleManifest::scan(path);
    if (!manifest) {
        return false;
    }
    // The new scan replaced the whole manifest object, so the identifiers have to be set on it
    // again.
    manifest->bundleID = bundleID;
    manifest->teamID = teamID;
    const QString manifestPath = path + u'/' + QLatin1String(Updates::manifestFile);
    // If signing fails below, no earlier signature is left beside the new manifest.
    QFile::remove(manifestPath + QStringLiteral(".minisig"));
    if (!writeFile(manifestPath, manifest->toJson(), 0644)) {
        return false;
    }
    // The trusted comment carries both identifiers, for instance "app.velotta.test TESTTEAM01".
    return key.sign(manifestPath, QStringLiteral("%1 %2").arg(bundleID, teamID), legacy);
}

// With a null key no manifest is written at all, and the bundle holds just its plain files.
bool writeBundle(const QString& path, const BundleSpec& spec, const SigningKey* key) {
    // buildText changes CFBundleVersion alone, so a test can put text there that is not a number.
    // The short version still comes from build: 2 gives "1.2".
    const QJsonObject info{
        {QStringLiteral("CFBundleIdentifier"), spec.bundleID},
        {QStringLiteral("CFBundleVersion"),
         spec.buildText.isEmpty() ? QString::number(spec.build) : spec.buildText},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.%1").arg(spec.build)}};
    if (!writeFile(path + QStringLiteral("/Info.json"), QJsonDocument(info).toJson(), 0644) ||
        (spec.withProgram && !writeFile(path + QStringLiteral("/bin/velotta-sync"), programOf(spec), 0755)) ||
        !writeFile(path + QStringLiteral("/share/velotta-sync/readme.txt"), "resources\n", 0644)) {
        return false;
    }
    return key == nullptr || signBundle(path, spec.bundleID, spec.teamID, *key);
}

// The spec must have the identifiers the bundle was signed with. The default one suits bundles
// written from a default BundleSpec.
Updates::TrustAnchor anchorFor(const SigningKey& key, const BundleSpec& spec) {
    return {key.publicKey(), spec.bundleID, spec.teamID};
}

// Entries go in as given and in the given order, with no check of their paths, so an archive can
// hold "../" names or links.
bool writeZip(const QString& zipPath, const QList<RawEntry>& entries) {
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    if (archive_write_open_filename(writer, QFile::encodeName(zipPath).constData()) != ARCHIVE_OK) {
        archive_write_free(writer);
        return false;
    }
    bool ok = true;
    for (const RawEntry& raw : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, raw.path.constData());
        switch (raw.kind) {
        case RawEntry::Kind::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            // The size belongs to the header, which is written before the data. A positive
            // repeatZeros takes precedence over data.
            archive_entry_set_size(entry, raw.repeatZeros > 0 ? raw.repeatZeros : raw.data.size());
            break;
        case RawEntry::Kind::directory:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            break;
        case RawEntry::Kind::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink(entry, raw.data.constData());
            break;
        }
        // After a first failure nothing more is written, but the loop still runs on and frees each
        // entry.
        ok = ok && archive_write_header(writer, entry) == ARCHIVE_OK;
        if (raw.kind == RawEntry::Kind::file) {
            if (raw.repeatZeros > 0) {
                // One 1 MiB block is reused, so a large entry needs little memory. For 2.5 MiB the
                // chunks are 1, 1 and 0.5 MiB; left then drops below zero and the loop ends.
                const QByteArray zeros(1024 * 1024, '\0');
                for (qint64 left = raw.repeatZeros; left > 0 && ok; left -= zeros.size()) {
                    const qint64 chunk = std::min<qint64>(left, zeros.size());
                    ok = archive_write_data(writer, zeros.constData(), size_t(chunk)) == chunk;
                }
            } else if (!raw.data.isEmpty()) {
                ok = ok && archive_write_data(writer, raw.data.constData(), size_t(raw.data.size())) ==
                               raw.data.size();
            }
        }
        archive_entry_free(entry);
    }
    // Closing writes the ZIP's central directory and can fail itself. It stands before "&& ok" so
    // that it runs after an earlier error too.
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok;
}

bool zipFolder(const QString& folder, const QString& prefix, const QString& zipPath) {
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    if (archive_write_open_filename(writer, QFile::encodeName(zipPath).constData()) != ARCHIVE_OK) {
        archive_write_free(writer);
        return false;
    }
    bool ok = true;
    // The empty path stands for the folder itself and becomes the entry named by prefix. Sorting
    // puts a folder before its contents, since its path is the beginning of theirs.
    QStringList paths{QString()};
    paths += treeOf(folder);
    for (const QString& relative : paths) {
        const QString full = relative.isEmpty() ? folder : folder + u'/' + relative;
        const QString name = relative.isEmpty() ? prefix : prefix + u'/' + relative;
        struct stat info {};
        if (::lstat(QFile::encodeName(full).constData(), &info) != 0) {
            ok = false;
            // No entry is allocated yet at this point, and the writer is still closed and freed
            // below.
            break;
        }
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, QFile::encodeName(name).constData());
        // The mask drops the file type bits, which are set separately: 0100755 becomes 0755.
        // Executables thus keep their mode in the archive.
        archive_entry_set_perm(entry, info.st_mode & 07777);
        QByteArray data;
        if (S_ISDIR(info.st_mode)) {
            archive_entry_set_filetype(entry, AE_IFDIR);
        } else {
            QFile file(full);
            ok = ok && file.open(QIODevice::ReadOnly);
            data = file.readAll();
            archive_entry_set_filetype(entry, AE_IFREG);
            // The size is taken from the bytes read, so header and data agree.
            archive_entry_set_size(entry, data.size());
        }
        ok = ok && archive_write_header(writer, entry) == ARCHIVE_OK;
        if (!data.isEmpty()) {
            ok = ok && archive_write_data(writer, data.constData(), size_t(data.size())) == data.size();
        }
        archive_entry_free(entry);
    }
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok;
}

// Hidden and system entries are included, so stray files show up in a comparison. Linked folders
// are listed but not entered. The iterator promises no order, hence the sort.
QStringList treeOf(const QString& folder) {
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        paths.append(QDir(folder).relativeFilePath(it.next()));
    }
    paths.sort();
    return paths;
}

} // namespace velotta::test
