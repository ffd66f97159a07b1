/*
 * Turns text into a QR symbol and paints that symbol as a bitmap. image() relies on symbol() for
 * every decision about what can be encoded, and its nullopt becomes a null image.
 */
#include "qr/qrcode.h"

#include <algorithm>
#include <stdexcept>

namespace velotta {

std::optional<qrcodegen::QrCode> QRCode::symbol(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The segment builder wants a C string; an embedded NUL would cut the message short.
    if (utf8.contains('\0')) {
        return std::nullopt;
    }
    // The -1 leaves the mask to the encoder. Empty text is not refused: it gives the smallest
    // symbol, 21 modules a side.
    try {
        // Level M exactly: the encoder would otherwise raise the level when the version has room.
        return qrcodegen::QrCode::encodeSegments(
            qrcodegen::QrSegment::makeSegments(utf8.constData()), qrcodegen::QrCode::Ecc::MEDIUM,
            qrcodegen::QrCode::MIN_VERSION, qrcodegen::QrCode::MAX_VERSION, -1, false);
    } catch (const qrcodegen::data_too_long&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
}

QImage QRCode::image(const QString& text) {
    const auto code = symbol(text);
    if (!code) {
        return {};
    }
    const int modules = code->getSize() + 2 * quietZone;
    const int side = modules * pixelsPerModule;
    QImage bitmap(side, side, QImage::Format_RGB32);
    if (bitmap.isNull()) {
        return {};
    }
    // A new QImage holds uninitialised pixels, so this fill also makes the light modules and the
    // margin; the loop paints dark ones only.
    bitmap.fill(Qt::white);
    const QRgb dark = qRgb(0, 0, 0);
    for (int y = 0; y < code->getSize(); ++y) {
        for (int x = 0; x < code->getSize(); ++x) {
            if (!code->getModule(x, y)) {
                continue;
            }
            // Module (0, 0) starts at pixel (0 + 2) * 10 = 20 and covers 20 to 29 both ways.
            const int left = (x + quietZone) * pixelsPerModule;
            const int top = (y + quietZone) * pixelsPerModule;
            for (int row = top; row < top + pixelsPerModule; ++row) {
                auto* line = reinterpret_cast<QRgb*>(bitmap.scanLine(row));
                std::fill(line + left, line + left + pixelsPerModule, dark);
            }
        }
    }
    return bitmap;
}

} // namespace velotta
