#pragma once

#include <httplib.h>

namespace velotta::devbackend {

// cpp-httplib's server, bound to 127.0.0.1 only, with what the stand-in needs beyond it: a stop that also
// works before the accept loop has started, ending idle keep-alive connections at once on stop, and
// cutting the connection of the request being handled without a reply.
class HttpServer : public httplib::Server {
public:
    HttpServer();

    // Binds 127.0.0.1:port (0: a free port); returns the port, or -1.
    int bindLoopback(int port);
    int port() const { return m_port; }

    // Serves until halt(); false when the accept loop failed.
    bool serve();
    // Stops accepting and lets the open connections finish their current request.
    void halt();

    // Closes the connection `request` arrived on, so no reply reaches the client.
    static void cut(const httplib::Request& request);

private:
    // Shuts down (how: SHUT_RD or SHUT_RDWR) the accepted sockets on `localPort`, or only the one whose
    // peer is at `peerPort` when that is not -1.
    static void shutdownConnections(int localPort, int peerPort, int how);

    int m_port = -1;
};

} // namespace velotta::devbackend
