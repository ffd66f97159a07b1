#include "ui/traymark.h"

#include <QIconEngine>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace velotta::TrayMark {

namespace {

constexpr int side = 16;
// The sizes a tray host is offered; it picks the nearest to its own.
constexpr int offeredSides[] = {16, 22, 24, 32, 48, 64};

const QColor lightMark(0xf4, 0xf4, 0xf4);
const QColor darkMark(0x1d, 0x1d, 0x1f);

double luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// The mark's shape in one colour: a ring and a "V", drawn as the installed symbolic icon
// (packaging/icons/velotta-sync-symbolic.svg, a 16-unit square) draws them. Drawn here rather than
// from that file so that the tray app does not load Qt's SVG library (0.4 MiB resident for good)
// for two strokes; a test holds the two drawings to each other.
QImage shape(const QColor& colour, int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / 16.0, pixels / 16.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, 1.5));
    painter.drawEllipse(QPointF(8, 8), 6.6, 6.6);
    painter.setPen(QPen(colour, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF vee[] = {{4.9, 5.4}, {8, 11.3}, {11.1, 5.4}};
    painter.drawPolyline(vee, 3);
    return image;
}

// The shape grown by `radius` pixels in every direction, in one colour: the outline's ground.
QImage grown(const QImage& mark, const QColor& colour, int radius) {
    QImage out(mark.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    for (int y = 0; y < mark.height(); ++y) {
        for (int x = 0; x < mark.width(); ++x) {
            int alpha = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x + dx;
                    const int sy = y + dy;
                    if (dx * dx + dy * dy > radius * radius + radius || sx < 0 || sy < 0 ||
                        sx >= mark.width() || sy >= mark.height()) {
                        continue;
                    }
                    alpha = std::max(alpha, qAlpha(mark.pixel(sx, sy)));
                }
            }
            QColor pixel = colour;
            pixel.setAlpha(alpha);
            out.setPixelColor(x, y, pixel);
        }
    }
    return out;
}

// An icon of drawn pixmaps that also carries a theme name, which the tray item hands to its host.
class MarkEngine : public QIconEngine {
public:
    MarkEngine(Colours colours, QString name)
        : m_colours(std::move(colours))
        , m_name(std::move(name)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int pixels = qCeil(std::min(rect.width(), rect.height()) * scale);
        painter->drawImage(QRectF(rect), draw(m_colours, pixels));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        return QPixmap::fromImage(draw(m_colours, std::min(size.width(), size.height())));
    }
    // The size asked for is in device pixels already: drawn at those, sharp on a scaled screen.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap drawn = pixmap(size, mode, state);
        drawn.setDevicePixelRatio(scale);
        return drawn;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int offered : offeredSides) {
            sizes.append(QSize(offered, offered));
        }
        return sizes;
    }
    QString iconName() override { return m_name; }
    QString key() const override { return QStringLiteral("velotta-tray-mark"); }
    QIconEngine* clone() const override { return new MarkEngine(m_colours, m_name); }

private:
    Colours m_colours;
    QString m_name;
};

} // namespace

QString themeName() {
    return QStringLiteral("velotta-sync-symbolic");
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Colours colours(std::optional<QColor> panel) {
    if (!panel) {
        return {lightMark, darkMark};
    }
    const bool light = contrast(lightMark, *panel) >= contrast(darkMark, *panel);
    const QColor body = light ? lightMark : darkMark;
    // On a middling panel neither colour stands out well alone: the other one outlines it.
    return {body, contrast(body, *panel) >= 4.5 ? QColor(Qt::transparent) : (light ? darkMark : lightMark)};
}

Colours forForeground(const QColor& foreground) {
    QColor body = foreground.toRgb();
    body.setAlpha(255);
    return {body, QColor(Qt::transparent)};
}

QImage draw(const Colours& markColours, int pixels) {
    pixels = std::max(pixels, 1);
    QImage body = shape(markColours.body, pixels);
    if (markColours.outline.alpha() == 0) {
        return body;
    }
    // One pixel of outline at 16 pixels, more in proportion on larger ones.
    const int radius = std::max(1, qRound(pixels / double(side)));
    QImage image = grown(shape(Qt::black, pixels), markColours.outline, radius);
    QPainter painter(&image);
    painter.drawImage(0, 0, body);
    return image;
}

bool desktopRecolours(const QString& desktop) {
    static const QStringList recolouring = {QStringLiteral("KDE"),        QStringLiteral("GNOME"),
                                            QStringLiteral("Unity"),      QStringLiteral("XFCE"),
                                            QStringLiteral("X-Cinnamon"), QStringLiteral("MATE"),
                                            QStringLiteral("Budgie")};
    // XDG_CURRENT_DESKTOP is a colon-separated list, e.g. "ubuntu:GNOME".
    const auto names = desktop.split(u':', Qt::SkipEmptyParts);
    return std::any_of(names.begin(), names.end(), [](const QString& name) {
        return recolouring.contains(name.trimmed(), Qt::CaseInsensitive) ||
               name.endsWith(QStringLiteral("budgie-desktop"), Qt::CaseInsensitive);
    });
}

QIcon make(const QString& desktop, std::optional<QColor> panel) {
    return make(desktop, colours(panel));
}

QIcon make(const QString& desktop, const Colours& markColours) {
    return QIcon(new MarkEngine(markColours, desktopRecolours(desktop) ? themeName() : QString()));
}

const QIcon& image() {
    static const QIcon icon = make(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    return icon;
}

} // namespace velotta::TrayMark
