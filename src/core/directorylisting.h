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
namespace DirectoryListing {

struct Entry {
    QString name;
    QByteArray rawName{}; // the name's bytes, only when they are not valid UTF-8
    std::optional<qint64> size;
    std::optional<Instant> modified;
    bool regularFile = false; // judged on the entry itself: a symbolic link is not a regular file
};

// Hands take() each entry whose name does not begin with "." and passes wanted(), with a guess at
// how many entries the folder holds; entries whose attributes cannot be read are left out. False
// when the folder itself cannot be listed. Entries go straight to the caller: a folder of 10,000
// rides is listed without a list of its own in between.
bool entries(const QString& folder, const std::function<bool(QStringView)>& wanted,
             const std::function<void(Entry&&, qsizetype expected)>& take);

} // namespace DirectoryListing
} // namespace velotta
