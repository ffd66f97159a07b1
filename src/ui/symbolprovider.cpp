/*
 * Turns an image id into a drawn symbol: the id is split into a name and a colour, the colour is
 * written into the SVG text, and the result is rendered to an image. Each early exit returns a
 * null image and leaves the size output untouched.
 */
#include "ui/symbolprovider.h"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>

namespace velotta {

SymbolProvider::SymbolProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SymbolProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const QString name = id.section(u'/', 0, 0);
    QString colourText = id.section(u'/', 1);
    // The colour comes as hex digits without "#" ("d42a1e" as well as "1fa347").
    const bool hexDigits = std::all_of(colourText.cbegin(), colourText.cend(), [](QChar c) {
        return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
    });
    // std::all_of is true for an empty text, so the emptiness test keeps a missing colour from
    // becoming a bare "#".
    if (!colourText.isEmpty() && hexDigits) {
        colourText.prepend(u'#');
    }
    // Only plain names: the id must not reach outside the symbol folder.
    for (const QChar c : name) {
        if (!c.isLetterOrNumber() && c != u'-') {
            return {};
        }
    }
    QFile file(QStringLiteral(":/velotta/icons/%1.svg").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray svg = file.readAll();
    const QColor colour = colourText.isEmpty() ? QColor(Qt::black) : QColor::fromString(colourText);
    if (colour.isValid()) {
        // The colour's own transparency applies to the whole picture.
        svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    }
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        return {};
    }
    const QSize natural = renderer.defaultSize();
    // The picture keeps its proportions: a 16 x 16 symbol asked for at 40 x 24 is drawn at 24 x
    // 24. A request with a side of zero or less gets the natural size.
    const QSize target = requestedSize.isValid() && !requestedSize.isEmpty()
                             ? natural.scaled(requestedSize, Qt::KeepAspectRatio)
                             : natural;
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (colour.isValid()) {
        // The SVG text received only red, green and blue, so "80d42a1e" is written as "#d42a1e"
        // and its alpha of 0x80 is applied here, about half opacity.
        painter.setOpacity(colour.alphaF());
    }
    renderer.render(&painter);
    painter.end();
    if (size) {
        *size = target;
    }
    return image;
}

} // namespace velotta
