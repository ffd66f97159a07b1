#pragma once

#include <QImage>
#include <QString>
#include <optional>
#include <qrcodegen.hpp>

namespace velotta {

// A text as a QR code: the UTF-8 bytes of the text, nothing added, at error-correction level M.
// The encoder picks the version, the segment modes and the mask.
class QRCode {
public:
    static constexpr int pixelsPerModule = 10;
    // Light modules around the symbol in the bitmap, as a phone camera wants them.
    static constexpr int quietZone = 2;

    // The symbol, or nothing when no QR version can hold the text at level M.
    static std::optional<qrcodegen::QrCode> symbol(const QString& text);

    // The bitmap: dark modules on white, 10 x 10 pixels per module, the margin included, so a
    // symbol of N modules gives (N + 4) * 10 pixels a side. A null image when the text cannot be
    // encoded. Made afresh on every call; the same text gives the same bitmap.
    static QImage image(const QString& text);
};

} // namespace velotta
