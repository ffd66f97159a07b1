#include "ui/traymark.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace velotta::TrayMark {

namespace {

constexpr int side = 16;

QPixmap draw(const QByteArray& svg, qreal scale) {
    QPixmap pixmap(QSize(side, side) * scale);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

} // namespace

bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QIcon image(const QPalette& palette) {
    QFile file(QStringLiteral(":/velotta/icons/traymark.svg"));
    QByteArray svg = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // The mark is drawn in one colour, the panel's text colour.
    svg.replace("currentColor", isDark(palette) ? "#f4f4f4" : "#1d1d1f");
    QIcon icon;
    for (const qreal scale : {1.0, 2.0}) {
        icon.addPixmap(draw(svg, scale));
    }
    return icon;
}

const QIcon& image() {
    static const QIcon icon = image(QGuiApplication::palette());
    return icon;
}

} // namespace velotta::TrayMark
