/*
 * Encodes in three stages of falling width: six bytes per step while an 8-byte load fits, then
 * three, then a padded remainder of one or two. Each stage starts at a multiple of three input
 * bytes, so their outputs join without a seam.
 */
#include "backend/http/base64.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace velotta::Base64 {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every 12-bit value as its two Base64 characters, in memory order: three bytes are two look-ups.
struct Pairs {
    std::array<std::uint16_t, 4096> pair{};
    constexpr Pairs() {
        // The upper six bits choose the first character: 0x4d6 splits into 19 and 22, giving "TW".
        for (unsigned i = 0; i < pair.size(); ++i) {
            const auto first = static_cast<unsigned char>(alphabet[i >> 6]);
            const auto second = static_cast<unsigned char>(alphabet[i & 0x3f]);
            pair[i] = std::endian::native == std::endian::little ? std::uint16_t(first | second << 8)
                                                                 : std::uint16_t(first << 8 | second);
        }
    }
};
constexpr Pairs pairs;

char* putPair(char* out, unsigned twelveBits) {
    std::memcpy(out, &pairs.pair[twelveBits], 2);
    return out + 2;
}

} // namespace

char* encode(const unsigned char* in, qsizetype size, char* out) {
    qsizetype i = 0;
    // Six bytes from each 8-byte load; the last two bytes of a load are read again by the next one.
    for (; i + 8 <= size; i += 6) {
        std::uint64_t word;
        std::memcpy(&word, in + i, sizeof word);
        // Puts in[i] in the top bits, so the shifts below take bits 63 to 16, six bytes, in input
        // order.
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        out = putPair(out, unsigned(word >> 52) & 0xfff);
        out = putPair(out, unsigned(word >> 40) & 0xfff);
        out = putPair(out, unsigned(word >> 28) & 0xfff);
        out = putPair(out, unsigned(word >> 16) & 0xfff);
    }
    // At most seven bytes are left here. With size 10, the loop above stops at 6, this one at 9,
    // and one byte remains.
    for (; i + 3 <= size; i += 3) {
        const unsigned triple = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8) | unsigned(in[i + 2]);
        out = putPair(out, triple >> 12);
        out = putPair(out, triple & 0xfff);
    }
    // One byte "M" becomes "TQ==", two bytes "Ma" become "TWE=". No terminating zero is written.
    const qsizetype rest = size - i;
    if (rest > 0) {
        const unsigned triple = (unsigned(in[i]) << 16) | (rest == 2 ? unsigned(in[i + 1]) << 8 : 0u);
        *out++ = alphabet[(triple >> 18) & 0x3f];
        *out++ = alphabet[(triple >> 12) & 0x3f];
        *out++ = rest == 2 ? alphabet[(triple >> 6) & 0x3f] : '=';
        *out++ = '=';
    }
    return out;
}

} // namespace velotta::Base64
