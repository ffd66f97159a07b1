// Draws an SVG icon as a square PNG of the given side, for the icon theme's fixed sizes.
//   velotta-rendericon <in.svg> <side> <out.png>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fputs("usage: velotta-rendericon <in.svg> <side> <out.png>\n", stderr);
        return 2;
    }
    // Drawing into an image needs no application object and no display.
    const QString input = QString::fromLocal8Bit(argv[1]);
    bool sideOk = false;
    const int side = QByteArray(argv[2]).toInt(&sideOk);
    QSvgRenderer renderer(input);
    if (!renderer.isValid() || !sideOk || side <= 0 || side > 1024) {
        std::fprintf(stderr, "velotta-rendericon: cannot draw %s at %s\n", argv[1], argv[2]);
        return 1;
    }
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
    }
    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "velotta-rendericon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
