/*
 * Turns paths into socket addresses, asks the kernel which user a peer runs as, and closes
 * descriptors, keeping no state between calls.
 */
#include "platform/linux/unixsocket.h"

#include <cstddef>
#include <cstring>
#include <unistd.h>

namespace velotta::UnixSocket {

std::optional<Address> address(const QByteArray& path) {
    Address result;
    result.address.sun_family = AF_UNIX;
    // Room for the terminating NUL: a path the kernel would cut would name another file.
    if (path.isEmpty() || path.contains('\0') || size_t(path.size()) >= sizeof(result.address.sun_path))
        return std::nullopt;
    std::memcpy(result.address.sun_path, path.constData(), size_t(path.size()));
    // Counts the NUL left by the zeroed struct: "/run/a" gives 2 + 6 + 1 = 9.
    result.size = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(path.size()) + 1);
    return result;
}

bool peerIsUs(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    // The kernel noted these credentials when the connection was made, not at this call.
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer))
        return false;
    return peer.uid == ::getuid();
}

void closeDescriptor(int fd) {
    if (fd >= 0)
        ::close(fd);
}

} // namespace velotta::UnixSocket
