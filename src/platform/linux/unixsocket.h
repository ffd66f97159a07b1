#pragma once

#include <QByteArray>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>

namespace velotta::UnixSocket {

// The address of a socket file at path, with its length; none when the path does not fit (or
// holds a NUL byte).
struct Address {
    sockaddr_un address{};
    socklen_t size = 0;

    const sockaddr* data() const { return reinterpret_cast<const sockaddr*>(&address); }
};
std::optional<Address> address(const QByteArray& path);

// The process at the other end of a connected socket runs as this user.
bool peerIsUs(int fd);

// Closes a descriptor; an EINTR from close() still closed it on Linux, so it is never retried.
void closeDescriptor(int fd);

} // namespace velotta::UnixSocket
