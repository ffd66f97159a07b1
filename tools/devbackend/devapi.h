#pragma once

#include "state.h"

#include <QString>

#include <utility>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace velotta::devbackend {

// The /_dev endpoints: what tests and scripts use to look inside the stand-in and to steer it.
class DevApi {
public:
    explicit DevApi(State& state);

    void index(const httplib::Request& request, httplib::Response& response);
    void inbox(const httplib::Request& request, httplib::Response& response);
    void rides(const httplib::Request& request, httplib::Response& response);
    void requests(const httplib::Request& request, httplib::Response& response);
    void clearRequests(const httplib::Request& request, httplib::Response& response);
    void riders(const httplib::Request& request, httplib::Response& response);
    void addRider(const httplib::Request& request, httplib::Response& response);
    void revoke(const httplib::Request& request, httplib::Response& response);
    void pairings(const httplib::Request& request, httplib::Response& response);
    void approve(const httplib::Request& request, httplib::Response& response);
    void faults(const httplib::Request& request, httplib::Response& response);
    void setFaults(const httplib::Request& request, httplib::Response& response);
    void clearFaults(const httplib::Request& request, httplib::Response& response);
    void clock(const httplib::Request& request, httplib::Response& response);
    void advanceClock(const httplib::Request& request, httplib::Response& response);
    void notFound(const httplib::Request& request, httplib::Response& response);

    // Approves pairing `code` for the rider (the phone's part); shared with the web page.
    // Returns the status to answer with and a sentence saying what happened.
    static std::pair<int, QString> approvePairing(State& state, const QString& code, const QString& email);
    // Ends the rider's sessions; shared with the web page.
    static std::pair<int, QString> revokeRider(State& state, const QString& email);

private:
    State& m_state;
};

} // namespace velotta::devbackend
