// The tray mark on an X11 panel that names its icons' colour: the real program on Xvfb with a tray host
// (trayer), the host's manager window given _NET_SYSTEM_TRAY_COLORS as GNOME, Xfce and MATE panels set
// it. The mark is drawn in the colour asked for, follows it when the host changes it, and falls back to
// the mark for any panel when the host says nothing or nonsense. The test reads and writes the X
// server over a connection of its own. Needs the private session of scripts/with-test-session.
#include "support/traydesktop.h"
#include "ui/traymark.h"
#include "ui/traypanel.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <map>
#include <optional>
#include <xcb/xcb.h>

using namespace velotta;
using velotta::test::Child;
using velotta::test::runTool;
using velotta::test::TrayDesktop;

namespace {

QRgb rgb(QColor colour) {
    return colour.rgb() & 0xffffff;
}

// The pixels of the plain mark drawn this size: what must stand out for its shape to read.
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

bool near(QRgb a, QRgb b) {
    return qAbs(qRed(a) - qRed(b)) <= 8 && qAbs(qGreen(a) - qGreen(b)) <= 8 && qAbs(qBlue(a) - qBlue(b)) <= 8;
}

// What a picture of the docked icon shows.
struct Reading {
    QRgb panel = 0;   // the commonest colour: the panel behind the mark
    int inColour = 0; // pixels of the colour looked for
    int standing = 0; // pixels that stand out from the panel by 3:1 or more
    int needed = 0;   // 80 % of the plain mark's pixels at the icon's size
    QString describe() const {
        return QStringLiteral("panel #%1, %2 pixels in the colour, %3 stand out 3:1 of %4 needed")
            .arg(panel, 6, 16, QLatin1Char('0'))
            .arg(inColour)
            .arg(standing)
            .arg(needed);
    }
};

} // namespace

class TestTrayMarkX11 : public QObject {
    Q_OBJECT

    TrayDesktop m_desktop;
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    xcb_connection_t* m_x = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_coloursAtom = XCB_ATOM_NONE;

    xcb_atom_t atom(const char* name) {
        const auto cookie = xcb_intern_atom(m_x, 0, quint16(qstrlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_x, cookie, nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    // The tray host's manager window: the owner of the screen's tray selection.
    xcb_window_t manager() {
        const auto cookie = xcb_get_selection_owner(m_x, atom("_NET_SYSTEM_TRAY_S0"));
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(m_x, cookie, nullptr);
        const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        return owner;
    }

    // Sets the host's colours as a panel does: normal, error, warning, success, 0 - 65535 a channel.
    void setHostColours(const QList<quint32>& values, uint8_t format = 32) {
        QByteArray data;
        for (const quint32 value : values) {
            if (format == 32) {
                data.append(reinterpret_cast<const char*>(&value), 4);
            } else {
                data.append(char(value));
            }
        }
        xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, manager(), m_coloursAtom, XCB_ATOM_CARDINAL, format,
                            uint32_t(values.size()), data.constData());
        xcb_flush(m_x);
    }
    void setHostForeground(const QColor& colour) {
        const QRgba64 c = colour.rgba64();
        setHostColours({c.red(), c.green(), c.blue(), 0xffff, 0, 0, 0xffff, 0xffff, 0, 0, 0xffff, 0});
    }
    void clearHostColours() {
        xcb_delete_property(m_x, manager(), m_coloursAtom);
        xcb_flush(m_x);
    }

    // The docked icon's window of a program, found by its process; none until it is docked.
    std::optional<QRect> iconRect(qint64 pid) {
        const QStringList windows = runTool(QStringLiteral("xdotool"),
                                            {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--pid"), QString::number(pid)},
                                            m_environment)
                                        .split(u'\n', Qt::SkipEmptyParts);
        for (const QString& window : windows) {
            const auto id = xcb_window_t(window.toUInt());
            xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(m_x, xcb_get_geometry(m_x, id), nullptr);
            if (!geometry) {
                continue;
            }
            const QSize size(geometry->width, geometry->height);
            std::free(geometry);
            // Not yet docked (still its first tiny size), or not the icon at all.
            if (size.width() < 12 || size.height() < 12 || size.width() > 64 || size.height() > 64) {
                continue;
            }
            xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
                m_x, xcb_translate_coordinates(m_x, id, m_root, 0, 0), nullptr);
            if (!at) {
                continue;
            }
            const QRect rect(QPoint(at->dst_x, at->dst_y), size);
            std::free(at);
            return rect;
        }
        return std::nullopt;
    }

    // What the screen shows there (no compositor on Xvfb: the root holds every window's pixels).
    QImage screen(const QRect& rect) {
        const auto cookie =
            xcb_get_image(m_x, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(rect.x()), int16_t(rect.y()),
                          uint16_t(rect.width()), uint16_t(rect.height()), ~0u);
        xcb_get_image_reply_t* reply = xcb_get_image_reply(m_x, cookie, nullptr);
        if (!reply) {
            return {};
        }
        // 24-bit depth in 32-bit pixels, little-endian: Qt's RGB32.
        QImage image(xcb_get_image_data(reply), rect.width(), rect.height(), rect.width() * 4,
                     QImage::Format_RGB32);
        QImage copy = image.copy();
        std::free(reply);
        return copy;
    }

    Reading read(const QImage& picture, QColor colour) {
        Reading reading;
        std::map<QRgb, int> counts;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                ++counts[picture.pixel(x, y) & 0xffffff];
            }
        }
        int most = 0;
        for (const auto& [pixel, count] : counts) {
            if (count > most) {
                most = count;
                reading.panel = pixel;
            }
        }
        for (const auto& [pixel, count] : counts) {
            if (near(pixel, rgb(colour))) {
                reading.inColour += count;
            }
            if (TrayMark::contrast(QColor::fromRgb(pixel), QColor::fromRgb(reading.panel)) >= 3.0) {
                reading.standing += count;
            }
        }
        reading.needed = markPixels(std::min(picture.width(), picture.height())) * 8 / 10;
        return reading;
    }

    // Whether the docked mark is drawn in this colour and reads against the panel.
    bool markDrawnIn(qint64 pid, QColor colour, Reading& reading) {
        const auto rect = iconRect(pid);
        if (!rect) {
            return false;
        }
        reading = read(screen(*rect), colour);
        return reading.needed > 0 && reading.inColour >= reading.needed / 2 &&
               reading.standing >= reading.needed;
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("VELOTTA_TEST_SESSION")) {
            QSKIP("run through scripts/with-test-session");
        }
        for (const char* name : {"Xvfb", "trayer", "xdotool"}) {
            QVERIFY2(
                !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(),
                qPrintable(QStringLiteral("%1 is missing (scripts/install-deps)").arg(QLatin1String(name))));
        }
        const QString problem = m_desktop.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        m_environment = m_desktop.environment();
        // A home and runtime folder of its own: another test's copy of the app in the same session
        // would otherwise take this one for a second launch, and this one would only ask it to show.
        QVERIFY(m_home.isValid());
        for (const char* folder : {"config", "data", "cache", "state", "run"}) {
            QVERIFY(QDir(m_home.path()).mkpath(QString::fromLatin1(folder)));
        }
        QVERIFY(QFile::setPermissions(m_home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                                  QFileDevice::WriteOwner |
                                                                                  QFileDevice::ExeOwner));
        m_environment.insert(QStringLiteral("HOME"), m_home.path());
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        m_environment.insert(QStringLiteral("XDG_STATE_HOME"), m_home.filePath(QStringLiteral("state")));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
        m_x = xcb_connect(m_desktop.display().toLatin1().constData(), nullptr);
        QVERIFY(m_x && !xcb_connection_has_error(m_x));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
        m_coloursAtom = atom("_NET_SYSTEM_TRAY_COLORS");
        QVERIFY(QTest::qWaitFor([&] { return manager() != XCB_WINDOW_NONE; }, 20'000));
    }

    void cleanupTestCase() {
        if (m_x) {
            xcb_disconnect(m_x);
        }
    }

    // The host's list: its first three values are the foreground, each 0 - 65535.
    void foregroundOfTheHostsList_data() {
        QTest::addColumn<QList<quint32>>("values");
        QTest::addColumn<QColor>("foreground");
        QTest::newRow("all four colours")
            << QList<quint32>{0x8080, 0x2020, 0xffff, 0xffff, 0, 0, 0xffff, 0xffff, 0, 0, 0xffff, 0}
            << QColor::fromRgba64(0x8080, 0x2020, 0xffff);
        QTest::newRow("normal only") << QList<quint32>{0, 0, 0} << QColor(Qt::black);
        QTest::newRow("too short") << QList<quint32>{0xffff, 0xffff} << QColor();
        QTest::newRow("empty") << QList<quint32>{} << QColor();
        QTest::newRow("out of range") << QList<quint32>{0x10000, 0, 0} << QColor();
    }
    void foregroundOfTheHostsList() {
        QFETCH(QList<quint32>, values);
        QFETCH(QColor, foreground);
        const auto found = TrayPanel::foregroundFrom(values);
        QCOMPARE(found.has_value(), foreground.isValid());
        if (found) {
            QCOMPARE(*found, foreground);
        }
    }

    // The real program: the colour asked for before it starts, then changed, then taken away, then
    // set to nonsense.
    void markFollowsTheHostsForeground() {
        const QColor first(0x80, 0x10, 0x10);  // dark red on trayer's light panel
        const QColor second(0x1e, 0x40, 0x9a); // then blue
        setHostForeground(first);

        QProcessEnvironment environment = m_environment;
        // Nothing to reach: the app stays signed out, which is all the tray item needs.
        environment.insert(QStringLiteral("VELOTTA_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velotta.ui.tray.info=true"));
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("XFCE"));
        Child app;
        app.process->setProcessEnvironment(environment);
        app.process->setProcessChannelMode(QProcess::MergedChannels);
        app.process->start(QStringLiteral(VELOTTA_SYNC_PROGRAM), {});
        QVERIFY(app.process->waitForStarted());
        const qint64 pid = app.process->processId();

        Reading reading;
        const auto drawnIn = [&](QColor colour) {
            return QTest::qWaitFor([&] { return markDrawnIn(pid, colour, reading); }, 20'000);
        };
        QVERIFY2(drawnIn(first), qPrintable(reading.describe()));
        // Against trayer's light panel (its tint), so the colour asked for is what reads on it.
        QVERIFY2(near(reading.panel, rgb(QColor(0xec, 0xec, 0xec))), qPrintable(reading.describe()));

        setHostForeground(second);
        QVERIFY2(drawnIn(second), qPrintable(reading.describe()));
        QVERIFY2(reading.inColour > 0 && read(screen(*iconRect(pid)), first).inColour == 0,
                 "the old colour is gone");

        // Nothing said: the mark for any panel, light with a dark outline.
        const auto anyPanel = TrayMark::colours(std::nullopt);
        clearHostColours();
        QVERIFY2(drawnIn(anyPanel.body), qPrintable(reading.describe()));
        QCOMPARE(read(screen(*iconRect(pid)), second).inColour, 0);

        // Said wrongly (bytes rather than numbers; a channel past 65535): the same.
        setHostForeground(first);
        QVERIFY2(drawnIn(first), qPrintable(reading.describe()));
        setHostColours({0x10000, 0, 0});
        QVERIFY2(drawnIn(anyPanel.body), qPrintable(reading.describe()));
        setHostForeground(first);
        QVERIFY2(drawnIn(first), qPrintable(reading.describe()));
        setHostColours({0x80, 0x10, 0x10}, 8);
        QVERIFY2(drawnIn(anyPanel.body), qPrintable(reading.describe()));

        QVERIFY(app.process->state() == QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestTrayMarkX11)
#include "tst_traymark_x11.moc"
