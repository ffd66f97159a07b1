// Internet date-and-time texts (RFC 3339), as the pairing reply carries them.
#include "backend/velottaapi.h"
#include "fuzzing.h"

#include <cmath>

using namespace velotta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const std::optional<Instant> time = VelottaAPI::internetDate(text);
    if (time)
        fuzz::require(std::isfinite(time->unixSeconds()), "a parsed time is a finite instant");
    return 0;
}
