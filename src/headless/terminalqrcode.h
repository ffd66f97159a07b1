#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <qrcodegen.hpp>

namespace velotta {

// A QR code drawn with text: each line holds two rows of modules as half blocks ("▀" dark on top, "▄"
// dark below, "█" both, a space for neither), with a light margin of four modules all round, so a
// phone camera reads it off a terminal. The symbol carries the UTF-8 bytes of the text at
// error-correction level M.
class TerminalQrCode {
public:
    static constexpr int quietZone = 4; // light modules on each side

    enum class Colours {
        none, // dark modules in the stream's own ink: right on a light background, in files and pipes
        ansi, // black on white whatever the terminal's colours
    };

    // The symbol (QRCode::symbol), or nothing when no QR version can hold the text at level M.
    static std::optional<qrcodegen::QrCode> encode(const QString& text);

    // The drawing of a symbol: every line is (size + 2 * quietZone) characters wide, plus the colour
    // codes when asked for; an odd last module row is paired with a light one.
    static QStringList lines(const qrcodegen::QrCode& code, Colours colours = Colours::none);
    // Empty when the text cannot be encoded.
    static QStringList lines(const QString& text, Colours colours = Colours::none);
};

} // namespace velotta
