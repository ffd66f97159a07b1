#pragma once

#include <QByteArrayView>
#include <QString>

namespace velotta {

// One request line a later copy sends to the running one over the single-copy socket (see
// SingleInstance), read without touching anything: what it asks for and whether its payload is one
// the running copy may act on. Bytes from another process; nothing here trusts them.
struct OneCopyRequest {
    enum class Kind {
        activate, // "activate\n"
        folder,   // "folder <base64 path>\n"
        retry,    // "retry <base64 name>\n"
        status,   // "status\n"
        unknown,  // anything else: the connection ends unanswered
    };

    // The words of the requests, as a later copy writes them.
    static constexpr QByteArrayView activateLine = "activate\n";
    static constexpr QByteArrayView statusLine = "status\n";
    static constexpr QByteArrayView folderPrefix = "folder ";
    static constexpr QByteArrayView retryPrefix = "retry ";

    Kind kind = Kind::unknown;
    // For folder and retry: the payload is well-formed and acceptable (otherwise the answer is
    // "refused"). A folder still has to be a directory on disk (see isSystemFolder()).
    bool acceptable = false;
    // folder: an absolute, clean path without control characters, outside the system's own trees;
    // retry: a ride's name (isRideName()).
    QString value;

    // Reads one line, its '\n' included.
    static OneCopyRequest parse(QByteArrayView line);

    // A name a "retry" request may carry: "all" or a file name, never a path (no "/", no NUL, no
    // control character, not "." or "..", at most 255 bytes of UTF-8).
    static bool isRideName(const QString& name);

    // /proc, /sys and /dev, or anything below them: the kernel's trees, never a ride folder (reading
    // some of their files blocks or has effects).
    static bool isSystemFolder(const QString& absolutePath);
};

} // namespace velotta
