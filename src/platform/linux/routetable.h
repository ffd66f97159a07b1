#pragma once

#include <QByteArrayView>

namespace velotta {

// What a batch of route netlink messages (the kernel's answer to a dump of its routes) says about
// reaching the network: whether it holds a default route of the main table, IPv4 or IPv6, that
// carries packets (not an unreachable, prohibit or blackhole one). That is how GLib's network
// monitor judges "network available", without loading GIO for it.
struct RouteTable {
    bool defaultRoute = false; // one of the messages was such a route
    bool done = false;         // the dump ended (NLMSG_DONE)
    bool failed = false;       // the kernel answered with an error, or a message was cut short

    // Reads the messages in bytes, as one recv() gave them; a cut or malformed message stops the
    // reading and counts as failed. Adds to what an earlier batch of the same dump found.
    void read(QByteArrayView bytes);
};

} // namespace velotta
