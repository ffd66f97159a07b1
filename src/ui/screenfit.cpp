#include "ui/screenfit.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <memory>

namespace velotta {

namespace {

constexpr char property[] = "availableHeight";

// Until the window manager has framed the window its title bar is unknown; most are 24 to 38 px
// high (in the screen's own units, whatever the scale).
constexpr int assumedTitleBar = 40;
// A Wayland compositor tells a client nothing of its panels: the free area reads as the whole screen.
constexpr int assumedWaylandPanel = 48;

int availableHeight(const QWindow* window) {
    const QScreen* screen = window->screen();
    if (!screen) {
        return 0;
    }
    const QRect free = screen->availableGeometry();
    int height = free.height();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && free == screen->geometry()) {
        height -= assumedWaylandPanel;
    }
    const QMargins frame = window->frameMargins();
    height -= std::max(frame.top() + frame.bottom(), assumedTitleBar);
    return std::max(height, 1);
}

} // namespace

void fitToScreen(QWindow* window) {
    if (!window->property(property).isValid()) {
        return; // the scene sizes itself
    }
    // Opened from the tray or a launcher, the window belongs on the screen the rider is using: sized
    // for that screen's room and scale, not the first screen's. (Where the pointer is unknown, as on
    // Wayland, the system places it.)
    if (QScreen* here = QGuiApplication::screenAt(QCursor::pos()); here && here != window->screen()) {
        window->setScreen(here);
    }
    QPointer<QWindow> guarded(window);
    const auto update = [guarded] {
        if (guarded) {
            guarded->setProperty(property, availableHeight(guarded));
        }
    };
    // The free area of the screen the window is on: followed as panels come and go, and swapped
    // when the window moves to another screen.
    auto watched = std::make_shared<QMetaObject::Connection>();
    const auto watch = [guarded, watched, update](QScreen* screen) {
        QObject::disconnect(*watched);
        if (screen && guarded) {
            *watched = QObject::connect(screen, &QScreen::availableGeometryChanged, guarded, update);
        }
        update();
    };
    QObject::connect(window, &QWindow::screenChanged, window, watch);
    watch(window->screen());

    // Placed whole on that screen's free area: centred, and below the top edge by the title bar.
    if (const QScreen* screen = window->screen()) {
        const QRect free = screen->availableGeometry();
        const int top = std::max(assumedTitleBar, (free.height() - window->height() + assumedTitleBar) / 2);
        window->setPosition(free.x() + std::max(0, (free.width() - window->width()) / 2), free.y() + top);
    }
}

} // namespace velotta
