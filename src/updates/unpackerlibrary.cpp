// The unpacker's library (libvelotta-sync-unpacker.so, beside the program's private libraries):
// libarchive and what it brings (libxml2, nettle, bzip2, ACLs: about 0.7 MiB resident) are loaded
// at the first update, not by a tray app that has none to install.
#include "updates/unpacker.h"

#include "updates/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <unistd.h>

namespace velotta::Unpacker {

namespace {

struct ReaderDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriterDeleter {
    // Freeing also closes the writer, and that is when libarchive sets the folder modes it held
    // back while files were still being written into them.
    void operator()(archive* a) const { archive_write_free(a); }
};

// Judges the text alone, without touching the disk. Whole pieces are compared, so "a/../b" is
// refused while "a..b/c" passes; empty pieces, as in "a//b" or the end of "a/", are ignored.
bool safeRelativePath(const QString& path) {
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u'\\') || path.contains(QChar(0))) {
        return false;
    }
    const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
    if (pieces.isEmpty()) {
        return false;
    }
    for (const QString& piece : pieces) {
        if (piece == u"..") {
            return false;
        }
    }
    return true;
}

// Handles one entry at a time and gives up at the first that breaks a rule, so entries before it
// are already on disk when this returns false.
bool unpackHere(const QString& archivePath, const QString& destination, Limits limits) {
    // The destination must already exist, or this path is empty. Links in it are resolved here
    // because ARCHIVE_EXTRACT_SECURE_SYMLINKS would otherwise object to one in the folder's own
    // path.
    const QString root = QFileInfo(destination).canonicalFilePath();
    if (root.isEmpty()) {
        return false;
    }
    // Opened first so that it is closed after the reader that uses it is freed.
    const int fd = RegularFile::openForReading(archivePath);
    if (fd < 0) {
        return false;
    }
    // libarchive does not close a descriptor handed to archive_read_open_fd, so the guard does it
    // on each return.
    const auto closeArchive = qScopeGuard([fd] { ::close(fd); });
    std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
    std::unique_ptr<archive, WriterDeleter> writer(archive_write_disk_new());
    if (!reader || !writer) {
        return false;
    }
    archive_read_support_format_zip(reader.get());
    archive_read_support_filter_none(reader.get());
    // ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS cannot be added here: the target paths below are
    // absolute.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_NO_OVERWRITE);
    if (archive_read_open_fd(reader.get(), fd, 64 * 1024) != ARCHIVE_OK) {
        return false;
    }

    qint64 entries = 0;
    qint64 total = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int next = archive_read_next_header(reader.get(), &entry);
        if (next == ARCHIVE_EOF) {
            return true;
        }
        if (next != ARCHIVE_OK) {
            return false;
        }
        // Folders count too. With a cap of 10000, entry 10001 is refused before anything is
        // created for it.
        if (++entries > limits.maxEntries) {
            return false;
        }
        const mode_t type = archive_entry_filetype(entry);
        // A hard link entry can carry the type of a regular file, so the link targets are checked
        // as well as the type.
        if ((type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(entry) != nullptr ||
            archive_entry_symlink(entry) != nullptr) {
            return false;
        }
        const char* rawName = archive_entry_pathname(entry);
        if (rawName == nullptr) {
            return false;
        }
        const QString name = QString::fromUtf8(rawName);
        if (!safeRelativePath(name)) {
            return false;
        }
        // Subtracting cannot overflow, since total never exceeds the cap here. With a cap of 256
        // MiB and 250 MiB written, an entry declaring 7 MiB is refused before its file is created.
        // An entry with no declared size is caught only by the count below.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > limits.maxTotalBytes - total) {
            return false;
        }
        // Only permission bits; no set-id bits from a downloaded archive, and ownership stays ours.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
        const QByteArray target = QFile::encodeName(root + u'/' + name);
        archive_entry_set_pathname(entry, target.constData());
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            return false;
        }
        if (type == AE_IFREG) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            for (;;) {
                const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
                if (read == ARCHIVE_EOF) {
                    break;
                }
                if (read != ARCHIVE_OK) {
                    return false;
                }
                // The real bytes count, whatever the header claimed.
                total += qint64(size);
                // Checked before the block is written, so the excess never reaches the disk.
                if (total > limits.maxTotalBytes) {
                    return false;
                }
                if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) {
                    return false;
                }
            }
        }
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            return false;
        }
    }
}

} // namespace

} // namespace velotta::Unpacker

// The unmangled name must match the entryPoint string, by which resolve() looks it up.
extern "C" Q_DECL_EXPORT bool velotta_unpack(const QString* archivePath, const QString* destination,
                                             const velotta::Unpacker::Limits* limits) {
    // The loader casts the symbol to EntryPoint unchecked; a changed signature fails to compile
    // here instead.
    static_assert(std::is_same_v<decltype(&velotta_unpack), velotta::Unpacker::EntryPoint>);
    return velotta::Unpacker::unpackHere(*archivePath, *destination, *limits);
}
