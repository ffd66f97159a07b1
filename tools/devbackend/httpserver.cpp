#include "httpserver.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace velotta::devbackend {

namespace {
// Each keep-alive connection holds a worker while it is open; a client library opens several per host.
constexpr size_t workerThreads = 48;
} // namespace

HttpServer::HttpServer() {
    new_task_queue = [] { return new httplib::ThreadPool(workerThreads); };
    set_address_family(AF_INET);
    set_tcp_nodelay(true);
    // Clients reuse one connection for many requests (the upload benchmark posts hundreds in a row).
    set_keep_alive_max_count(100000);
    set_keep_alive_timeout(5);
    set_read_timeout(30);
    set_write_timeout(30);
}

int HttpServer::bindLoopback(int port) {
    if (port == 0) {
        m_port = bind_to_any_port("127.0.0.1");
    } else {
        m_port = bind_to_port("127.0.0.1", port) ? port : -1;
    }
    return m_port;
}

bool HttpServer::serve() {
    return listen_after_bind();
}

void HttpServer::halt() {
    // Closing the listening socket ends the accept loop, even one that has not started yet (the
    // library's stop() does nothing then).
    const int sock = svr_sock_.exchange(INVALID_SOCKET);
    if (sock != INVALID_SOCKET) {
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
    }
    // Idle keep-alive connections would otherwise hold their worker for up to the keep-alive time-out.
    // Shutting the read side ends them at once and still lets a request in progress send its reply.
    if (m_port > 0) {
        shutdownConnections(m_port, -1, SHUT_RD);
    }
}

void HttpServer::cut(const httplib::Request& request) {
    shutdownConnections(request.local_port, request.remote_port, SHUT_RDWR);
}

void HttpServer::shutdownConnections(int localPort, int peerPort, int how) {
    // The library does not hand the socket to handlers; find it among the process's descriptors by its
    // two ends. Only shut down, never closed: the library closes it when the request ends.
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) {
        return;
    }
    const int own = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own) {
            continue;
        }
        const int sock = static_cast<int>(fd);
        struct stat info {};
        if (::fstat(sock, &info) != 0 || !S_ISSOCK(info.st_mode)) {
            continue;
        }
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localLength = sizeof local;
        socklen_t peerLength = sizeof peer;
        if (::getsockname(sock, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != localPort) {
            continue;
        }
        if (::getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
            continue; // the listening socket
        }
        if (peerPort == -1 || ntohs(peer.sin_port) == peerPort) {
            ::shutdown(sock, how);
        }
    }
    ::closedir(dir);
}

} // namespace velotta::devbackend
