#pragma once

#include "state.h"

#include <QJsonObject>

#include <optional>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace velotta::devbackend {

// The auth service's three endpoints the client uses: e-mail codes, their verification, and the token
// endpoint with the password and refresh-token grants.
class AuthApi {
public:
    explicit AuthApi(State& state);

    void otp(const httplib::Request& request, httplib::Response& response);
    void verify(const httplib::Request& request, httplib::Response& response);
    void token(const httplib::Request& request, httplib::Response& response);

private:
    // The body as a JSON object, or absent with the error reply already made (too large, not JSON).
    std::optional<QJsonObject> body(const httplib::Request& request, httplib::Response& response);

    State& m_state;
};

} // namespace velotta::devbackend
