// The stand-in backend's FIT check, which reads whatever a client uploads.
#include "devbackend/fitcheck.h"
#include "fuzzing.h"

using namespace velotta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file = fuzz::bytes(data, size);
    const std::optional<QString> problem = devbackend::FitCheck::problem(file);
    if (problem)
        fuzz::require(!problem->isEmpty(), "a refusal has a reason");
    return 0;
}
