// A ride file as found in the activities folder, written by any recorder or damaged in any way: reading
// its summary never crashes, reading it in chunks gives what reading it whole gives, and a summary
// once read does not change with what follows the session.
#include "core/ridesummary.h"
#include "fuzzing.h"

using namespace velotta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytes(data, size);
    const RideSummary summary = RideSummary::read(bytes);
    // Chunks of 1 to 256 bytes, the size taken from the first byte.
    const qsizetype chunk = size > 0 ? qsizetype(data[0]) + 1 : 1;
    RideSummaryReader reader;
    QByteArray pending;
    for (qsizetype at = 0; at < bytes.size() && !reader.done(); at += chunk) {
        pending += bytes.mid(at, chunk);
        const qsizetype read = reader.read(pending);
        fuzz::require(read >= 0 && read <= pending.size(), "a reader reads within what it is given");
        pending.remove(0, read);
    }
    fuzz::require(reader.summary() == summary, "read in chunks as read whole");
    if (summary.hasSession) {
        QByteArray longer = bytes;
        longer.append(QByteArray(64, char(0xa5)));
        fuzz::require(RideSummary::read(longer) == summary, "what follows the session changes nothing");
    }
    return 0;
}
