/*
 * Draws a QR symbol as text, packing two module rows into each line of half blocks. The text
 * overload encodes first and then shares the drawing with the symbol overload.
 */
#include "headless/terminalqrcode.h"

#include "qr/qrcode.h"

#include <vector>

namespace velotta {

namespace {

const QChar upperHalf(0x2580); // ▀
const QChar lowerHalf(0x2584); // ▄
const QChar fullBlock(0x2588); // █

const QString blackOnWhite = QStringLiteral("\x1b[30;47m");
const QString resetColours = QStringLiteral("\x1b[0m");

} // namespace

std::optional<qrcodegen::QrCode> TerminalQrCode::encode(const QString& text) {
    return QRCode::symbol(text);
}

QStringList TerminalQrCode::lines(const qrcodegen::QrCode& code, Colours colours) {
    const int size = code.getSize();
    const int width = size + 2 * quietZone;
    // Outside the symbol (the margin and the padding row) every module is light.
    const auto dark = [&](int x, int y) {
        // The range check comes first, so getModule() is asked only about modules inside the
        // symbol.
        return x >= 0 && y >= 0 && x < size && y < size && code.getModule(x, y);
    };

    QStringList result;
    // Starts in the margin and takes two rows at a time. A symbol of size 21 spans rows -4 to 24,
    // which is 29 rows and so 15 lines; the last pairs row 24 with the light row 25.
    for (int top = -quietZone; top < size + quietZone; top += 2) {
        QString row;
        row.reserve(width + 16);
        // Colours are set and reset within each line, so the white background does not run on past
        // its end.
        if (colours == Colours::ansi) {
            row += blackOnWhite;
        }
        for (int x = -quietZone; x < size + quietZone; ++x) {
            const bool upper = dark(x, top);
            const bool lower = dark(x, top + 1);
            row += upper && lower ? fullBlock : upper ? upperHalf : lower ? lowerHalf : QChar(u' ');
        }
        if (colours == Colours::ansi) {
            row += resetColours;
        }
        result.append(row);
    }
    return result;
}

QStringList TerminalQrCode::lines(const QString& text, Colours colours) {
    const auto code = encode(text);
    return code ? lines(*code, colours) : QStringList();
}

} // namespace velotta
