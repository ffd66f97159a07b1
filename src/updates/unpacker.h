#pragma once

#include <QString>

namespace velotta {

// Unpacks a release ZIP into a folder. Only plain files and folders with relative paths that stay
// inside the folder are accepted; an archive holding anything else, or more than the caps allow, is
// refused as a whole (what was written so far stays in the folder for the caller to remove).
namespace Unpacker {

// A release bundle is a few thousand entries and tens of megabytes; the caps leave room to grow
// while a small archive that inflates far beyond that is stopped early.
struct Limits {
    qint64 maxEntries = 10000;
    qint64 maxTotalBytes = 256LL * 1024 * 1024;
};

// Blocks while it writes: call it off the main thread. The work is done by the unpacker's library,
// loaded at the first call; false, and a warning, when it cannot be loaded.
bool unpack(const QString& archivePath, const QString& destination, Limits limits = {});

// The library's entry point, and its type.
inline constexpr char entryPoint[] = "velotta_unpack";
using EntryPoint = bool (*)(const QString*, const QString*, const Limits*);

} // namespace Unpacker

} // namespace velotta
