#pragma once

class QWindow;

namespace velotta {

// Puts a window that is about to be shown on the screen under the pointer, and keeps its
// "availableHeight" property (when its scene declares one) at the height its
// screen leaves for it below the title bar: the screen's free area (without panels and docks), less
// the window's frame. Followed when the window moves to another screen or the free area changes,
// so a scene can take its natural height where there is room and scroll where there is not.
void fitToScreen(QWindow* window);

} // namespace velotta
