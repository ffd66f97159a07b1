#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace velotta {

// The file handling every file the app keeps of its own shares: opened without following a link and
// without blocking, so a link, FIFO or device put in a file's place can neither hang the app nor lead
// it elsewhere; replaced whole, so a crash leaves the old file or the new one.
namespace SafeFile {

QString errnoText(int error);
QString notRegularFile();

// Syncs a folder, so the entry of a file renamed or created in it reaches the disk; 0 or the errno.
// Some file systems cannot sync a folder (EINVAL); they give no stronger promise to ask for.
int syncFolder(const QByteArray& folder);

// A regular file opened for reading (the descriptor, to close), or why not: errno, with ELOOP for a
// link and EINVAL for anything else that is not a regular file.
struct Opened {
    int fd = -1;
    int error = 0;
    qint64 size = 0;
};
Opened openRegular(const QByteArray& path);

// Writes bytes as the whole new content of path: a new file of its own, synced, renamed over path.
// On failure the reason, and path is as it was.
std::optional<QString> replace(const QString& path, const QByteArray& bytes);

} // namespace SafeFile

} // namespace velotta
