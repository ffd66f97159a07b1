/*
 * Tells the owner whether the network is reachable, judged by the kernel's routing table. A
 * message on the change socket makes ask() request a full dump on the other one; receive() feeds
 * the batches to a RouteTable, and finish() passes the verdict to setOnline(). The first dump is
 * read in a blocking loop inside start(), later ones from the event loop through socket notifiers.
 * Whenever the routes cannot be read, the network counts as online.
 */
#include "platform/linux/routetable.h"
#include "platform/logging.h"
#include "platform/reachability.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velotta {

namespace {

int openRouteSocket(unsigned groups) {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) {
        return -1;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // A bit mask of multicast groups to listen to. With 0 the socket joins none and serves only
    // for the request and its answer.
    address.nl_groups = groups;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Two route netlink sockets: one told of every route added or removed, one asking the kernel for
// all of its routes after each such change (a change names one route; whether a default route is
// left takes them all).
class NetworkReachability::Watch : public QObject {
public:
    explicit Watch(NetworkReachability* owner)
        : m_owner(owner)
        , m_changes(openRouteSocket(RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE))
        , m_dump(openRouteSocket(0)) {}

    ~Watch() override {
        for (const int fd : {m_changes, m_dump}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    // The first reading, answered by the kernel at once (nothing goes to the network for it), so
    // the owner starts with the real state. False when the routes cannot be read.
    bool start() {
        // The change socket was bound in the constructor, before this first request, so a route
        // changed during the dump waits there until the notifier below reports it.
        if (m_changes < 0 || m_dump < 0 || !ask()) {
            return false;
        }
        pollfd ready{m_dump, POLLIN, 0};
        // Each wait for more data is limited to one second, not the whole dump. On a time-out
        // m_asking is still true, which the check below turns into a failed start.
        while (m_asking && ::poll(&ready, 1, 1000) > 0) {
            receive();
        }
        if (m_asking || m_failed) {
            return false;
        }
        m_changed = new QSocketNotifier(m_changes, QSocketNotifier::Read, this);
        connect(m_changed, &QSocketNotifier::activated, this, [this] {
            drainChanges();
            // One dump at a time: changes that come in during a dump only set a flag, so ten of
            // them lead to one further request.
            if (!m_asking) {
                ask();
            } else {
                m_askAgain = true; // the answer on its way may predate this change
            }
        });
        m_answered = new QSocketNotifier(m_dump, QSocketNotifier::Read, this);
        connect(m_answered, &QSocketNotifier::activated, this, [this] { receive(); });
        return true;
    }

private:
    bool ask() {
        struct {
            nlmsghdr header;
            rtmsg route;
        } request{};
        request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
        request.header.nlmsg_type = RTM_GETROUTE;
        request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
        request.header.nlmsg_seq = ++m_sequence;
        // AF_UNSPEC asks for the IPv4 and the IPv6 routes in a single dump.
        request.route.rtm_family = AF_UNSPEC;
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        if (::sendto(m_dump, &request, request.header.nlmsg_len, 0,
                     reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) < 0) {
            qCDebug(logWatch) << "could not ask for the routes:" << qt_error_string(errno);
            return false;
        }
        // Batches add up in m_table, so it is emptied for each request. A done or failed left from
        // the last dump would make read() return without looking at anything.
        m_table = RouteTable{};
        m_asking = true;
        m_failed = false;
        return true;
    }

    // Reads until the dump ends or the socket is empty. In the second case m_asking stays true and
    // the next call carries on with the same table. When finish() sends a new request, the loop
    // goes on with that one.
    void receive() {
        while (m_asking) {
            const ssize_t n = ::recv(m_dump, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                    finish(false);
                }
                return;
            }
            m_table.read(QByteArrayView(m_buffer.data(), n));
            if (m_table.failed) {
                finish(false);
            } else if (m_table.done) {
                finish(true);
            }
        }
    }

    void finish(bool read) {
        m_asking = false;
        m_failed = !read;
        if (read) {
            m_owner->setOnline(m_table.defaultRoute);
        } else {
            // Nothing known: hold nothing back.
            qCDebug(logWatch) << "the routes could not be read; the network counts as reachable";
            m_owner->setOnline(true);
        }
        // Clear the flag before asking, so that a change arriving during the new dump can set it
        // again.
        if (m_askAgain && m_answered) {
            m_askAgain = false;
            ask();
        }
    }

    void drainChanges() {
        // What changed does not matter, only that something did; an overrun (ENOBUFS) says the same.
        while (true) {
            const ssize_t n = ::recv(m_changes, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT);
            if (n > 0 || (n < 0 && (errno == EINTR || errno == ENOBUFS))) {
                continue;
            }
            return;
        }
    }

    NetworkReachability* m_owner;
    const int m_changes;
    const int m_dump;
    QSocketNotifier* m_changed = nullptr;
    QSocketNotifier* m_answered = nullptr;
    // Shared by both sockets. That works because receive() has each batch parsed, with the values
    // copied out, before anything else is received.
    std::array<char, 32 * 1024> m_buffer{};
    RouteTable m_table;
    quint32 m_sequence = 0;
    // True from a sent request until finish().
    bool m_asking = false;
    bool m_askAgain = false;
    bool m_failed = false;
};

NetworkReachability::NetworkReachability(QObject* parent)
    : Reachability(true, parent) {
    auto watch = std::make_unique<Watch>(this);
    if (!watch->start()) {
        qCDebug(logWatch) << "the routing table cannot be followed; the network counts as reachable";
        setOnline(true);
        return;
    }
    // Kept only after a successful start, so a non-null m_watch means the table is being followed;
    // backendName() relies on this.
    m_watch = std::move(watch);
    qCDebug(logWatch) << "network reachability from the routing table:"
                      << (isOnline() ? "online" : "offline");
}

NetworkReachability::~NetworkReachability() = default;

QString NetworkReachability::backendName() const {
    return m_watch ? QStringLiteral("netlink") : QString();
}

} // namespace velotta
