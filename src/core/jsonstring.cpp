/*
 * Turns UTF-16 text into quoted JSON strings in UTF-8. appendJsonString() grows the output once to
 * the worst case, lets the small writers advance a raw pointer through that room, and cuts the
 * array to what was written. The writers check no bounds, so they depend on the room set aside per
 * unit. jsonString() wraps this for a single string, while wellFormedText() makes the same
 * lone-surrogate replacement in UTF-16 text.
 */
#include "core/jsonstring.h"

namespace velotta {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

// The longest form of one UTF-16 unit: "\u00XX" (six bytes); a pair needs four for two units.
constexpr qsizetype longestPerUnit = 6;

char* writeEscape(char* out, char16_t unit) {
    *out++ = '\\';
    *out++ = 'u';
    *out++ = hexDigits[(unit >> 12) & 0xf];
    *out++ = hexDigits[(unit >> 8) & 0xf];
    *out++ = hexDigits[(unit >> 4) & 0xf];
    *out++ = hexDigits[unit & 0xf];
    return out;
}

char* writeShortEscape(char* out, char letter) {
    *out++ = '\\';
    *out++ = letter;
    return out;
}

// cp must be at least 0x80, as there is no one-byte form here; the caller writes ASCII itself.
// U+20AC takes the middle branch and becomes e2 82 ac.
char* writeUtf8(char* out, char32_t cp) {
    if (cp < 0x800) {
        *out++ = char(0xc0 | (cp >> 6));
        *out++ = char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        *out++ = char(0xe0 | (cp >> 12));
        *out++ = char(0x80 | ((cp >> 6) & 0x3f));
        *out++ = char(0x80 | (cp & 0x3f));
    } else {
        *out++ = char(0xf0 | (cp >> 18));
        *out++ = char(0x80 | ((cp >> 12) & 0x3f));
        *out++ = char(0x80 | ((cp >> 6) & 0x3f));
        *out++ = char(0x80 | (cp & 0x3f));
    }
    return out;
}

} // namespace

void appendJsonString(QByteArray& out, QStringView text) {
    // Written straight into room for the longest form, then cut to size: growing keeps the
    // capacity, so a caller appending many strings (the ledger's save) allocates only as out grows.
    const qsizetype start = out.size();
    const qsizetype n = text.size();
    // Two more bytes for the quotes: 3 units get 20 bytes of room.
    out.resize(start + n * longestPerUnit + 2);
    // Taken after the resize, which may move the array.
    char* const begin = out.data() + start;
    char* p = begin;
    *p++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x20 && unit < 0x80) {
            if (unit == u'"' || unit == u'\\') {
                *p++ = '\\';
            }
            *p++ = char(unit);
            continue;
        }
        // Each continue goes on with the for loop, so only units without a case reach the tests
        // below.
        switch (unit) {
        case u'\b':
            p = writeShortEscape(p, 'b');
            continue;
        case u'\f':
            p = writeShortEscape(p, 'f');
            continue;
        case u'\n':
            p = writeShortEscape(p, 'n');
            continue;
        case u'\r':
            p = writeShortEscape(p, 'r');
            continue;
        case u'\t':
            p = writeShortEscape(p, 't');
            continue;
        case 0xfeff:
            p = writeEscape(p, unit);
            continue;
        default:
            break;
        }
        if (unit < 0x20) {
            p = writeEscape(p, unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            p = writeUtf8(p, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            // The low half went out with the high one: d83d de00 is U+1F600, written f0 9f 98 80.
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            p = writeUtf8(p, 0xfffd);
        } else {
            p = writeUtf8(p, unit);
        }
    }
    *p++ = '"';
    out.resize(start + (p - begin));
}

QString wellFormedText(QString text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar unit = text.at(i);
        if (!unit.isSurrogate()) {
            continue;
        }
        if (unit.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // Only this write can detach the text, so a well-formed one comes back without a copy of
        // its characters.
        text[i] = QChar(QChar::ReplacementCharacter);
    }
    return text;
}

QByteArray jsonString(QStringView text) {
    QByteArray out;
    appendJsonString(out, text);
    return out;
}

} // namespace velotta
