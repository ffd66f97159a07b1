#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

namespace velotta {

// The update files the updater opens itself (archive, manifest, signature, bundle files) are opened
// through these: never through a final link, never waiting on a FIFO or a device, regular files only.
namespace RegularFile {

// A descriptor open for reading (close-on-exec), or -1 with errno set (EINVAL for a file that is not
// regular).
int openForReading(const QString& path);

// Opens file (closed) on the regular file at path for reading; false when it is none.
bool open(const QString& path, QFile& file);

// The whole file when it is regular and at most maxBytes long.
std::optional<QByteArray> read(const QString& path, qint64 maxBytes);

} // namespace RegularFile

} // namespace velotta
