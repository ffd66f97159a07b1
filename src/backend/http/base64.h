#pragma once

#include <QtGlobal>

namespace velotta {

// Standard Base64 with padding (RFC 4648, section 4), written straight into the caller's buffer: the
// encoder of the ride upload body, whose 15 MiB ride is 20 MiB of Base64.
//
// A performance exception (docs/benchmarks.md, "Performance exceptions"). It replaces
// QByteArray::toBase64, which returns a buffer of its own that the body would then copy, and
// libsodium's sodium_bin2base64, which is written to run in constant time, which a ride's bytes do not
// need. Six input bytes go out at a time from one 8-byte load through a table of every 12-bit value's
// two characters: 9.1 ms for 15 MiB against 22.8 ms for a character-at-a-time loop and 228 ms for
// libsodium (g++ -O2, best of 9); 8.1 – 11.6 ms against 24.4 – 29.3 ms for QByteArray::toBase64
// (`base64_15mib_ms`, `base64_qt_15mib_ms`); the whole body of a 15 MiB ride is built in
// 5.9 – 6.6 ms (`upload_body_15mib_ms`, before 72.6 – 92.6).
namespace Base64 {

// The length of the text for `bytes` bytes of input.
constexpr qsizetype encodedSize(qsizetype bytes) {
    return 4 * ((bytes + 2) / 3);
}

// Writes the Base64 text of in[0, size) at out, which has room for encodedSize(size) bytes; returns
// the end of what it wrote.
char* encode(const unsigned char* in, qsizetype size, char* out);

} // namespace Base64

} // namespace velotta
