#pragma once

#include "sessions.h"
#include "state.h"

#include <QJsonObject>

#include <optional>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace velotta::devbackend {

// The auth service's endpoints the client uses: e-mail codes, their verification, the token endpoint
// with the password and refresh-token grants, and logout; and the user endpoint other clients use.
class AuthApi {
public:
    explicit AuthApi(State& state);

    void otp(const httplib::Request& request, httplib::Response& response);
    void verify(const httplib::Request& request, httplib::Response& response);
    void token(const httplib::Request& request, httplib::Response& response);
    void logout(const httplib::Request& request, httplib::Response& response);
    void user(const httplib::Request& request, httplib::Response& response);

private:
    // The session of the request's bearer token, or absent with the auth service's refusal made.
    std::optional<SessionOwner> authenticate(const httplib::Request& request, httplib::Response& response);

    // The body as a JSON object, or absent with the error reply already made (too large, not JSON).
    std::optional<QJsonObject> body(const httplib::Request& request, httplib::Response& response);

    State& m_state;
};

} // namespace velotta::devbackend
