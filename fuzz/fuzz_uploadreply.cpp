// The upload reply: every status and body is one of the outcomes, and only a success saves.
#include "backend/velottaapi.h"
#include "fuzzing.h"

using namespace velotta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int status = fuzz::statusOf(data, size);
    const UploadOutcome outcome = VelottaAPI::outcome(status, fuzz::bytes(data, size));
    if (outcome.kind() == UploadOutcome::Kind::saved)
        fuzz::require(status >= 200 && status <= 299, "only a success status saves");
    if (outcome.kind() != UploadOutcome::Kind::saved && outcome.kind() != UploadOutcome::Kind::unauthorized)
        fuzz::require(!outcome.reason().isEmpty() || status < 200 || status > 299, "a failure has a reason");
    return 0;
}
