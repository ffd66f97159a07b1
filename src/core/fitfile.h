#pragma once

#include "core/instant.h"

#include <QByteArray>
#include <QString>

namespace velotta {

// One candidate ride file as the folder listing describes it.
struct FitFile {
    QString name;
    qint64 size = 0;
    Instant modified = Instant::distantPast();
    // The name's bytes as the file system holds them, kept only when they are not valid UTF-8 (name
    // then shows them with replacement characters and cannot be used to open the file).
    QByteArray rawName{};

    // The ride's identity in the ledger: the name and the size, so a rewritten file is a new ride.
    // A name that is not valid UTF-8 also carries its bytes in hex, so two such names never share a key.
    QString key() const;
    // The same into key, reusing its memory.
    void writeKey(QString& key) const;
    // The bytes to open the file by.
    QByteArray fileName() const;

    friend bool operator==(const FitFile&, const FitFile&) = default;
};

} // namespace velotta
