// The setup window's scene driven from a model in each state: what it shows, what it calls, when it
// opens and closes. Set VELOTTA_SCREENSHOT_DIR to keep a picture of each state.
#include "../support/quickitems.h"
#include "fakemodel.h"
#include "ui/setupwindow.h"

#include <QApplication>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using velotta::SetupWindow;
using velotta::test::FakeModel;
using Setter = std::function<void(FakeModel&)>;

Q_DECLARE_METATYPE(Setter)

namespace {

QQuickItem* find(QQuickItem* root, const QString& name) {
    return velotta::test::findItem(root, name);
}

const QString sampleLink = QStringLiteral("https://velotta.app/pair?c=7G4KQ2MX9PZ3");

// As a Setter, for the tests that open the window in a given state.
void signedIn(FakeModel& model) {
    model.setSignedIn();
}

QPalette darkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2e));
    dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf2));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x20));
    dark.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x36));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf2));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
    dark.setColor(QPalette::ButtonText, QColor(0xf0, 0xf0, 0xf2));
    dark.setColor(QPalette::Highlight, QColor(0x4d, 0x8e, 0xff));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    dark.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4e));
    dark.setColor(QPalette::Mid, QColor(0x2a, 0x2a, 0x2d));
    dark.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    dark.setColor(QPalette::Shadow, Qt::black);
    return dark;
}

} // namespace

class TestSetupWindow : public QObject {
    Q_OBJECT

    FakeModel m_model;
    std::unique_ptr<SetupWindow> m_window;

    QQuickItem* item(const QString& name) {
        return m_window->window() ? find(m_window->window()->contentItem(), name) : nullptr;
    }
    bool shows(const QString& name) {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    QString text(const QString& name) {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    // The window open on a model in the given state (the first showing already behind it).
    void open(const Setter& state, bool trayless = false) {
        m_window = std::make_unique<SetupWindow>(&m_model, trayless);
        state(m_model);
        m_model.announce();
        m_window->show();
        if (!m_window->isOpen()) {
            m_window->show(); // a set-up rider's first showing closes at once
        }
        QVERIFY(m_window->isOpen());
        QVERIFY(QTest::qWaitForWindowExposed(m_window->window()));
    }
    void screenshot(const QString& name) {
        const QString folder = qEnvironmentVariable("VELOTTA_SCREENSHOT_DIR");
        if (folder.isEmpty()) {
            return;
        }
        QDir().mkpath(folder);
        QCoreApplication::processEvents(); // layouts settle before the picture
        QVERIFY(m_window->window()->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }

private slots:
    void init() {
        qunsetenv("VELOTTA_DEMO");
        m_model.~FakeModel();
        new (&m_model) FakeModel;
    }
    void cleanup() {
        m_window.reset();
        QGuiApplication::setPalette(QPalette());
    }

    void statesShowTheirParts_data() {
        QTest::addColumn<Setter>("state");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("picture");

        QTest::newRow("pairing, no code yet")
            << Setter([](FakeModel&) {}) << QStringList{"qrView", "pairingBusy", "useEmail"}
            << QStringList{"qrCode", "pairError", "footer", "emailView", "signedInPanel", "commands"}
            << QString();
        QTest::newRow("pairing, code shown")
            << Setter([](FakeModel& m) { m.pairingLink = sampleLink; })
            << QStringList{"qrView", "qrCode", "useEmail"}
            << QStringList{"pairingBusy", "pairError", "footer"} << QStringLiteral("qr-view");
        QTest::newRow("pairing, code shown, with an error") << Setter([](FakeModel& m) {
            m.pairingLink = sampleLink;
            m.pairError = QStringLiteral("Couldn't reach Velotta. Check your connection and try again.");
        }) << QStringList{"qrCode", "pairError"} << QStringList{"pairingBusy", "footer"}
                                                            << QString();
        QTest::newRow("e-mail: address")
            << Setter([](FakeModel& m) { m.useEmail = true; })
            << QStringList{"emailView", "emailField", "sendCode", "scanInstead"}
            << QStringList{"qrView", "codeField", "passwordField", "anotherEmail", "signInError", "footer"}
            << QString();
        QTest::newRow("e-mail: code, with an error") << Setter([](FakeModel& m) {
            m.useEmail = true;
            m.stage = 1;
            m.email = QStringLiteral("rider@example.com");
            m.code = QStringLiteral("123 456");
            m.signInError = QStringLiteral("That code didn't work. Check it and try again, or ask for a "
                                           "new one.");
        }) << QStringList{"codeField", "verifyCode", "anotherEmail", "signInError"}
                                                     << QStringList{"emailField", "passwordField",
                                                                    "scanInstead", "footer"}
                                                     << QStringLiteral("code-error");
        QTest::newRow("e-mail: password") << Setter([](FakeModel& m) {
            m.useEmail = true;
            m.stage = 2;
        }) << QStringList{"passwordField", "verifyPassword", "anotherEmail"}
                                          << QStringList{"emailField", "codeField", "footer"} << QString();
        QTest::newRow("signed in, idle, open at login off")
            << Setter([](FakeModel& m) {
                   m.setSignedIn();
                   m.openAtLogin = false;
               })
            << QStringList{"signedInPanel", "statusLabel", "openAtLogin", "openAtLoginWarning",
                           "footer",        "done",        "signOut"}
            << QStringList{"qrView", "emailView", "progressBar", "sendingCount", "commands"}
            << QStringLiteral("signed-in-idle-warning");
        QTest::newRow("signed in, sending") << Setter([](FakeModel& m) {
            m.setSignedIn();
            m.sending = true;
            m.sendingDone = 2;
            m.sendingTotal = 10;
        }) << QStringList{"progressBar", "sendingCount", "sendingNote", "openAtLogin", "footer"}
                                            << QStringList{"statusLabel", "openAtLoginWarning"}
                                            << QStringLiteral("signed-in-sending");
    }

    void statesShowTheirParts() {
        QFETCH(Setter, state);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        QFETCH(QString, picture);
        open(state);
        for (const QString& name : shown) {
            QVERIFY2(shows(name), qPrintable(name + QStringLiteral(" is not shown")));
        }
        for (const QString& name : hidden) {
            QVERIFY2(!shows(name), qPrintable(name + QStringLiteral(" is shown")));
        }
        QCOMPARE(m_window->window()->width(), SetupWindow::width);
        if (!picture.isEmpty()) {
            screenshot(picture);
        }
    }

    void sendingTexts_data() {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("timeLeft");
        QTest::addColumn<bool>("minimumFill");
        QTest::newRow("0 of 3") << 0 << 3 << QStringLiteral("Sending your Zwift rides: 1 of 3")
                                << QStringLiteral("About a minute left.") << true;
        QTest::newRow("2 of 10") << 2 << 10 << QStringLiteral("Sending your Zwift rides: 3 of 10")
                                 << QStringLiteral("About 2 minutes left.") << false;
        QTest::newRow("0 of 9") << 0 << 9 << QStringLiteral("Sending your Zwift rides: 1 of 9")
                                << QStringLiteral("About 3 minutes left.") << true;
    }

    void sendingTexts() {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(QString, count);
        QFETCH(QString, timeLeft);
        QFETCH(bool, minimumFill);
        open([&](FakeModel& m) {
            m.setSignedIn();
            m.sending = true;
            m.sendingDone = done;
            m.sendingTotal = total;
        });
        QCOMPARE(text(QStringLiteral("sendingCount")), count);
        QVERIFY(text(QStringLiteral("sendingNote"))
                    .startsWith(timeLeft +
                                QStringLiteral(" You can close this window. Velotta Sync keeps sending "
                                               "in the background.")));
        const qreal track = item(QStringLiteral("progressBar"))->width();
        const qreal fill = item(QStringLiteral("progressFill"))->width();
        QCOMPARE(fill, minimumFill ? 8.0 : track * done / total);
    }

    // The check mark only beside a line that says all is well; a problem gets the red mark.
    void statusSymbolFollowsTheModel() {
        open([](FakeModel& m) {
            m.setSignedIn();
            m.statusLine = QStringLiteral("Velotta can't be reached right now");
            m.statusAllGood = false;
        });
        QCOMPARE(item(QStringLiteral("statusIcon"))->property("name").toString(),
                 QStringLiteral("exclamation-circle"));
        m_model.statusLine = QStringLiteral("3 Zwift rides in Velotta");
        m_model.statusAllGood = true;
        m_model.announce();
        QCOMPARE(item(QStringLiteral("statusIcon"))->property("name").toString(),
                 QStringLiteral("check-circle"));
    }

    void accountLine() {
        open([](FakeModel& m) {
            m.setSignedIn();
            m.signedInEmail.clear();
        });
        QCOMPARE(text(QStringLiteral("account")), QStringLiteral("Signed in"));
        m_model.signedInEmail = QStringLiteral("rider@example.com");
        m_model.announce();
        QCOMPARE(text(QStringLiteral("account")), QStringLiteral("rider@example.com"));
    }

    void buttonsFollowTheirFields_data() {
        QTest::addColumn<Setter>("state");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        const auto email = [](const QString& address, bool working = false) {
            return Setter([=](FakeModel& m) {
                m.useEmail = true;
                m.email = address;
                m.working = working;
            });
        };
        const auto code = [](const QString& typed) {
            return Setter([=](FakeModel& m) {
                m.useEmail = true;
                m.stage = 1;
                m.code = typed;
            });
        };
        QTest::newRow("address without at sign")
            << email(QStringLiteral("rider.example.com")) << "sendCode" << false;
        QTest::newRow("address with at sign, no dot")
            << email(QStringLiteral("rider@example")) << "sendCode" << true;
        QTest::newRow("address while working")
            << email(QStringLiteral("rider@example.com"), true) << "sendCode" << false;
        QTest::newRow("code with spaces") << code(QStringLiteral("12 34 56")) << "verifyCode" << true;
        QTest::newRow("five digits") << code(QStringLiteral("12345")) << "verifyCode" << false;
        QTest::newRow("Arabic-Indic digits")
            << code(QStringLiteral("\u0661\u0662\u0663\u0664\u0665\u0666")) << "verifyCode" << true;
        QTest::newRow("empty password") << Setter([](FakeModel& m) {
            m.useEmail = true;
            m.stage = 2;
        }) << "verifyPassword" << false;
    }

    void buttonsFollowTheirFields() {
        QFETCH(Setter, state);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        open(state);
        QCOMPARE(item(button)->isEnabled(), enabled);
    }

    // Return in a field starts the operation even while its button is disabled.
    void returnInFieldStartsTheOperation() {
        open([](FakeModel& m) {
            m.useEmail = true;
            m.stage = 1;
            m.code = QStringLiteral("12345");
        });
        QQuickItem* field = item(QStringLiteral("codeField"));
        field->forceActiveFocus();
        QTest::keyClick(m_window->window(), Qt::Key_Return);
        QCOMPARE(m_model.verifies, 1);
    }

    // The pairing job runs while the QR view is on screen and stops when it leaves.
    void pairingRunsWhileQrViewShows() {
        open([](FakeModel&) {});
        QCOMPARE(m_model.pairingsStarted, 1);
        m_model.useEmail = true;
        m_model.announce();
        QCOMPARE(m_model.pairingsStopped, 1);
        m_model.useEmail = false;
        m_model.announce();
        QCOMPARE(m_model.pairingsStarted, 2);
        QSignalSpy closed(m_window.get(), &SetupWindow::closed);
        m_window->close();
        QVERIFY(closed.wait());
        QVERIFY(m_model.pairingsStopped >= 2);
    }

    // Closing drops the whole scene; showing again builds a new one, one window at a time.
    void closingDropsTheScene() {
        open([](FakeModel&) {});
        QPointer<QQuickWindow> first = m_window->window();
        m_window->show(); // already open: brought forward, not duplicated
        QCOMPARE(m_window->window(), first.data());
        QSignalSpy closed(m_window.get(), &SetupWindow::closed);
        m_window->close();
        QVERIFY(closed.wait());
        QVERIFY(!m_window->isOpen());
        QTRY_VERIFY(first.isNull());
        m_window->show();
        QVERIFY(m_window->isOpen());
    }

    void returnPressesDone() {
        open(signedIn);
        m_window->window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window->window()));
        QSignalSpy closed(m_window.get(), &SetupWindow::closed);
        QTest::keyClick(m_window->window(), Qt::Key_Return);
        QTRY_COMPARE(closed.size(), 1);
    }

    // The checkbox shows what the system reports, not what was asked for.
    void openAtLoginShowsTheSystemState() {
        open([](FakeModel& m) {
            m.setSignedIn();
            m.openAtLogin = false;
            m.loginItemFollows = false;
        });
        QQuickItem* box = item(QStringLiteral("openAtLogin"));
        QMetaObject::invokeMethod(box, "toggle");
        QMetaObject::invokeMethod(box, "toggled");
        QCOMPARE(m_model.openAtLoginAsked, QList<bool>{true});
        QCOMPARE(box->property("checked").toBool(), false);
        QVERIFY(shows(QStringLiteral("openAtLoginWarning")));
    }

    void signOutShowsTheQrView() {
        open(signedIn);
        QMetaObject::invokeMethod(item(QStringLiteral("signOut")), "clicked");
        QCOMPARE(m_model.signOuts, 1);
        QVERIFY(shows(QStringLiteral("qrView")));
        QVERIFY(!shows(QStringLiteral("footer")));
    }

    void firstShowing_data() {
        QTest::addColumn<bool>("isSetUp");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("trayless");
        QTest::addColumn<bool>("opens");
        QTest::newRow("set up") << true << false << false << false;
        QTest::newRow("set up, demonstration") << true << true << false << true;
        QTest::newRow("signed out") << false << false << false << true;
        QTest::newRow("set up, no tray") << true << false << true << true;
    }

    // The first showing closes the window for a rider already set up; later showings never do.
    void firstShowing() {
        QFETCH(bool, isSetUp);
        QFETCH(bool, demo);
        QFETCH(bool, trayless);
        QFETCH(bool, opens);
        if (demo) {
            qputenv("VELOTTA_DEMO", "");
        }
        if (isSetUp) {
            m_model.setSignedIn();
        }
        m_window = std::make_unique<SetupWindow>(&m_model, trayless);
        m_window->show();
        QCOMPARE(m_window->isOpen(), opens);
        QVERIFY(m_window->hasAppeared());
        m_window->close();
        QTRY_VERIFY(!m_window->isOpen());
        m_window->show();
        QVERIFY(m_window->isOpen());
    }

    // Without a tray the window carries the menu's commands.
    void traylessWindowOffersTheCommands() {
        open(signedIn, true);
        for (const char* name : {"commands", "syncNow", "chooseFolder", "quit"}) {
            QVERIFY2(shows(QString::fromLatin1(name)), name);
        }
        QCOMPARE(text(QStringLiteral("chooseFolder")), QStringLiteral("Change Zwift folder\u2026"));
        QSignalSpy quit(m_window.get(), &SetupWindow::quitRequested);
        QMetaObject::invokeMethod(item(QStringLiteral("syncNow")), "clicked");
        QMetaObject::invokeMethod(item(QStringLiteral("quit")), "clicked");
        QTRY_COMPARE(m_model.syncs, 1);
        QCOMPARE(quit.size(), 1);
        screenshot(QStringLiteral("no-tray-window"));
    }

    void darkTheme() {
        QGuiApplication::setPalette(darkPalette());
        open([](FakeModel& m) { m.pairingLink = sampleLink; });
        const QImage picture = m_window->window()->grabWindow();
        // The window's background follows the desktop's dark palette.
        QVERIFY(QColor(picture.pixel(5, 5)).lightness() < 80);
        screenshot(QStringLiteral("dark-theme"));
        m_window.reset();
        open([](FakeModel& m) {
            m.setSignedIn();
            m.openAtLogin = false;
        });
        screenshot(QStringLiteral("dark-theme-signed-in"));
    }
};

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    TestSetupWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_setupwindow.moc"
