#pragma once

#include <QIcon>
#include <QPalette>

namespace velotta {

// The tray mark: our own one-colour mark, 16 x 16, drawn light on a dark panel and dark on a light
// one. Made once and reused.
namespace TrayMark {

// The mark for a panel of this palette (its window colour decides light or dark).
QIcon image(const QPalette& palette);
// The mark for the application's palette; the same icon on every call.
const QIcon& image();
// Whether the palette is a dark one (light text on a dark window).
bool isDark(const QPalette& palette);

} // namespace TrayMark

} // namespace velotta
