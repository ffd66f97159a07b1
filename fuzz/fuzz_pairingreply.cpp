// The pairing start and poll replies.
#include "backend/velottaapi.h"
#include "fuzzing.h"

using namespace velotta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int status = fuzz::statusOf(data, size);
    // Taken after statusOf, which moves data and size past its two bytes; bytes 0x01 0x91 give
    // status 401.
    const QByteArray body = fuzz::bytes(data, size);
    // A fixed time, so an input that fails once fails again on replay.
    const Instant now = Instant::fromUnixSeconds(1.7e9);
    (void)VelottaAPI::pairingReply(status, body, now);
    const auto polled = VelottaAPI::pollReply(status, body, now);
    if (polled && polled.value().kind() == VelottaAPI::PairPoll::Kind::signedIn)
        fuzz::require(polled.value().session().has_value(), "a signed-in poll carries its session");
    return 0;
}
