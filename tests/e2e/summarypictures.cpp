// The pictures of the rides' summaries outside the Rides window, made by the real program against the
// real stand-in: the desktop notice of a pass that sent rides (drawn by a notification daemon, dunst,
// on Xvfb) and the output of `velotta-sync --status` (saved as text and drawn as a terminal shows
// it). Not a test: scripts/screenshots-ride-summaries builds and runs it inside
// scripts/with-test-session and names the folder the pictures go to (VELOTTA_SCREENSHOT_DIR).

#include "core/instant.h"
#include "support/apprig/apprig.h"
#include "support/fitwriter.h"
#include "support/noticedesktop.h"
#include "support/traydesktop.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <signal.h>

using namespace velotta;
using namespace velotta::test;

namespace {

// A light, plain notice like a desktop's own, as in the tray's own pictures.

// A ride as Zwift writes it, cut down: its file_id, a record a second for the first minutes (so the
// file is as large as a real ride must be to be sent), and the session that sums it up.
QByteArray zwiftRide(qint64 startUnix, double seconds, double metres, int watts) {
    FitWriter fit;
    fit.define(1, 0, {{0, FitWriter::enum8}, {1, FitWriter::uint16}, {4, FitWriter::uint32}});
    fit.data(1, {4, 260, FitWriter::fitTime(startUnix)});
    fit.define(2, 20, {{253, FitWriter::uint32}, {5, FitWriter::uint32}, {7, FitWriter::uint16}});
    for (int second = 0; second < 300; ++second) {
        fit.data(2, {FitWriter::fitTime(startUnix + second), qint64(second * metres / seconds * 100),
                     watts - 20 + second % 40});
    }
    fit.define(0, 18,
               {{253, FitWriter::uint32},
                {2, FitWriter::uint32},
                {5, FitWriter::enum8},
                {6, FitWriter::enum8},
                {7, FitWriter::uint32},
                {8, FitWriter::uint32},
                {9, FitWriter::uint32},
                {20, FitWriter::uint16}});
    fit.data(0, {FitWriter::fitTime(startUnix + qint64(seconds)), FitWriter::fitTime(startUnix), 2, 58,
                 qint64(seconds * 1000), qint64(seconds * 1000), qint64(metres * 100), watts});
    return fit.file();
}

// Text as a dark terminal shows it, the command on its first line.
QImage terminal(const QString& command, const QString& output) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    const QStringList lines = (QStringLiteral("$ ") + command + u'\n' + output).split(u'\n');
    int width = 0;
    for (const QString& line : lines) {
        width = std::max(width, metrics.horizontalAdvance(line));
    }
    const int padding = 16;
    QImage image(width + 2 * padding, int(lines.size()) * metrics.lineSpacing() + 2 * padding,
                 QImage::Format_RGB32);
    image.fill(QColor(0x1e, 0x22, 0x27));
    QPainter painter(&image);
    painter.setFont(font);
    int y = padding + metrics.ascent();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        painter.setPen(i == 0 ? QColor(0x8a, 0xd0, 0x8a) : QColor(0xe6, 0xe6, 0xe6));
        painter.drawText(padding, y, lines[i]);
        y += metrics.lineSpacing();
    }
    return image;
}

} // namespace

class SummaryPictures : public QObject {
    Q_OBJECT

    TrayDesktop m_tray;
    Child m_dunst;
    QProcessEnvironment m_desktop;
    QString m_pictures;
    QTemporaryDir m_scratch;
    AppRig m_rig;
    QString m_rides;

    // A ride file as Zwift leaves it, last written `ago` seconds before now.
    void writeRide(const QString& name, const QByteArray& bytes, double ago) {
        QFile file(QDir(m_rides).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        QVERIFY(file.flush()); // written out before the time is set, or writing it sets it again
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-qint64(ago)),
                                 QFileDevice::FileModificationTime));
    }

    QStringList visibleWindows(const QStringList& search) {
        return runTool(QStringLiteral("xdotool"),
                       QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + search,
                       m_desktop)
            .split(u'\n', Qt::SkipEmptyParts);
    }

    void savePicture(const QString& name, QRect area) {
        const QString whole = m_scratch.filePath(QStringLiteral("screen.png"));
        QFile::remove(whole);
        QProcess import;
        import.setProcessEnvironment(m_desktop);
        import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), whole});
        QVERIFY(import.waitForFinished(20'000));
        const QImage screen(whole);
        QVERIFY(!screen.isNull());
        QVERIFY(screen.copy(area.intersected(screen.rect())).save(QDir(m_pictures).filePath(name)));
    }

private slots:
    void initTestCase() {
        VELOTTA_SKIP_OUTSIDE_TEST_SESSION();
        m_pictures = qEnvironmentVariable("VELOTTA_SCREENSHOT_DIR");
        QVERIFY2(!m_pictures.isEmpty(), "VELOTTA_SCREENSHOT_DIR names no folder");
        QVERIFY(QDir().mkpath(m_pictures));
        for (const char* tool : {"Xvfb", "trayer", "xdotool", "import", "display", "dunst"}) {
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
        }
        const QString problem = m_tray.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        m_desktop = m_tray.environment();

        QVERIFY(showBackdrop(QDir(m_scratch.path()), m_desktop));
        const QString daemon =
            startNoticeDaemon(m_dunst, QDir(m_scratch.path()), QStringLiteral(VELOTTA_APP_ICON), m_desktop);
        QVERIFY2(daemon.isEmpty(), qPrintable(daemon));

        m_rig.setBaseEnvironment(m_desktop);
        const QString rigProblem = m_rig.start();
        QVERIFY2(rigProblem.isEmpty(), qPrintable(rigProblem));
        // The rides, in a throwaway folder.
        m_rides = m_scratch.filePath(QStringLiteral("Zwift/Activities"));
        QVERIFY(QDir().mkpath(m_rides));
        QProcessEnvironment windowless = m_rig.environment();
        windowless.remove(QStringLiteral("DISPLAY"));
        QString pass;
        auto first = m_rig.signInByPairing(
            {QStringLiteral("--headless"), QStringLiteral("--sign-in"), QStringLiteral("--folder"), m_rides},
            windowless, &pass);
        QVERIFY(first);
        QCOMPARE(first->stop(SIGTERM), std::optional(0));
    }

    void cleanupTestCase() { m_rig.stop(); }

    void noticeAndStatus() {
        // Two rides of the week before, sent by the copy in the tray when it starts.
        writeRide(QStringLiteral("2024-07-08-06-15-00.fit"),
                  zwiftRide(1'720'419'300, 72 * 60 + 5, 42'140, 212), 600);
        writeRide(QStringLiteral("2024-07-10-18-30-00.fit"),
                  zwiftRide(1'720'636'200, 48 * 60 + 40, 28'730, 187), 300);

        auto tray = m_rig.app({}, m_rig.environment());
        QVERIFY(tray);
        QVERIFY2(QTest::qWaitFor([&] { return m_rig.rides().size() == 2; }, 30'000),
                 qPrintable(tray->output() + tray->errors()));
        QString notice;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QStringList windows =
                    visibleWindows({QStringLiteral("--class"), QStringLiteral("Dunst")});
                notice = windows.value(0);
                return windows.size() == 1 && geometryOf(notice, m_desktop).height() > 20;
            },
            20'000));
        QTest::qWait(500); // drawn before the picture is taken
        savePicture(QStringLiteral("notification-ride-summaries.png"),
                    geometryOf(notice, m_desktop).adjusted(-20, -20, 20, 20));
        QCOMPARE(tray->stop(SIGTERM), std::optional(0));

        // --status from a terminal, once the tray copy has ended (it answers for itself while running).
        QString out;
        QString errors;
        QCOMPARE(m_rig.run({QStringLiteral("--status")}, &out, &errors), 0);
        QVERIFY2(out.contains(QStringLiteral("42.1 km")), qPrintable(out));
        QFile text(QDir(m_pictures).filePath(QStringLiteral("status.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        text.write(QByteArrayLiteral("$ velotta-sync --status\n") + out.toUtf8());
        text.close();
        while (out.endsWith(u'\n')) {
            out.chop(1);
        }
        QVERIFY(terminal(QStringLiteral("velotta-sync --status"), out)
                    .save(QDir(m_pictures).filePath(QStringLiteral("status.png"))));
    }
};

QTEST_MAIN(SummaryPictures)
#include "summarypictures.moc"
