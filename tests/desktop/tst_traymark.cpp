#include "ui/traymark.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTest>

using namespace velotta;

namespace {

QPalette theme(bool dark) {
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(0x2a, 0x2e, 0x32) : QColor(0xef, 0xf0, 0xf1));
    palette.setColor(QPalette::WindowText, dark ? QColor(0xfc, 0xfc, 0xfc) : QColor(0x23, 0x26, 0x27));
    palette.setColor(QPalette::Base, dark ? QColor(0x1b, 0x1e, 0x20) : Qt::white);
    palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
    return palette;
}

// The mark's pixels laid on the panel that stand out from it by at least 3:1.
int pixelsThatStandOut(const QImage& mark, const QColor& panel) {
    int count = 0;
    const QImage image = mark.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const double a = pixel.alphaF();
            const QColor laid = QColor::fromRgbF(float(a * pixel.redF() + (1 - a) * panel.redF()),
                                                 float(a * pixel.greenF() + (1 - a) * panel.greenF()),
                                                 float(a * pixel.blueF() + (1 - a) * panel.blueF()));
            if (TrayMark::contrast(laid, panel) >= 3.0) {
                ++count;
            }
        }
    }
    return count;
}

// How many pixels the plain mark covers at this size: what must stand out for its shape to read.
int markPixels(int side) {
    const QImage plain = TrayMark::draw({Qt::black, Qt::transparent}, side);
    int count = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            count += qAlpha(plain.pixel(x, y)) >= 128 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class TestTrayMark : public QObject {
    Q_OBJECT
private slots:
    void contrastRatio() {
        QCOMPARE(qRound(TrayMark::contrast(Qt::black, Qt::white) * 10), 210);
        QCOMPARE(TrayMark::contrast(Qt::white, Qt::black), TrayMark::contrast(Qt::black, Qt::white));
        QCOMPARE(TrayMark::contrast(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
    }

    void drawnAsTheInstalledSymbolicIcon() {
        // The tray mark is drawn in code; the icon theme's symbolic mark is the SVG the desktop
        // draws. The two must be one shape at every size a tray host asks for.
        QFile file(QStringLiteral(VELOTTA_SYMBOLIC_ICON));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray svg = file.readAll().replace("currentColor", "#000000");
        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        for (const int side : {16, 22, 24, 32, 48, 64}) {
            QImage expected(side, side, QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            {
                QPainter painter(&expected);
                painter.setRenderHint(QPainter::Antialiasing);
                renderer.render(&painter, QRectF(0, 0, side, side));
            }
            const QImage drawn = TrayMark::draw({Qt::black, Qt::transparent}, side);
            int worst = 0;
            int covered = 0;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    worst =
                        std::max(worst, std::abs(qAlpha(drawn.pixel(x, y)) - qAlpha(expected.pixel(x, y))));
                    covered += qAlpha(expected.pixel(x, y)) >= 128 ? 1 : 0;
                }
            }
            QVERIFY2(covered > side, qPrintable(QString::number(side)));
            QVERIFY2(worst <= 8,
                     qPrintable(QStringLiteral("%1 px: alpha differs by %2").arg(side).arg(worst)));
        }
    }

    // The drawn mark stands out from light, dark and middling panels whatever the app's own theme
    // is, both when the panel's colour is known and when it is not (a StatusNotifierItem host never
    // says): the app's palette no longer decides the mark's colour.
    void markStandsOutOnEveryPanel_data() {
        QTest::addColumn<bool>("darkApp");
        QTest::addColumn<QColor>("panel");
        QTest::addColumn<bool>("panelKnown");
        QTest::addColumn<int>("side");
        const QList<std::pair<const char*, QColor>> panels = {
            {"white", Qt::white},
            {"light grey", QColor(0xef, 0xf0, 0xf1)},
            {"black bar", Qt::black},
            {"dark grey", QColor(0x2a, 0x2e, 0x32)},
            {"mid grey", QColor(0x80, 0x80, 0x80)},
            {"blue", QColor(0x1e, 0x40, 0x9a)},
        };
        for (const bool darkApp : {false, true}) {
            for (const auto& [name, panel] : panels) {
                for (const bool known : {false, true}) {
                    for (const int side : {16, 24, 32}) {
                        QTest::addRow("%s app, %s panel%s, %dpx", darkApp ? "dark" : "light", name,
                                      known ? "" : " (unknown)", side)
                            << darkApp << panel << known << side;
                    }
                }
            }
        }
    }
    void markStandsOutOnEveryPanel() {
        QFETCH(bool, darkApp);
        QFETCH(QColor, panel);
        QFETCH(bool, panelKnown);
        QFETCH(int, side);
        QGuiApplication::setPalette(theme(darkApp));
        const QIcon icon =
            TrayMark::make(QStringLiteral("sway"), panelKnown ? std::optional(panel) : std::nullopt);
        const QImage mark = icon.pixmap(QSize(side, side)).toImage();
        QCOMPARE(mark.size(), QSize(side, side));
        const int needed = markPixels(side) * 8 / 10;
        QVERIFY2(needed > side, "the plain mark covers too little to measure");
        const int standing = pixelsThatStandOut(mark, panel);
        QVERIFY2(
            standing >= needed,
            qPrintable(QStringLiteral("%1 of the mark's %2 pixels stand out 3:1").arg(standing).arg(needed)));
    }

    // Tray hosts that recolour symbolic icons get the theme's name of the mark; the others get its
    // pixels only, so a grey symbolic picture never lands unchanged on a light panel.
    void themeNameWhereTheHostRecolours_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("named");
        QTest::newRow("KDE Plasma") << "KDE" << true;
        QTest::newRow("Ubuntu's GNOME") << "ubuntu:GNOME" << true;
        QTest::newRow("Cinnamon") << "X-Cinnamon" << true;
        QTest::newRow("Xfce") << "XFCE" << true;
        QTest::newRow("sway") << "sway" << false;
        QTest::newRow("Hyprland") << "Hyprland" << false;
        QTest::newRow("i3") << "i3" << false;
        QTest::newRow("unset") << "" << false;
    }
    void themeNameWhereTheHostRecolours() {
        QFETCH(QString, desktop);
        QFETCH(bool, named);
        const QIcon icon = TrayMark::make(desktop);
        QCOMPARE(icon.name(), named ? QStringLiteral("velotta-sync-symbolic") : QString());
        QVERIFY(!icon.isNull());
        QVERIFY(!icon.availableSizes().isEmpty());
    }

    // On a scaled screen the mark is drawn at the screen's pixels, not enlarged from 16.
    void sharpOnScaledScreens() {
        const QIcon icon = TrayMark::make(QStringLiteral("sway"));
        const QPixmap doubled = icon.pixmap(QSize(16, 16), 2.0);
        QCOMPARE(doubled.deviceIndependentSize().toSize(), QSize(16, 16));
        QCOMPARE(doubled.toImage().size(), QSize(32, 32));
        QImage drawn = doubled.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(1);
        QCOMPARE(drawn, TrayMark::draw(TrayMark::colours(std::nullopt), 32));
    }
};

QTEST_MAIN(TestTrayMark)
#include "tst_traymark.moc"
