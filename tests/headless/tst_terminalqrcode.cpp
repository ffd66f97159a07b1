#include "headless/terminalqrcode.h"

#include <QRegularExpression>
#include <QTest>

using velotta::TerminalQrCode;
using Colours = TerminalQrCode::Colours;

namespace {

// Reads a drawing back into modules: one vector of rows, true for dark. Fails on any character
// that is not one of the four the drawing may use.
std::optional<std::vector<std::vector<bool>>> readBack(QStringList lines) {
    static const QRegularExpression colourCodes(QStringLiteral("\x1b\\[[0-9;]*m"));
    std::vector<std::vector<bool>> rows;
    for (QString line : lines) {
        line.remove(colourCodes);
        std::vector<bool> upper;
        std::vector<bool> lower;
        for (const QChar c : line) {
            switch (c.unicode()) {
            case u' ':
                upper.push_back(false), lower.push_back(false);
                break;
            case 0x2580:
                upper.push_back(true), lower.push_back(false);
                break;
            case 0x2584:
                upper.push_back(false), lower.push_back(true);
                break;
            case 0x2588:
                upper.push_back(true), lower.push_back(true);
                break;
            default:
                return std::nullopt;
            }
        }
        rows.push_back(upper);
        rows.push_back(lower);
    }
    return rows;
}

} // namespace

class TestTerminalQrCode : public QObject {
    Q_OBJECT

private slots:
    void drawingHoldsEveryModule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Colours>("colours");
        QTest::newRow("pairing link")
            << QStringLiteral("http://127.0.0.1:54321/pair/ABCDEFGH") << Colours::none;
        QTest::newRow("pairing link, colours")
            << QStringLiteral("http://127.0.0.1:54321/pair/ABCDEFGH") << Colours::ansi;
        QTest::newRow("long link") << QStringLiteral("https://velotta.app/pair/") + QString(300, u'x')
                                   << Colours::none;
        QTest::newRow("one character") << QStringLiteral("a") << Colours::ansi;
    }

    // The drawing is the symbol: reading the half blocks back gives every module of the code, a light
    // margin of four modules, and nothing else.
    void drawingHoldsEveryModule() {
        QFETCH(QString, text);
        QFETCH(Colours, colours);
        const auto code = TerminalQrCode::encode(text);
        QVERIFY(code);
        const int size = code->getSize();
        const int margin = TerminalQrCode::quietZone;
        const int width = size + 2 * margin;

        const QStringList lines = TerminalQrCode::lines(*code, colours);
        // Two module rows per line; the odd last row shares its line with a light one.
        QCOMPARE(lines.size(), (width + 1) / 2);
        const auto modules = readBack(lines);
        QVERIFY2(modules, "the drawing uses characters other than half blocks and spaces");
        for (const auto& row : *modules) {
            QCOMPARE(int(row.size()), width);
        }
        for (int y = -margin; y < size + margin + 1; ++y) {
            for (int x = -margin; x < size + margin; ++x) {
                const bool inside = x >= 0 && y >= 0 && x < size && y < size;
                const bool expected = inside && code->getModule(x, y);
                if ((*modules)[std::size_t(y + margin)][std::size_t(x + margin)] != expected) {
                    QFAIL(qPrintable(QStringLiteral("module (%1, %2) differs").arg(x).arg(y)));
                }
            }
        }
        if (colours == Colours::ansi) {
            for (const QString& line : lines) {
                QVERIFY(line.startsWith(QStringLiteral("\x1b[30;47m"))); // black ink on white
                QVERIFY(line.endsWith(QStringLiteral("\x1b[0m")));
            }
        }
    }

    // Level M exactly (never raised), with the size the standard gives: 36 bytes need version 3.
    void knownLinkGivesVersionThreeAtLevelM() {
        const auto code = TerminalQrCode::encode(QStringLiteral("http://127.0.0.1:54321/pair/ABCDEFGH"));
        QVERIFY(code);
        QCOMPARE(code->getErrorCorrectionLevel(), qrcodegen::QrCode::Ecc::MEDIUM);
        QCOMPARE(code->getVersion(), 3);
        QCOMPARE(code->getSize(), 29);
        QCOMPARE(TerminalQrCode::lines(*code).size(), 19);
    }

    // The message is the text's UTF-8 bytes: the same symbol as encoding those bytes directly.
    void messageIsUtf8() {
        const QString text = QStringLiteral("https://velotta.app/pair/caf\u00e9-\u00fcber-\u6f22");
        const QByteArray utf8 = text.toUtf8();
        const auto code = TerminalQrCode::encode(text);
        QVERIFY(code);
        const auto direct = qrcodegen::QrCode::encodeSegments(
            {qrcodegen::QrSegment::makeBytes(std::vector<std::uint8_t>(utf8.begin(), utf8.end()))},
            qrcodegen::QrCode::Ecc::MEDIUM, 1, 40, -1, false);
        QCOMPARE(code->getSize(), direct.getSize());
        for (int y = 0; y < direct.getSize(); ++y) {
            for (int x = 0; x < direct.getSize(); ++x) {
                QCOMPARE(code->getModule(x, y), direct.getModule(x, y));
            }
        }
    }

    void tooLongForAnyVersionGivesNothing() {
        const QString text(2400, u'x'); // level M holds at most 2331 bytes
        QVERIFY(!TerminalQrCode::encode(text));
        QVERIFY(TerminalQrCode::lines(text).isEmpty());
        QVERIFY(!TerminalQrCode::encode(QString::fromUtf8("a\0b", 3))); // a NUL would cut the message short
    }

    void sameTextSameDrawing() {
        const QString link = QStringLiteral("http://127.0.0.1:40000/pair/Q7R2");
        QCOMPARE(TerminalQrCode::lines(link), TerminalQrCode::lines(link));
        QVERIFY(TerminalQrCode::lines(link) != TerminalQrCode::lines(link + u'X'));
    }
};

QTEST_GUILESS_MAIN(TestTerminalQrCode)
#include "tst_terminalqrcode.moc"
