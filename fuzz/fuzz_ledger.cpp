// The ledger file as found on disk: any bytes must read as a ledger or as "unreadable", and what a
// ledger writes must read back as the same ledger (else the next start would resend every ride).
#include "core/ledger.h"
#include "fuzzing.h"

using namespace velotta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<Ledger> ledger = Ledger::decode(fuzz::bytes(data, size));
    if (!ledger)
        return 0;
    const std::optional<Ledger> again = Ledger::decode(ledger->encode());
    fuzz::require(again.has_value(), "a written ledger reads back");
    fuzz::require(*again == *ledger, "a ledger survives writing and reading");
    for (auto it = ledger->entries().cbegin(); it != ledger->entries().cend(); ++it)
        (void)ledger->shouldTry(it.key(), Instant::fromUnixSeconds(1.7e9));
    return 0;
}
