#pragma once

#include "state.h"

#include <QString>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace velotta::devbackend {

// The stand-in's web page: riders, the inbox, open pairings with their Approve buttons (the phone's part,
// plain HTML forms), received rides and the request log. Also each pairing's own page, which the
// pairing link points at.
class WebPage {
public:
    explicit WebPage(State& state);

    void overview(const httplib::Request& request, httplib::Response& response);
    void pairing(const httplib::Request& request, httplib::Response& response);
    void approve(const httplib::Request& request, httplib::Response& response);
    void revoke(const httplib::Request& request, httplib::Response& response);

private:
    QString page(const QString& title, const QString& body) const;
    QString ridersSection() const;
    QString inboxSection() const;
    QString pairingsSection() const;
    QString ridesSection() const;
    QString requestsSection() const;
    QString faultsBanner() const;
    QString riderChoice() const;
    void message(httplib::Response& response, int status, const QString& title, const QString& text) const;

    State& m_state;
};

} // namespace velotta::devbackend
