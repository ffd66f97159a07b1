#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace velotta::fuzz {

// The input as Qt bytes, without a copy.
inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A broken promise is a crash the fuzzer reports and keeps, like any other.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// The first two bytes as an HTTP status in 0 to 599, the rest as the body.
inline int statusOf(const uint8_t*& data, size_t& size) {
    if (size < 2)
        return 200;
    const int status = ((data[0] << 8) | data[1]) % 600;
    data += 2;
    size -= 2;
    return status;
}

} // namespace velotta::fuzz
