#include "support/app/modelrig.h"
#ifdef VELOTTA_SYNC_PROGRAM
#include "support/apprig/appprocess.h"
#endif
#include "support/dbus/privatebus.h"
#include "support/quickitems.h"
#include "ui/setupwindow.h"

#include <QProcessEnvironment>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace velotta;
using namespace std::chrono_literals;

namespace {

QQuickItem* find(QQuickItem* root, const QString& name) {
    return velotta::test::findItem(root, name);
}

} // namespace

class TestKeyringMissing : public QObject {
    Q_OBJECT
private slots:
    // The window says what is missing and what to install while the desktop has no keyring.
    void windowNamesWhatIsMissing() {
        test::ModelRig rig; // signed out: the window opens on the sign-in
        SetupWindow window(&rig.make(), false);
        window.setKeyringMissing(true);
        window.show();
        QVERIFY(window.isOpen());
        QVERIFY(QTest::qWaitForWindowExposed(window.window()));
        QQuickItem* notice = find(window.window()->contentItem(), QStringLiteral("keyringMissing"));
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        const QString text = notice->property("text").toString();
        QCOMPARE(text, SetupWindow::keyringMissingText());
        QVERIFY(text.contains(QStringLiteral("keyring")));
        QVERIFY(text.contains(QStringLiteral("gnome-keyring")));
        // A keyring that turns up later takes the notice away.
        window.setKeyringMissing(false);
        QVERIFY(!notice->isVisible());
    }

#ifdef VELOTTA_SYNC_PROGRAM
    // The real app on a desktop with no Secret Service (sway or i3 without a keyring daemon, and
    // no tray): the window opens at start, on the sign-in, and names what is missing, instead of
    // waiting on a store that will never answer.
    void appOpensTheWindowWithoutAKeyring() {
        test::PrivateBus daemon;
        QVERIFY(!daemon.address().isEmpty());
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("runtime")));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), daemon.address());
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral(".local/state")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("VELOTTA_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velotta.ui.setup.info=true"));
        // A display for the program to choose its windows by; the offscreen platform draws them.
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":velotta-offscreen"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));

        test::AppProcess app(QStringLiteral(VELOTTA_SYNC_PROGRAM), {}, environment);
        QVERIFY(app.start());
        // The notice and the first card come in either order.
        const auto shown = app.waitForErrorLines(
            {QStringLiteral("setup notice: keyringMissing"), QStringLiteral("setup card: qrView")}, 20s);
        QVERIFY2(shown, qPrintable(app.output() + app.errors()));
        QVERIFY(app.stop(SIGTERM, 20s));
    }
#endif
};

QTEST_MAIN(TestKeyringMissing)
#include "tst_keyringmissing.moc"
