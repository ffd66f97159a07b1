// The HTTP/1.1 reply reader of the upload connection: whatever the bytes, it ends as a reply or a
// failure once the connection closes, a reply never exceeds the cap, and the same bytes read the
// same whether they arrive at once or in pieces.
#include "backend/http/httpreplyreader.h"
#include "fuzzing.h"

using namespace velotta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte picks how the bytes arrive and how large a body may be.
    const qsizetype step = 1 + data[0] % 32;
    const qint64 cap = 16 << (data[0] / 32); // 16 bytes to 2 KiB
    ++data;
    --size;
    const QByteArray bytes = fuzz::bytes(data, size);

    HttpReplyReader whole(cap);
    whole.feed(bytes);
    whole.closed();

    HttpReplyReader pieces(cap);
    for (qsizetype at = 0; at < bytes.size(); at += step)
        pieces.feed(bytes.mid(at, step));
    pieces.closed();

    fuzz::require(whole.state() != HttpReplyReader::State::reading, "a closed connection ends the reply");
    fuzz::require(whole.state() == pieces.state(), "the same bytes read the same however they arrive");
    if (whole.state() == HttpReplyReader::State::done) {
        fuzz::require(whole.status() >= 200 && whole.status() <= 999, "a final status");
        fuzz::require(whole.body().size() <= cap, "a body within the cap");
        fuzz::require(whole.status() == pieces.status() && whole.body() == pieces.body() &&
                          whole.closeAfter() == pieces.closeAfter() && whole.leftover() == pieces.leftover(),
                      "the same reply however the bytes arrive");
    }
    return 0;
}
