/*
 * Reads one ride file into memory for upload and checks that it held still meanwhile. Size and
 * time are taken from the open descriptor, the bytes are read up to one past the limit, and the
 * descriptor is asked again afterwards. The result says read only if both answers agree and a file
 * within the limit gave exactly its size; otherwise bytes comes back empty.
 */
#include "core/rideread.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotta {

namespace {

// The same reckoning as the folder listing, so equal times compare equal.
Instant modifiedOf(const struct stat& info) {
    return Instant::fromUnixSeconds(static_cast<double>(info.st_mtim.tv_sec) +
                                    static_cast<double>(info.st_mtim.tv_nsec) / 1e9);
}

} // namespace

RideRead RideRead::from(const QByteArray& path, qint64 limit, QByteArray buffer) {
    RideRead result;
    if (buffer.isDetached()) {
        result.bytes = std::move(buffer);
        result.bytes.resize(0); // keeps its memory
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = errno;
        // With O_NOFOLLOW, a link as the last part of the path fails with ELOOP, so it is told
        // apart from a file that could not be opened.
        result.status = result.error == ELOOP ? Status::notRegular : Status::failed;
        return result;
    }
    struct stat before {};
    if (::fstat(fd, &before) != 0) {
        result.error = errno;
        ::close(fd);
        return result;
    }
    if (!S_ISREG(before.st_mode)) {
        ::close(fd);
        result.status = Status::notRegular;
        return result;
    }
    result.size = static_cast<qint64>(before.st_size);
    result.modified = modifiedOf(before);

    const qint64 wanted = limit + 1;
    // The one byte of extra room shows whether the file goes on: with a limit of 100, a 40-byte
    // file gets 41 bytes and a 5,000-byte one 101.
    result.bytes.resize(qsizetype(std::min<qint64>(std::max<qint64>(result.size, 0), limit) + 1));
    qint64 got = 0;
    while (got < wanted) {
        if (got == result.bytes.size()) {
            // Reached only when the file gives more bytes than its first size promised.
            result.bytes.resize(qsizetype(std::min<qint64>(wanted, got * 2 + 65536)));
        }
        const ssize_t n = ::read(fd, result.bytes.data() + got, size_t(result.bytes.size() - got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            result.error = errno;
            ::close(fd);
            result.bytes.clear();
            return result;
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    result.bytes.resize(qsizetype(got));

    struct stat after {};
    // A second fstat that fails counts as a change too.
    const bool same = ::fstat(fd, &after) == 0 && after.st_size == before.st_size &&
                      after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
                      after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
    ::close(fd);
    // All of a file within the limit must have been read; a shorter or longer read means it moved.
    if (!same || (result.size <= limit && got != result.size)) {
        result.status = Status::changed;
        result.bytes.clear();
        return result;
    }
    result.status = Status::read;
    return result;
}

} // namespace velotta
