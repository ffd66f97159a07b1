#pragma once

#include "core/instant.h"

#include <QByteArray>

namespace velotta {

// One ride file read for upload: its bytes, and what the opened file says about itself, so that
// what is sent and the ledger key it is sent under describe the same bytes.
struct RideRead {
    enum class Status {
        read,       // bytes hold the file's first bytes, at most limit + 1 of them
        failed,     // could not be opened or read; error holds errno
        notRegular, // no longer the regular file the listing saw (a link, FIFO or device put in its place)
        changed,    // its size or time changed while it was being read
    };
    Status status = Status::failed;
    int error = 0;
    QByteArray bytes;
    qint64 size = 0;                           // from the opened file
    Instant modified = Instant::distantPast(); // from the opened file

    // Reads at most limit + 1 bytes of the file at path (raw file-system bytes), so that a file too big
    // to send costs no more than that. Opened without following a link and without blocking, so a
    // FIFO or device swapped in after the listing can neither hang nor flood a pass.
    // The bytes are read into buffer's memory when it is large enough and not shared, so a pass
    // that hands each ride's buffer to the next reads without allocating.
    static RideRead from(const QByteArray& path, qint64 limit, QByteArray buffer = {});
};

} // namespace velotta
