#pragma once

#include "endpoint.h"
#include "state.h"

#include <QString>

#include <functional>
#include <optional>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace velotta::devbackend {

// Who a function call is made for, as the gateway found it from the bearer.
struct Caller {
    std::optional<QString> rider; // absent: the publishable key
};

// The hosted service's front door, in front of every backend call: logs the request, applies injected
// faults, checks the apikey and, for the server functions, the bearer; then runs the endpoint.
class Gateway {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&, const Caller&)>;

    static constexpr qint64 authBodyLimit = 1024 * 1024;

    explicit Gateway(State& state);

    void handle(Endpoint endpoint, const httplib::Request& request, httplib::Response& response,
                const Handler& handler);
    // Paths the service does not have: logged, and answered as its gateway does.
    void unknown(const httplib::Request& request, httplib::Response& response);
    // For replies the HTTP library makes itself (a request it could not read, a body over the transport
    // limit): logs them unless a handler already did, and gives them this service's error shape.
    void libraryReply(const httplib::Request& request, const httplib::Response& response);
    static void fillEmptyError(const httplib::Request& request, httplib::Response& response);
    // Marks the start of a request on this thread (see libraryReply).
    static void beginRequest();
    // Before the body is read: a request announcing a body far over `limit` is answered 413 at once and
    // its connection closed, instead of reading (and discarding) all of it first. True when answered.
    static bool refuseOversized(const httplib::Request& request, httplib::Response& response, qint64 limit);

    static bool isBackendPath(const std::string& path);

private:
    qint64 logBegin(const httplib::Request& request);

    State& m_state;
};

} // namespace velotta::devbackend
