#include "core/jsonstring.h"

namespace velotta {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendEscape(QByteArray& out, char16_t unit) {
    out.append("\\u");
    out.append(hexDigits[(unit >> 12) & 0xf]);
    out.append(hexDigits[(unit >> 8) & 0xf]);
    out.append(hexDigits[(unit >> 4) & 0xf]);
    out.append(hexDigits[unit & 0xf]);
}

void appendUtf8(QByteArray& out, char32_t cp) {
    if (cp < 0x800) {
        out.append(char(0xc0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
        out.append(char(0xe0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3f)));
        out.append(char(0x80 | (cp & 0x3f)));
    } else {
        out.append(char(0xf0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3f)));
        out.append(char(0x80 | ((cp >> 6) & 0x3f)));
        out.append(char(0x80 | (cp & 0x3f)));
    }
}

} // namespace

void appendJsonString(QByteArray& out, QStringView text) {
    out.append('"');
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x20 && unit < 0x80) {
            if (unit == u'"' || unit == u'\\') {
                out.append('\\');
            }
            out.append(char(unit));
            continue;
        }
        switch (unit) {
        case u'\b':
            out.append("\\b");
            continue;
        case u'\f':
            out.append("\\f");
            continue;
        case u'\n':
            out.append("\\n");
            continue;
        case u'\r':
            out.append("\\r");
            continue;
        case u'\t':
            out.append("\\t");
            continue;
        case 0xfeff:
            appendEscape(out, unit);
            continue;
        default:
            break;
        }
        if (unit < 0x20) {
            appendEscape(out, unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(out, 0xfffd);
        } else {
            appendUtf8(out, unit);
        }
    }
    out.append('"');
}

QByteArray jsonString(QStringView text) {
    QByteArray out;
    out.reserve(text.size() + 2);
    appendJsonString(out, text);
    return out;
}

} // namespace velotta
