#include "support/apprig/appprocess.h"
#include "support/ridefolder.h"
#include "support/standin/devbackendprocess.h"
#include "support/standin/httpclient.h"
#include "support/traydesktop.h"
#include "ui/menucontent.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace velotta;
using namespace std::chrono_literals;
using velotta::test::Child;

namespace {

constexpr int barHeight = 20; // swaybar's height with its default font, give or take

// A headless sway of the test's own, with its bar (a black one, the StatusNotifierItem host and
// watcher) when asked for.
class Sway {
public:
    // Empty once the compositor (and its bar's tray) is up; otherwise what failed.
    QString start(bool withBar) {
        if (!m_dir.isValid()) {
            return QStringLiteral("no temporary folder");
        }
        const QString ready = m_dir.filePath(QStringLiteral("ready"));
        QFile config(m_dir.filePath(QStringLiteral("sway.conf")));
        if (!config.open(QIODevice::WriteOnly)) {
            return QStringLiteral("cannot write the sway configuration");
        }
        QByteArray text = "output HEADLESS-1 resolution 1280x1024\n"
                          "exec sh -c 'printf %s \"$WAYLAND_DISPLAY\" > " +
                          QFile::encodeName(ready) + ".new && mv " + QFile::encodeName(ready) + ".new " +
                          QFile::encodeName(ready) + "'\n";
        if (withBar) {
            text += "bar {\n  position top\n  tray_output *\n  tray_padding 2\n"
                    "  colors {\n    background #000000\n  }\n}\n";
        }
        config.write(text);
        config.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_sway.process->setProcessEnvironment(environment);
        m_sway.process->setProcessChannelMode(QProcess::MergedChannels);
        m_sway.process->start(QStringLiteral("sway"), {QStringLiteral("-c"), config.fileName()});
        if (!m_sway.process->waitForStarted()) {
            return QStringLiteral("sway did not start (scripts/install-deps installs it)");
        }
        if (!QTest::qWaitFor(
                [&] { return QFile::exists(ready) || m_sway.process->state() != QProcess::Running; },
                20'000) ||
            !QFile::exists(ready)) {
            return QStringLiteral("sway did not come up: ") +
                   QString::fromLocal8Bit(m_sway.process->readAll());
        }
        QFile name(ready);
        if (!name.open(QIODevice::ReadOnly)) {
            return QStringLiteral("cannot read the display name");
        }
        m_display = QString::fromUtf8(name.readAll()).trimmed();
        if (withBar && !QTest::qWaitFor(
                           [] {
                               return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                   QStringLiteral("org.kde.StatusNotifierWatcher"));
                           },
                           20'000)) {
            return QStringLiteral("swaybar's tray did not come up: ") +
                   QString::fromLocal8Bit(m_sway.process->readAll());
        }
        return {};
    }

    QString display() const { return m_display; }
    QString folder() const { return m_dir.path(); }

    // Where sway shows the app's window (found by its Wayland app id); empty when it shows none.
    QRect appWindow() {
        QProcess swaymsg;
        const QString socket = QStringLiteral("%1/sway-ipc.%2.%3.sock")
                                   .arg(qEnvironmentVariable("XDG_RUNTIME_DIR"))
                                   .arg(::getuid())
                                   .arg(m_sway.process->processId());
        swaymsg.start(QStringLiteral("swaymsg"), {QStringLiteral("-s"), socket, QStringLiteral("-r"),
                                                  QStringLiteral("-t"), QStringLiteral("get_tree")});
        if (!swaymsg.waitForFinished(20'000) || swaymsg.exitCode() != 0) {
            return {};
        }
        QRect found;
        const std::function<void(const QJsonObject&)> walk = [&](const QJsonObject& node) {
            if (node[QStringLiteral("app_id")].toString() == QStringLiteral("velotta-sync")) {
                const QJsonObject rect = node[QStringLiteral("rect")].toObject();
                const QJsonObject title = node[QStringLiteral("deco_rect")].toObject();
                const int top = title[QStringLiteral("height")].toInt();
                found = QRect(rect[QStringLiteral("x")].toInt(), rect[QStringLiteral("y")].toInt() - top,
                              rect[QStringLiteral("width")].toInt(),
                              rect[QStringLiteral("height")].toInt() + top);
            }
            for (const char* children : {"nodes", "floating_nodes"}) {
                for (const auto& child : node[QLatin1String(children)].toArray()) {
                    walk(child.toObject());
                }
            }
        };
        walk(QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object());
        return found;
    }

    // The screen as grim sees it.
    QImage screenshot() {
        const QString file = m_dir.filePath(QStringLiteral("screen.png"));
        QFile::remove(file);
        QProcess grim;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_display);
        grim.setProcessEnvironment(environment);
        grim.start(QStringLiteral("grim"), {file});
        if (!grim.waitForFinished(20'000) || grim.exitCode() != 0) {
            return {};
        }
        return QImage(file);
    }

private:
    QTemporaryDir m_dir;
    Child m_sway;
    QString m_display;
};

// The app on the compositor, started; nothing when it could not be.
std::unique_ptr<test::AppProcess> startApp(const Sway& sway,
                                           const QString& backend = QStringLiteral("http://127.0.0.1:9"),
                                           const QStringList& arguments = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), sway.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), sway.folder() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), sway.folder() + QStringLiteral("/data"));
    // By default nothing answers there: the app stays signed out.
    environment.insert(QStringLiteral("VELOTTA_BASE_URL"), backend);
    environment.insert(QStringLiteral("VELOTTA_ANON_KEY"), QString::fromLatin1(DevBackendProcess::anonKey));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("velotta.ui.tray.info=true;velotta.ui.setup.info=true"));
    environment.remove(QStringLiteral("DISPLAY"));
    auto app =
        std::make_unique<test::AppProcess>(QStringLiteral(VELOTTA_SYNC_PROGRAM), arguments, environment);
    if (!app->start()) {
        return nullptr;
    }
    return app;
}

// What the app printed, for a failure.
QByteArray said(test::AppProcess& app) {
    return (app.output() + app.errors()).toLocal8Bit();
}

// How many passes the app has finished so far.
int passes(test::AppProcess& app) {
    return int(app.errors().count(QStringLiteral("pass finished")));
}

// The codes zbarimg reads in a picture, as a phone camera would.
QStringList codesIn(const QImage& screen, const QString& folder) {
    const QString file = QDir(folder).filePath(QStringLiteral("codes.png"));
    if (screen.isNull() || !screen.save(file)) {
        return {};
    }
    QProcess reader;
    reader.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    if (!reader.waitForFinished(20'000)) {
        return {};
    }
    return QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Keeps a picture of the desktop when VELOTTA_SCREENSHOT_DIR names a folder (docs/screenshots).
void keep(const QImage& screen, const QString& name) {
    const QString folder = qEnvironmentVariable("VELOTTA_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        screen.save(QDir(folder).filePath(name));
    }
}

// What a StatusNotifierItem host sees, through the helper beside this test.
QJsonDocument host(const QStringList& arguments) {
    QProcess helper;
    helper.start(QStringLiteral("python3"), QStringList{QStringLiteral(VELOTTA_SNI_HELPER)} + arguments);
    if (!helper.waitForFinished(20'000) || helper.exitCode() != 0) {
        qWarning().noquote() << "sni helper:" << helper.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(helper.readAllStandardOutput());
}

} // namespace

class TestWaylandDesktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "needs a session bus (scripts/with-test-session)");
        QVERIFY2(!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"), "needs a runtime folder");
    }

    // Under sway with its bar as the host: the tray item registers as a StatusNotifierItem, its
    // pixels read on the black bar, its menu reaches the host over dbusmenu with the tray's entries,
    // and choosing one there runs it.
    void trayAsStatusNotifierItem() {
        Sway sway;
        const QString error = sway.start(true);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const auto app = startApp(sway);
        QVERIFY(app);
        QVERIFY2(app->waitForErrorLine(QStringLiteral("tray icon shown")), said(*app).constData());
        // Signed out: the setup window opens on Wayland too.
        QVERIFY2(app->waitForErrorLine(QStringLiteral("setup card: qrView")), said(*app).constData());

        QJsonArray items;
        QVERIFY(QTest::qWaitFor(
            [&] {
                items = host({QStringLiteral("items")}).array();
                return !items.isEmpty();
            },
            20'000));
        QCOMPARE(items.size(), 1);
        const QJsonObject registered = items.first().toObject();
        const QString service = registered[QStringLiteral("service")].toString();
        const QString path = registered[QStringLiteral("path")].toString();

        // swaybar draws a named icon as it stands: the item gives it pixels that read on any panel.
        const QJsonObject item = host({QStringLiteral("item"), service, path}).object();
        QCOMPARE(item[QStringLiteral("iconName")].toString(), QString());
        const QJsonArray pixmaps = item[QStringLiteral("pixmaps")].toArray();
        QVERIFY(!pixmaps.isEmpty());
        for (const auto& value : pixmaps) {
            const QJsonObject pixmap = value.toObject();
            QVERIFY2(pixmap[QStringLiteral("lightest")].toInt() >= 200,
                     QJsonDocument(item).toJson().constData());
            QVERIFY2(pixmap[QStringLiteral("darkest")].toInt() <= 60,
                     QJsonDocument(item).toJson().constData());
        }

        // The menu: the same entries, order, enabled states and texts as the tray's own.
        const QString menuPath = item[QStringLiteral("menu")].toString();
        QVERIFY(!menuPath.isEmpty());
        QJsonArray entries = host({QStringLiteral("menu"), service, menuPath}).array();
        QVERIFY(!entries.isEmpty());
        MenuContent::State state;
        state.statusLine = entries.first().toObject()[QStringLiteral("label")].toString();
        state.ridesAvailable = true;
        const auto expected = MenuContent::elements(state, MenuContent::versionLine());
        QCOMPARE(entries.size(), expected.size());
        int quitId = -1;
        for (int i = 0; i < expected.size(); ++i) {
            const QJsonObject entry = entries[i].toObject();
            const auto& element = expected[i];
            QVERIFY(entry[QStringLiteral("visible")].toBool());
            if (element.kind == MenuContent::Element::Kind::separator) {
                QCOMPARE(entry[QStringLiteral("type")].toString(), QStringLiteral("separator"));
                continue;
            }
            QCOMPARE(entry[QStringLiteral("label")].toString(), element.text);
            QCOMPARE(entry[QStringLiteral("enabled")].toBool(),
                     element.kind == MenuContent::Element::Kind::item);
            if (element.action == MenuContent::Element::Action::quit) {
                quitId = entry[QStringLiteral("id")].toInt();
            }
        }

        // The mark on the black bar: light pixels in the tray's corner, never a near-black mark.
        // The bar draws the item once it has read it: wait for the picture to show it.
        QImage screen;
        int lightest = 0;
        const auto markShown = [&] {
            screen = sway.screenshot();
            lightest = 0;
            for (int y = 0; y < std::min(barHeight + 4, screen.height()); ++y) {
                for (int x = std::max(0, screen.width() - 48); x < screen.width(); ++x) {
                    lightest = std::max(lightest, QColor(screen.pixel(x, y)).lightness());
                }
            }
            return lightest >= 200;
        };
        (void)QTest::qWaitFor(markShown, 20'000);
        QVERIFY(!screen.isNull());
        QVERIFY2(lightest >= 200, qPrintable(QStringLiteral("lightest pixel in the tray: %1").arg(lightest)));
        keep(screen, QStringLiteral("wayland-dark-panel.png"));

        // Choosing "Quit Velotta Sync" in the host's menu ends the app.
        QVERIFY(quitId >= 0);
        QVERIFY(!host({QStringLiteral("click"), service, menuPath, QString::number(quitId)}).isNull());
        QCOMPARE(app->finish(20s), std::optional(0));
    }

    // Signing in on Wayland: the QR code in the setup window reads (zbarimg on grim's picture) as
    // the pairing link the stand-in issued; once the phone approves, the window shows the signed-in
    // panel, the menu offers the sync commands, and "Send new rides now" chosen in the host's menu
    // runs a pass.
    void pairingAndSendNow() {
        QTemporaryDir backendState;
        QVERIFY(backendState.isValid());
        DevBackendProcess backend({QStringLiteral("--anon-key"),
                                   QString::fromLatin1(DevBackendProcess::anonKey), QStringLiteral("--state"),
                                   backendState.path()});
        QString failure;
        QVERIFY2(backend.start(&failure), qPrintable(failure));
        HttpClient browser(backend.origin());
        Sway sway;
        const QString error = sway.start(true);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // One finished ride in the Zwift folder the app is given.
        const QString activities = sway.folder() + QStringLiteral("/Activities");
        QVERIFY(QDir().mkpath(activities));
        QFile ride(QDir(activities).filePath(QStringLiteral("2026-12-01-07-30-00.fit")));
        QVERIFY(ride.open(QIODevice::WriteOnly));
        QVERIFY(ride.write(test::RideFolder::fitBytes(4000)) == 4000 && ride.flush());
        // Finished a day ago (a file's time can only be set while it is open).
        QVERIFY(
            ride.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
        ride.close();
        const auto app = startApp(sway, backend.origin(), {QStringLiteral("--folder"), activities});
        QVERIFY(app);
        QVERIFY2(app->waitForErrorLine(QStringLiteral("tray icon shown")), said(*app).constData());
        QVERIFY2(app->waitForErrorLine(QStringLiteral("setup card: qrView")), said(*app).constData());

        QStringList codes;
        QImage screen;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         screen = sway.screenshot();
                         codes = codesIn(screen, sway.folder());
                         return !codes.isEmpty();
                     },
                     30'000),
                 said(*app).constData());
        keep(screen, QStringLiteral("wayland-qr-view.png"));
        keep(screen.copy(sway.appWindow()), QStringLiteral("window-qr-view.png"));
        QCOMPARE(codes.size(), 1);
        const QJsonArray pairings = browser.get(QStringLiteral("/_dev/pairings")).array();
        QCOMPARE(pairings.size(), 1);
        const QJsonObject pairing = pairings.first().toObject();
        QCOMPARE(codes.first(), pairing[QStringLiteral("link")].toString());
        const QString code = pairing[QStringLiteral("code")].toString();
        QCOMPARE(browser.postJson(QStringLiteral("/_dev/pairings/%1/approve").arg(code), {}).status, 200);
        QVERIFY2(app->waitForErrorLine(QStringLiteral("setup card: signedInPanel")), said(*app).constData());

        // The first pass sends the ride.
        QVERIFY2(QTest::qWaitFor(
                     [&] { return browser.get(QStringLiteral("/_dev/rides")).array().size() == 1; }, 30'000),
                 said(*app).constData());

        // The host's menu now holds the sync commands; choosing "Send new rides now" runs a pass.
        const QJsonObject registered = host({QStringLiteral("items")}).array().first().toObject();
        const QString service = registered[QStringLiteral("service")].toString();
        const QJsonObject item =
            host({QStringLiteral("item"), service, registered[QStringLiteral("path")].toString()}).object();
        const QString menuPath = item[QStringLiteral("menu")].toString();
        int sendNow = -1;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const auto& value : host({QStringLiteral("menu"), service, menuPath}).array()) {
                    const QJsonObject entry = value.toObject();
                    if (entry[QStringLiteral("label")].toString() == QStringLiteral("Send new rides now") &&
                        entry[QStringLiteral("enabled")].toBool()) {
                        sendNow = entry[QStringLiteral("id")].toInt();
                    }
                }
                return sendNow >= 0;
            },
            20'000));
        QVERIFY(QTest::qWaitFor([&] { return passes(*app) >= 1; }, 20'000));
        const int before = passes(*app);
        QVERIFY(!host({QStringLiteral("click"), service, menuPath, QString::number(sendNow)}).isNull());
        QVERIFY2(QTest::qWaitFor([&] { return passes(*app) > before; }, 20'000), said(*app).constData());
        screen = sway.screenshot();
        keep(screen, QStringLiteral("wayland-signed-in.png"));
        keep(screen.copy(sway.appWindow()), QStringLiteral("window-signed-in.png"));
    }

    // On Wayland with no tray host at all (plain GNOME, sway without a bar): the window opens at
    // start and carries the menu's commands.
    void windowWithoutTrayHost() {
        Sway sway;
        const QString error = sway.start(false);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.kde.StatusNotifierWatcher")));
        const auto app = startApp(sway);
        QVERIFY(app);
        QVERIFY2(app->waitForErrorLine(QStringLiteral("setup card: qrView")), said(*app).constData());
        QVERIFY2(!app->errors().contains(QStringLiteral("tray icon shown")), said(*app).constData());
        // The window comes on the screen: sway's grey background gives way in the middle.
        QImage screen;
        const auto drawn = [&] {
            screen = sway.screenshot();
            return !screen.isNull() && screen.pixel(screen.width() / 2, screen.height() / 2) !=
                                           screen.pixel(2, screen.height() - 2);
        };
        QVERIFY(QTest::qWaitFor(drawn, 20'000));
        keep(screen, QStringLiteral("wayland-no-tray-window.png"));
        keep(screen.copy(sway.appWindow()), QStringLiteral("window-no-tray.png"));
    }
};

QTEST_MAIN(TestWaylandDesktop)
#include "tst_wayland_desktop.moc"
