#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <optional>

namespace velotta {

// The tray mark: our own one-colour mark, 16 x 16. The panel draws it in its own colours where it
// can: the tray item names the mark installed in the icon theme ("velotta-sync-symbolic"), which
// desktops that recolour symbolic icons draw in their panel's foreground. Where the item's pixels are
// drawn as they are, they never follow the application's theme (the panel has its own): a mark of
// one colour against a panel of known colour, in the colour the tray host asks its icons for where
// it says (an X11 tray's foreground), otherwise a light mark with a dark outline, which reads on a
// light panel and on a dark one alike.
namespace TrayMark {

// The icon theme's name of the mark.
QString themeName();

// The colours the mark is drawn in: its body, and around it an outline (transparent for none).
struct Colours {
    QColor body;
    QColor outline;
};
// For a panel of this colour; for one whose colour is not known when absent.
Colours colours(std::optional<QColor> panel);
// For a tray host that asks its icons for this foreground colour: that colour alone, opaque.
Colours forForeground(const QColor& foreground);

// The mark drawn in these colours, side x side pixels (the outline grows with the side).
QImage draw(const Colours& colours, int side);

// The tray item's icon for this desktop (XDG_CURRENT_DESKTOP): drawn for a panel of the given colour,
// named after the themed mark where the desktop's tray host recolours symbolic icons.
QIcon make(const QString& desktop, std::optional<QColor> panel = std::nullopt);
// The same, drawn in the given colours.
QIcon make(const QString& desktop, const Colours& colours);
// Whether the tray hosts of this desktop draw a named symbolic icon in their panel's colours.
bool desktopRecolours(const QString& desktop);
// The icon for this session's desktop; the same icon on every call.
const QIcon& image();

// The contrast ratio of two colours as WCAG reckons it, from 1 (same) to 21 (black on white).
double contrast(const QColor& a, const QColor& b);

} // namespace TrayMark

} // namespace velotta
