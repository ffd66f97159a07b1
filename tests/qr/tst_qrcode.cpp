#include "qr/qrcode.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using velotta::QRCode;

namespace {

// The largest message of bytes that version 40 holds at level M.
constexpr int levelMByteCapacity = 2331;

QString longText(int length) {
    QString text = QStringLiteral("https://velotta.app/pair/");
    while (text.size() < length) {
        text += QChar(char16_t(u'a' + text.size() % 26));
    }
    return text;
}

} // namespace

class TestQRCode : public QObject {
    Q_OBJECT

    QString m_zbarimg;

    // What an independent reader makes of the bitmap; empty when it finds no code.
    QByteArray decode(const QImage& image) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("code.png"));
        if (!image.save(path)) {
            return {};
        }
        QProcess zbar;
        // Binary: the bytes as stored, without the reader's guess at a character set.
        zbar.start(m_zbarimg,
                   {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), path});
        if (!zbar.waitForFinished(60'000) || zbar.exitCode() != 0) {
            return {};
        }
        QByteArray out = zbar.readAllStandardOutput();
        if (out.endsWith('\n')) {
            out.chop(1);
        }
        return out;
    }

private slots:
    void initTestCase() {
        m_zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        if (m_zbarimg.isEmpty()) {
            QFAIL("zbarimg is missing (install zbar-tools)");
        }
    }

    void readerGivesBackTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("pairing link")
            << QStringLiteral("https://velotta.app/pair?c=7G4KQ2MX9PZ3&d=Velotta%20Sync%20on%20Linux");
        QTest::newRow("local stand-in link") << QStringLiteral("http://127.0.0.1:54321/pair/ABCDEFGH");
        QTest::newRow("near the level-M limit") << longText(levelMByteCapacity);
    }

    // Dark modules on white at 10 pixels a module with a light margin: a reader finds the code and
    // gets back exactly the bytes of the text.
    void readerGivesBackTheText() {
        QFETCH(QString, text);
        const QImage image = QRCode::image(text);
        QVERIFY(!image.isNull());
        const auto symbol = QRCode::symbol(text);
        QVERIFY(symbol);
        QCOMPARE(symbol->getErrorCorrectionLevel(), qrcodegen::QrCode::Ecc::MEDIUM);
        const int side = (symbol->getSize() + 2 * QRCode::quietZone) * QRCode::pixelsPerModule;
        QCOMPARE(image.size(), QSize(side, side));
        QCOMPARE(decode(image), text.toUtf8());
    }

    // The message is UTF-8: a phone decoding the bytes gets the same characters.
    void textIsEncodedAsUtf8() {
        const QString text = QStringLiteral("https://velotta.app/pair?name=Zo\u00eb%20R\u00f8d");
        const auto symbol = QRCode::symbol(text);
        QVERIFY(symbol);
        QCOMPARE(QString::fromUtf8(decode(QRCode::image(text))), text);
    }

    // Every module is a hard-edged 10 x 10 block of pure black or pure white.
    void modulesAreSharpBlocks() {
        const QString text = QStringLiteral("https://velotta.app/pair/XYZ");
        const auto symbol = QRCode::symbol(text);
        QVERIFY(symbol);
        const QImage image = QRCode::image(text);
        const int margin = QRCode::quietZone;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int mx = x / QRCode::pixelsPerModule - margin;
                const int my = y / QRCode::pixelsPerModule - margin;
                const bool dark = mx >= 0 && my >= 0 && mx < symbol->getSize() && my < symbol->getSize() &&
                                  symbol->getModule(mx, my);
                const QRgb expected = dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                if (image.pixel(x, y) != expected) {
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is not its module's colour").arg(x).arg(y)));
                }
            }
        }
    }

    void sameTextGivesTheSameBitmap() {
        const QString text = QStringLiteral("https://velotta.app/pair/ABC");
        QCOMPARE(QRCode::image(text), QRCode::image(text));
        QVERIFY(QRCode::image(text) != QRCode::image(text + u'D'));
    }

    void tooLongGivesNoImage_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("one byte over") << longText(levelMByteCapacity + 1);
        QTest::newRow("far over") << longText(10'000);
        QTest::newRow("multi-byte characters over") << QString(levelMByteCapacity / 2 + 1, QChar(0x00e9));
        QTest::newRow("embedded NUL") << QStringLiteral("abc") + QChar(u'\0') + QStringLiteral("def");
    }

    void tooLongGivesNoImage() {
        QFETCH(QString, text);
        QVERIFY(!QRCode::symbol(text));
        QVERIFY(QRCode::image(text).isNull());
    }
};

QTEST_GUILESS_MAIN(TestQRCode)
#include "tst_qrcode.moc"
