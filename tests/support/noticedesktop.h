#pragma once

// For pictures of the tray desktop: a quiet backdrop and a notification daemon (dunst) that draws
// the app's notices as a desktop would. Header only: the tests that draw pictures link Qt Gui, the
// rest of the support library does not.

#include "support/traydesktop.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QRect>
#include <QTest>
#include <algorithm>

namespace velotta::test {

// Where xdotool places a window: its position and size on the screen.
inline QRect geometryOf(const QString& window, const QProcessEnvironment& environment) {
    const QString shell =
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, environment);
    QMap<QString, int> values;
    for (const QString& line : shell.split(u'\n')) {
        values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    }
    return {values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
            values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT"))};
}

// A quiet desktop behind the pictures rather than the bare black screen (set once the tray host is
// up: it clears the screen when it starts). False when it could not be set.
inline bool showBackdrop(const QDir& scratch, const QProcessEnvironment& desktop) {
    QImage backdrop(1024, 700, QImage::Format_RGB32);
    for (int y = 0; y < backdrop.height(); ++y) {
        const double t = double(y) / (backdrop.height() - 1);
        const auto mix = [t](int top, int bottom) { return int(top + (bottom - top) * t); };
        const QRgb colour = qRgb(mix(0x4a, 0x2c), mix(0x5d, 0x3a), mix(0x73, 0x4b));
        auto* line = reinterpret_cast<QRgb*>(backdrop.scanLine(y));
        std::fill(line, line + backdrop.width(), colour);
    }
    const QString path = scratch.filePath(QStringLiteral("backdrop.png"));
    if (!backdrop.save(path)) {
        return false;
    }
    runTool(QStringLiteral("display"), {QStringLiteral("-window"), QStringLiteral("root"), path}, desktop);
    return true;
}

// A light, plain notice like a desktop's own; the app's icon is given by a rule, as the app names
// its own icon only when installed.
inline QString dunstConfig(const QString& icon) {
    return QStringLiteral("[global]\n"
                          "    font = DejaVu Sans 10\n"
                          "    width = 380\n"
                          "    origin = top-right\n"
                          "    offset = 16x64\n"
                          "    frame_width = 1\n"
                          "    frame_color = \"#cfd3d8\"\n"
                          "    separator_height = 0\n"
                          "    padding = 14\n"
                          "    horizontal_padding = 14\n"
                          "    text_icon_padding = 14\n"
                          "    icon_position = left\n"
                          "    min_icon_size = 40\n"
                          "    max_icon_size = 40\n"
                          "    markup = full\n"
                          "    format = \"<b>%s</b>\\n%b\"\n"
                          "    word_wrap = yes\n"
                          "    show_indicators = no\n"
                          "[urgency_normal]\n"
                          "    background = \"#fbfbfc\"\n"
                          "    foreground = \"#1f2328\"\n"
                          "    timeout = 0\n"
                          "[velotta]\n"
                          "    appname = \"Velotta Sync\"\n"
                          "    new_icon = %1\n")
        .arg(icon);
}

// Starts dunst on the desktop with the app's icon (an image file); empty once it owns the
// notification service's name on the session bus, otherwise what failed.
inline QString startNoticeDaemon(Child& dunst, const QDir& scratch, const QString& appIcon,
                                 const QProcessEnvironment& desktop) {
    const QImage icon = QImage(appIcon).scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QString iconPath = scratch.filePath(QStringLiteral("velotta-sync.png"));
    if (icon.isNull() || !icon.save(iconPath)) {
        return QStringLiteral("the app's icon %1 could not be drawn").arg(appIcon);
    }
    QFile config(scratch.filePath(QStringLiteral("dunstrc")));
    if (!config.open(QIODevice::WriteOnly) || config.write(dunstConfig(iconPath).toUtf8()) < 0) {
        return QStringLiteral("the notification daemon's settings could not be written");
    }
    config.close();
    dunst.process->setProcessEnvironment(desktop);
    dunst.process->start(QStringLiteral("dunst"), {QStringLiteral("-config"), config.fileName()});
    if (!dunst.process->waitForStarted()) {
        return QStringLiteral("dunst did not start");
    }
    const bool ready = QTest::qWaitFor(
        [&] {
            return runTool(QStringLiteral("dbus-send"),
                           {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                            QStringLiteral("--dest=org.freedesktop.DBus"),
                            QStringLiteral("/org/freedesktop/DBus"),
                            QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                            QStringLiteral("string:org.freedesktop.Notifications")},
                           desktop)
                .contains(QStringLiteral("boolean true"));
        },
        20'000);
    return ready ? QString() : QStringLiteral("dunst never took the notification service's name");
}

} // namespace velotta::test
