// Token replies and auth errors: the session parser, the renewal rule and the error mapping.
#include "backend/velottaapi.h"
#include "fuzzing.h"

using namespace velotta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A one-byte or empty input leaves the status at 200 and stays whole as the body.
    const int status = fuzz::statusOf(data, size);
    const QByteArray body = fuzz::bytes(data, size);
    const Instant now = Instant::fromUnixSeconds(1.7e9);
    (void)VelottaAPI::session(body, now);
    const RiderSession current{QStringLiteral("a"), QStringLiteral("r"), now, std::nullopt};
    // The result has two layers: no value at all passes unchecked, while a value that is itself
    // empty signs out and is allowed for three statuses only.
    const auto renewed = VelottaAPI::renewalReply(status, body, current, now);
    if (renewed && !renewed.value())
        fuzz::require(status == 400 || status == 401 || status == 403, "only an auth refusal signs out");
    (void)VelottaAPI::signInError(status, body, true).message();
    (void)VelottaAPI::signInError(status, body, false).message();
    return 0;
}
