#pragma once

#include "gateway.h"
#include "state.h"

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace velotta::devbackend {

// Velotta's two server functions: phone pairing (mac-pair) and ride upload (fit-upload).
class FunctionsApi {
public:
    explicit FunctionsApi(State& state);

    void macPair(const httplib::Request& request, httplib::Response& response, const Caller& caller);
    void fitUpload(const httplib::Request& request, httplib::Response& response, const Caller& caller);

    // Largest request body the upload can need: the Base64 of the largest file plus room for the rest.
    static qint64 uploadBodyLimit(qint64 maxUploadBytes);

private:
    State& m_state;
};

} // namespace velotta::devbackend
