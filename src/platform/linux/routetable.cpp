/*
 * Goes through batches of netlink messages and notes whether a default route of the main table is
 * among them. read() checks each message's length against the bytes at hand before using it, and
 * tableOf() does the same for the attributes inside a route. The flags persist between calls, so
 * one RouteTable collects a whole dump, and nothing more is read once done or failed is set.
 */
#include "platform/linux/routetable.h"

#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

namespace velotta {

namespace {

// Each header copied out of the bytes before it is read: recv() gives no alignment to rely on.
template <typename T> T at(QByteArrayView bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The route's table: the attribute when there is one (tables above 255 only fit there).
unsigned tableOf(QByteArrayView route, const rtmsg& header) {
    unsigned table = header.rtm_table;
    for (size_t offset = NLMSG_ALIGN(sizeof(rtmsg)); offset + sizeof(rtattr) <= size_t(route.size());) {
        const auto attribute = at<rtattr>(route, offset);
        // A length below the header size must end the walk: with 0 the offset would never move on.
        if (attribute.rta_len < sizeof(rtattr) || offset + attribute.rta_len > size_t(route.size())) {
            break;
        }
        if (attribute.rta_type == RTA_TABLE && attribute.rta_len >= RTA_LENGTH(sizeof(quint32))) {
            table = at<quint32>(route, offset + RTA_LENGTH(0));
        }
        offset += RTA_ALIGN(attribute.rta_len);
    }
    return table;
}

} // namespace

void RouteTable::read(QByteArrayView bytes) {
    size_t offset = 0;
    while (!done && !failed && offset < size_t(bytes.size())) {
        if (offset + sizeof(nlmsghdr) > size_t(bytes.size())) {
            failed = true;
            return;
        }
        const auto message = at<nlmsghdr>(bytes, offset);
        if (message.nlmsg_len < sizeof(nlmsghdr) || offset + message.nlmsg_len > size_t(bytes.size())) {
            failed = true; // cut short, or longer than what came
            return;
        }
        switch (message.nlmsg_type) {
        case NLMSG_DONE:
            done = true;
            break;
        case NLMSG_ERROR:
            failed = true;
            break;
        case RTM_NEWROUTE: {
            const QByteArrayView route =
                bytes.sliced(offset + NLMSG_HDRLEN, message.nlmsg_len - NLMSG_HDRLEN);
            if (size_t(route.size()) < sizeof(rtmsg)) {
                failed = true;
                break;
            }
            const auto header = at<rtmsg>(route, 0);
            if (header.rtm_dst_len == 0 && header.rtm_type == RTN_UNICAST &&
                tableOf(route, header) == RT_TABLE_MAIN) {
                defaultRoute = true;
            }
            break;
        }
        default:
            break;
        }
        // Messages start on 4-byte boundaries: after one of 50 bytes the next begins 52 bytes
        // further on.
        offset += NLMSG_ALIGN(message.nlmsg_len);
    }
}

} // namespace velotta
