#include "support/app/modelrig.h"
#include "support/quickitems.h"
#include "ui/setupwindow.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace velotta;

namespace {

QQuickItem* find(QQuickItem* root, const QString& name) {
    return velotta::test::findItem(root, name);
}

const QString sampleLink = QStringLiteral("https://velotta.app/pair/7G4KQ2MX9PZ3");

} // namespace

// The setup window's QR code on a screen scaled by QT_SCALE_FACTOR (the test runs once per factor):
// every module keeps hard black and white edges, and a camera reads the pairing link from it.
class TestQrHiDpi : public QObject {
    Q_OBJECT
private slots:
    void codeStaysSharpAndReadable() {
        // The link as the pairing request answers it, on the real model.
        test::ModelRig rig;
        rig.offerPairing(sampleLink);
        SetupWindow window(&rig.make(), false);
        window.show();
        QVERIFY(window.isOpen());
        QVERIFY(QTest::qWaitForWindowExposed(window.window()));
        const qreal ratio = window.window()->devicePixelRatio();
        QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());

        QQuickItem* code = find(window.window()->contentItem(), QStringLiteral("qrCode"));
        QVERIFY(code);
        QTRY_VERIFY(code->isVisible());
        const QImage screen = window.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QRectF logical = code->mapRectToScene(QRectF(0, 0, code->width(), code->height()));
        // The code's square in device pixels, less the one pixel at its rim that may share a pixel
        // with the white tile around it.
        const QRect square =
            QRectF(logical.topLeft() * ratio, logical.size() * ratio).toAlignedRect().adjusted(1, 1, -1, -1);
        QVERIFY(screen.rect().contains(square));
        int grey = 0;
        int dark = 0;
        for (int y = square.top(); y <= square.bottom(); ++y) {
            for (int x = square.left(); x <= square.right(); ++x) {
                const int value = qGray(screen.pixel(x, y));
                grey += value > 0 && value < 255 ? 1 : 0;
                dark += value == 0 ? 1 : 0;
            }
        }
        QVERIFY2(grey == 0, qPrintable(QStringLiteral("%1 grey pixels at scale %2").arg(grey).arg(ratio)));
        QVERIFY(dark > square.width() * square.height() / 5);

        // What the phone's camera reads from the window, white tile and all.
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("window.png"));
        QVERIFY(screen.save(picture));
        QProcess reader;
        reader.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), picture});
        QVERIFY2(reader.waitForStarted(), "zbarimg is missing (scripts/install-deps installs zbar-tools)");
        QVERIFY(reader.waitForFinished(20'000));
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), sampleLink);
    }
};

QTEST_MAIN(TestQrHiDpi)
#include "tst_qr_hidpi.moc"
