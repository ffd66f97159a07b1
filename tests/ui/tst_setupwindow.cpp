// The setup window's scene on the real app model, brought into each state through the model's own
// inputs: what it shows, what it calls, when it opens and closes. Set VELOTTA_SCREENSHOT_DIR to keep
// a picture of each state (scripts/screenshots).
#include "platform/loginitem.h"
#include "support/app/modelrig.h"
#include "support/quickitems.h"
#include "ui/setupwindow.h"

#include <QApplication>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using velotta::SetupWindow;
using velotta::test::ModelRig;
// Brings the rig's model into a state; false when it never gets there.
using Setter = std::function<bool(ModelRig&)>;

// Lets a data table hold a Setter, so a row can carry the code that produces its state.
Q_DECLARE_METATYPE(Setter)

namespace {

QQuickItem* find(QQuickItem* root, const QString& name) {
    return velotta::test::findItem(root, name);
}

const QString sampleLink = QStringLiteral("https://velotta.app/pair?c=7G4KQ2MX9PZ3");

// As Setters, for the tests that open the window in a given state.
bool signedIn(ModelRig& rig) {
    return rig.signedIn();
}
bool signedOut(ModelRig& rig) {
    // A model made without signing in is the signed-out state, so unlike signedIn() this has
    // nothing to wait for and cannot fail.
    rig.make();
    return true;
}

QPalette darkPalette() {
    QPalette dark;
    // darkTheme() relies on this colour: it looks for a dark pixel in the window's background.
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

// Every test works on its own rig, made in init(), and mostly reaches the window through open(),
// which applies a state, builds the window and shows it. Checks go by item name into the live
// scene. Effects inside the process are compared at once, while anything that passes through the
// server or the event loop is awaited with the QTRY macros.
class TestSetupWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<ModelRig> m_rig;
    // Holds a pointer to the rig's model, so it is declared after m_rig and thereby destroyed
    // before it.
    std::unique_ptr<SetupWindow> m_window;

    // Called only after a Setter has run on the rig, since that is what brings the model about.
    velotta::AppModel& model() { return *m_rig->model; }

    // Searched anew on every call, because closing the window drops the scene and a kept pointer
    // would dangle. The result is null while no window exists.
    QQuickItem* item(const QString& name) {
        return m_window->window() ? find(m_window->window()->contentItem(), name) : nullptr;
    }
    // In Qt Quick an item inside a hidden parent is itself not visible, so a part counts as hidden
    // with its whole view. So does a part the scene has not created.
    bool shows(const QString& name) {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    QString text(const QString& name) {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    // The window on the model, with the rides as the app hands them over.
    void makeWindow(bool trayless = false) {
        m_window = std::make_unique<SetupWindow>(&model(), trayless);
        m_window->setRides(m_rig->book->list());
    }
    // The window open on a model in the given state (the first showing already behind it).
    void open(const Setter& state, bool trayless = false) {
        // QVERIFY returns from the function it stands in, which is why this helper returns void.
        // It also runs the state before makeWindow(), which needs the model and the rides to be
        // there.
        QVERIFY(state(*m_rig));
        makeWindow(trayless);
        m_window->show();
        // Signed out or without a tray, the first show() leaves the window open and this branch is
        // skipped.
        if (!m_window->isOpen()) {
            m_window->show(); // a set-up rider's first showing closes at once
        }
        QVERIFY(m_window->isOpen());
        // Pictures and key presses need a window that is really on screen, not merely asked to
        // show.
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
        // A value inherited from the shell would keep a set-up rider's window open at its first
        // showing. This runs before each data row, so it also clears what a firstShowing() row has
        // set.
        qunsetenv("VELOTTA_DEMO");
        m_rig = std::make_unique<ModelRig>();
    }
    void cleanup() {
        // The window goes first, as it still points to the rig's model.
        m_window.reset();
        m_rig.reset();
        // The palette belongs to the whole application; the dark one would otherwise carry over
        // into the next test.
        QGuiApplication::setPalette(QPalette());
    }

    // A row lists only the parts that tell its state from others; a part in neither list is not
    // checked. An empty picture name means no screenshot.
    void statesShowTheirParts_data() {
        QTest::addColumn<Setter>("state");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("picture");

        QTest::newRow("pairing, no code yet")
            << Setter(signedOut) << QStringList{"qrView", "pairingBusy", "useEmail"}
            << QStringList{"qrCode", "pairError", "footer", "emailView", "signedInPanel", "commands"}
            << QString();
        // The answer is scripted before the model is made, so it is ready whenever the pairing
        // asks for a code.
        QTest::newRow("pairing, code shown") << Setter([](ModelRig& r) {
            r.offerPairing(sampleLink);
            return signedOut(r);
        }) << QStringList{"qrView", "qrCode", "useEmail"}
                                             << QStringList{"pairingBusy", "pairError", "footer"}
                                             << QStringLiteral("qr-view");
        // The error joins the code and does not replace it: a code already on screen stays there.
        QTest::newRow("pairing, code shown, with an error") << Setter([](ModelRig& r) {
            r.offerPairingThenFail(sampleLink);
            return signedOut(r);
        }) << QStringList{"qrCode", "pairError"} << QStringList{"pairingBusy", "footer"}
                                                            << QString();
        QTest::newRow("e-mail: address")
            << Setter([](ModelRig& r) { return r.emailForm(); })
            << QStringList{"emailView", "emailField", "sendCode", "scanInstead"}
            << QStringList{"qrView", "codeField", "passwordField", "anotherEmail", "signInError", "footer"}
            << QString();
        // The true asks the rig for a failed attempt as well, which is where signInError comes
        // from.
        QTest::newRow("e-mail: code, with an error")
            << Setter([](ModelRig& r) { return r.codeStep(QStringLiteral("123 456"), true); })
            << QStringList{"codeField", "verifyCode", "anotherEmail", "signInError"}
            << QStringList{"emailField", "passwordField", "scanInstead", "footer"}
            << QStringLiteral("code-error");
        QTest::newRow("e-mail: password") << Setter([](ModelRig& r) { return r.passwordStep(); })
                                          << QStringList{"passwordField", "verifyPassword", "anotherEmail"}
                                          << QStringList{"emailField", "codeField", "footer"} << QString();
        // The false turns open at login off, and that brings up openAtLoginWarning. The two rows
        // below sign in with the rig's defaults and expect no warning.
        QTest::newRow("signed in, idle, open at login off")
            << Setter([](ModelRig& r) { return r.signedIn(ModelRig::riderEmail(), 3, false); })
            << QStringList{"signedInPanel", "statusLabel", "openAtLogin", "openAtLoginWarning",  "footer",
                           "done",          "signOut",     "ridesLink",   "notificationsEnabled"}
            << QStringList{"qrView", "emailView", "progressBar", "sendingCount", "commands"}
            << QStringLiteral("signed-in-idle-warning");
        // While rides are being sent, the progress parts take the place of the status label; the
        // two are never expected together.
        QTest::newRow("signed in, sending")
            << Setter([](ModelRig& r) { return r.signedIn() && r.sending(2, 10); })
            << QStringList{"progressBar", "sendingCount", "sendingNote", "openAtLogin", "footer"}
            << QStringList{"statusLabel", "openAtLoginWarning"} << QStringLiteral("signed-in-sending");
        QTest::newRow("signed in, a ride waits")
            << Setter([](ModelRig& r) { return r.signedIn() && r.offline(); })
            << QStringList{"statusLabel", "ridesLink", "openAtLogin", "footer"}
            << QStringList{"progressBar", "openAtLoginWarning"} << QStringLiteral("signed-in-offline");
    }

    void statesShowTheirParts() {
        QFETCH(Setter, state);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        QFETCH(QString, picture);
        open(state);
        // What comes from the server (the pairing) arrives after the window opened.
        for (const QString& name : shown) {
            QTRY_VERIFY2(shows(name), qPrintable(name + QStringLiteral(" is not shown")));
        }
        // Checked only after all the shown parts have arrived, and without waiting. Earlier,
        // pairingBusy would still be on screen in the rows that expect a code.
        for (const QString& name : hidden) {
            QVERIFY2(!shows(name), qPrintable(name + QStringLiteral(" is shown")));
        }
        // The width is the same fixed value in every state, whichever parts are showing.
        QCOMPARE(m_window->window()->width(), SetupWindow::width);
        // The texts are the model's own.
        if (shows(QStringLiteral("statusLabel"))) {
            // Compared with the model rather than a literal, so the row need not know the wording,
            // only that the window does not make up its own.
            QCOMPARE(text(QStringLiteral("statusText")), model().statusLine());
        }
        if (shows(QStringLiteral("signInError"))) {
            QCOMPARE(text(QStringLiteral("signInError")), model().signInFlow()->errorText());
        }
        if (shows(QStringLiteral("pairError"))) {
            QCOMPARE(text(QStringLiteral("pairError")),
                     QStringLiteral("Couldn't reach Velotta. Check your connection and try again."));
        }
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
        // The count names the ride now being sent, done + 1, while the time covers the rides still
        // to go. For 2 of 10 that is "3 of 10" and 8 rides, two minutes; for 0 of 9 it is 9 rides,
        // 2.25 minutes, rounded up to three.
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
        // Capturing by reference is fine here, as open() runs the state before it returns.
        open([&](ModelRig& r) { return r.signedIn() && r.sending(done, total); });
        QCOMPARE(text(QStringLiteral("sendingCount")), count);
        // The same words as the model's status line, which the tray shows.
        QCOMPARE(model().statusLine(), count);
        QVERIFY(text(QStringLiteral("sendingNote"))
                    .startsWith(timeLeft +
                                QStringLiteral(" You can close this window. Velotta Sync keeps sending "
                                               "in the background.")));
        const qreal track = item(QStringLiteral("progressBar"))->width();
        const qreal fill = item(QStringLiteral("progressFill"))->width();
        // With nothing done the share would be 0, and the bar shows 8 pixels instead. Otherwise 2
        // of 10 fills a fifth of the track; track comes first in the product because done / total
        // alone would be an integer division, giving 0.
        QCOMPARE(fill, minimumFill ? 8.0 : track * done / total);
    }

    // The check mark only beside a line that says all is well; a problem gets the red mark.
    void statusSymbolFollowsTheModel() {
        // The lost connection comes after the sign-in, so the rider stays signed in and only the
        // status line reports the problem.
        open([](ModelRig& r) { return r.signedIn() && r.offline(); });
        QVERIFY(text(QStringLiteral("statusText"))
                    .startsWith(QStringLiteral("Velotta can't be reached right now")));
        QCOMPARE(item(QStringLiteral("statusIcon"))->property("name").toString(),
                 QStringLiteral("exclamation-circle"));
        QVERIFY(m_rig->pass()); // the server answers again: the waiting ride goes
        // Compared without a retry, so this relies on pass() returning only when the model has
        // taken in the result.
        QCOMPARE(text(QStringLiteral("statusText")), QStringLiteral("4 Zwift rides in Velotta"));
        QCOMPARE(item(QStringLiteral("statusIcon"))->property("name").toString(),
                 QStringLiteral("check-circle"));
    }

    void accountLine() {
        // Signed in without a known address: the line falls back to the bare words.
        open([](ModelRig& r) { return r.signedIn(std::nullopt); });
        QCOMPARE(text(QStringLiteral("account")), QStringLiteral("Signed in"));
        // Signed out, then in again with an address: the line follows.
        model().signOut();
        QTRY_VERIFY(shows(QStringLiteral("qrView")));
        // The backend heard of the sign-out and the pairing asked for a code before the server is
        // scripted for the code.
        QTRY_COMPARE(m_rig->requestsTo("/auth/v1/logout"), 1);
        // The request follows from the QR view coming back after the sign-out. Scripting the code
        // answer while it is still on its way could let the wrong request take that answer.
        QTRY_COMPARE(m_rig->requestsTo("/functions/v1/mac-pair"), 1);
        QVERIFY(m_rig->codeStep(QStringLiteral("123456")));
        QVERIFY(m_rig->verifyCode());
        QTRY_COMPARE(text(QStringLiteral("account")), QStringLiteral("rider@example.com"));
    }

    void buttonsFollowTheirFields_data() {
        QTest::addColumn<Setter>("state");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        // Builds the state of the address form. For the working case a code is requested that
        // nobody answers, which keeps the flow busy for as long as the test looks.
        const auto email = [](const QString& address, bool working = false) {
            // Captured by value, since the Setter runs later from the table, when the arguments
            // here are long gone.
            return Setter([=](ModelRig& r) {
                if (!r.emailForm(address)) {
                    return false;
                }
                if (working) {
                    r.model->signInFlow()->sendCode(); // the server does not answer
                }
                // Makes the state itself fail when the flow is not as busy as asked, so the button
                // is never judged in the wrong state.
                return r.model->signInFlow()->working() == working;
            });
        };
        const auto code = [](const QString& typed) {
            return Setter([=](ModelRig& r) { return r.codeStep(typed); });
        };
        QTest::newRow("address without at sign")
            << email(QStringLiteral("rider.example.com")) << "sendCode" << false;
        // The at sign is all the button asks for; whether the address exists is left to the
        // server.
        QTest::newRow("address with at sign, no dot")
            << email(QStringLiteral("rider@example")) << "sendCode" << true;
        QTest::newRow("address while working")
            << email(QStringLiteral("rider@example.com"), true) << "sendCode" << false;
        // Spaces do not count: "12 34 56" is the six digits 123456.
        QTest::newRow("code with spaces") << code(QStringLiteral("12 34 56")) << "verifyCode" << true;
        QTest::newRow("five digits") << code(QStringLiteral("12345")) << "verifyCode" << false;
        // These are the digits 1 to 6 in another script, so the check has to accept Unicode digits
        // and not just 0 to 9.
        QTest::newRow("Arabic-Indic digits")
            << code(QStringLiteral("\u0661\u0662\u0663\u0664\u0665\u0666")) << "verifyCode" << true;
        QTest::newRow("empty password")
            << Setter([](ModelRig& r) { return r.passwordStep(); }) << "verifyPassword" << false;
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
        // Five digits, the same input that leaves verifyCode disabled in the table above.
        open([](ModelRig& r) { return r.codeStep(QStringLiteral("12345")); });
        // Shows that reaching the code step has sent no such request yet, so the one counted below
        // comes from the key.
        QCOMPARE(m_rig->verifyRequests(), 0);
        QQuickItem* field = item(QStringLiteral("codeField"));
        // Key presses go to the item with active focus, so the field needs it before the key is
        // sent.
        field->forceActiveFocus();
        QTest::keyClick(m_window->window(), Qt::Key_Return);
        QTRY_COMPARE(m_rig->verifyRequests(), 1);
    }

    // The pairing job runs while the QR view is on screen and stops when it leaves.
    void pairingRunsWhileQrViewShows() {
        open(signedOut);
        // The start is counted at once, as it happens in this process; the request it causes
        // reaches the server later and is awaited.
        QCOMPARE(m_rig->pairingStarts(), 1);
        QTRY_COMPARE(m_rig->requestsTo("/functions/v1/mac-pair"), 1);
        model().signInFlow()->setUseEmail(true);
        // No retry: switching to e-mail has to hide the QR view and stop the job before
        // setUseEmail() returns.
        QCOMPARE(m_rig->pairingStops(), 1);
        model().signInFlow()->setUseEmail(false);
        QCOMPARE(m_rig->pairingStarts(), 2);
        QSignalSpy closed(m_window.get(), &SetupWindow::closed);
        m_window->close();
        // wait() notices only signals that come after it begins, so closed() has to arrive from
        // the event loop, not from inside close().
        QVERIFY(closed.wait());
        // At least two, because how often the scene asks for a stop while it is taken down is left
        // open. What matters is that the job no longer runs.
        QVERIFY(m_rig->pairingStops() >= 2);
        QVERIFY(!model().phonePairing()->isRunning());
    }

    // Closing drops the whole scene; showing again builds a new one, one window at a time.
    void closingDropsTheScene() {
        open(signedOut);
        // A QPointer turns null when its object is deleted, which is how the test sees that the
        // old window is really gone and not just hidden.
        QPointer<QQuickWindow> first = m_window->window();
        m_window->show(); // already open: brought forward, not duplicated
        QCOMPARE(m_window->window(), first.data());
        QSignalSpy closed(m_window.get(), &SetupWindow::closed);
        m_window->close();
        QVERIFY(closed.wait());
        QVERIFY(!m_window->isOpen());
        // Awaited because the window may be deleted only some time after closed() was emitted.
        QTRY_VERIFY(first.isNull());
        m_window->show();
        QVERIFY(m_window->isOpen());
    }

    void returnPressesDone() {
        open(signedIn);
        // Sent to a window that is not yet active, the key might find no focused item or shortcut
        // to take it.
        m_window->window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window->window()));
        QSignalSpy closed(m_window.get(), &SetupWindow::closed);
        QTest::keyClick(m_window->window(), Qt::Key_Return);
        // Unlike wait(), this also passes when the signal was emitted during the key press itself.
        QTRY_COMPARE(closed.size(), 1);
    }

    // The checkbox shows what the system reports, not what was asked for.
    void openAtLoginShowsTheSystemState() {
        // The sign-in comes first, with open at login off, and only then is the login entry
        // blocked. The block is lifted further down by removing a directory at the entry's own
        // file path.
        open([](ModelRig& r) { return r.signedIn(ModelRig::riderEmail(), 3, false) && r.refuseLoginItem(); });
        QQuickItem* box = item(QStringLiteral("openAtLogin"));
        // In Qt Quick Controls toggle() flips the box without emitting toggled(), which is kept
        // for the user's own clicks. Calling both by name acts out a click.
        QMetaObject::invokeMethod(box, "toggle");
        QMetaObject::invokeMethod(box, "toggled");
        // toggle() had just set the box to true, so false here means that it was put back after
        // the refusal.
        QCOMPARE(box->property("checked").toBool(), false);
        QVERIFY(!model().openAtLogin());
        QVERIFY(shows(QStringLiteral("openAtLoginWarning")));
        // Once the system takes the entry, the same click turns it on.
        QVERIFY(QDir(m_rig->loginItem->filePath()).removeRecursively());
        QMetaObject::invokeMethod(box, "toggle");
        QMetaObject::invokeMethod(box, "toggled");
        // Three places must agree now: the system's entry, the model and the box.
        QVERIFY(m_rig->loginItem->isEnabled());
        QVERIFY(model().openAtLogin());
        QCOMPARE(box->property("checked").toBool(), true);
        QVERIFY(!shows(QStringLiteral("openAtLoginWarning")));
    }

    void signOutShowsTheQrView() {
        open(signedIn);
        // Emits the button's signal directly, so the click's effect is tested without depending on
        // where the button lies.
        QMetaObject::invokeMethod(item(QStringLiteral("signOut")), "clicked");
        // The rider is signed out locally at once, without waiting for the server's answer; the
        // request is looked for afterwards.
        QVERIFY(!model().signedIn());
        QTRY_COMPARE(m_rig->requestsTo("/auth/v1/logout"), 1); // the backend is told too
        QVERIFY(shows(QStringLiteral("qrView")));
        QVERIFY(!shows(QStringLiteral("footer")));
    }

    void firstShowing_data() {
        QTest::addColumn<bool>("isSetUp");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("trayless");
        QTest::addColumn<bool>("opens");
        // The only row that stays closed. A demonstration, a rider who is signed out or a missing
        // tray is each enough to keep the window open.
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
            // The empty value is enough, since only the variable's presence counts. It must be set
            // before the first show(), which decides whether to close.
            qputenv("VELOTTA_DEMO", "");
        }
        QVERIFY(isSetUp ? signedIn(*m_rig) : signedOut(*m_rig));
        // Makes sure the rig produced what the row claims, before the window's behaviour is judged
        // by it.
        QCOMPARE(model().isSetUp(), isSetUp);
        makeWindow(trayless);
        m_window->show();
        QCOMPARE(m_window->isOpen(), opens);
        // True even for the row that closed at once: the first showing is used up either way, and
        // so the show() at the end stays open.
        QVERIFY(m_window->hasAppeared());
        // In the first row the window is closed already, so close() must also cope with having
        // nothing to close.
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
        screenshot(QStringLiteral("no-tray-window"));
        // Signing in may have run passes of its own, so the test counts from here and not from
        // zero.
        const int passes = m_rig->passesFinished();
        QSignalSpy quit(m_window.get(), &SetupWindow::quitRequested);
        QMetaObject::invokeMethod(item(QStringLiteral("syncNow")), "clicked");
        // Only emits quitRequested(); the application goes on running, which lets the pass begun
        // just above come to its end.
        QMetaObject::invokeMethod(item(QStringLiteral("quit")), "clicked");
        QTRY_COMPARE(m_rig->passesFinished(), passes + 1);
        QCOMPARE(quit.size(), 1);
    }

    void darkTheme() {
        // Set before the window exists, so its scene is built with the dark colours from the
        // start.
        QGuiApplication::setPalette(darkPalette());
        open([](ModelRig& r) {
            r.offerPairing(sampleLink);
            return signedOut(r);
        });
        // The code comes from the server after the window has opened; both the picture and the
        // screenshot should include it.
        QTRY_VERIFY(shows(QStringLiteral("qrCode")));
        // The pixel read below lies close to the corner, away from the content. The dark palette's
        // window colour has a lightness of about 44 out of 255, well under the limit of 80, while
        // a light theme's background would be far above it.
        const QImage picture = m_window->window()->grabWindow();
        // The window's background follows the desktop's dark palette.
        QVERIFY(QColor(picture.pixel(5, 5)).lightness() < 80);
        screenshot(QStringLiteral("dark-theme"));
        // The second state needs a fresh rig, and assigning one destroys the old rig with its
        // model, so the window has to go first. The dark palette stays, as cleanup() has not run
        // yet.
        m_window.reset();
        m_rig = std::make_unique<ModelRig>();
        open([](ModelRig& r) { return r.signedIn(ModelRig::riderEmail(), 3, false); });
        screenshot(QStringLiteral("dark-theme-signed-in"));
    }
};

int main(int argc, char** argv) {
    // Has to come before the first Quick window is made. The software renderer needs no graphics
    // card, so the scenes can also be drawn and grabbed on a machine without one.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    TestSetupWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_setupwindow.moc"
