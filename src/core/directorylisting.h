#pragma once

#include "core/instant.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

namespace velotta {

// The directory service ride listing runs on: one read of a folder's immediate entries, with the
// attributes fetched only for the entries the caller wants.
// Hand-made on readdir and fstatat rather than QDirIterator, for the names' own bytes and for the
// listing's speed, which is measured against these two calls alone (`list_select_10k_vs_floor`;
// docs/benchmarks.md, "Performance exceptions").
namespace DirectoryListing {

struct Entry {
    QString name;
    QByteArray rawName{}; // the name's bytes, only when they are not valid UTF-8
    std::optional<qint64> size;
    std::optional<Instant> modified;
    bool regularFile = false; // judged on the entry itself: a symbolic link is not a regular file
};

// Entries whose names do not begin with "." and pass wanted(); entries whose attributes cannot be
// read are left out. Nothing when the folder itself cannot be listed.
std::optional<QList<Entry>> entries(const QString& folder, bool (*wanted)(QStringView name));

} // namespace DirectoryListing
} // namespace velotta
