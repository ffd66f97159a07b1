// The setup and Rides windows on screens of several heights and scales. Where the screen is short
// the window fits in it, the part above the footer scrolls, and the state's main button is inside
// the window, reached with Tab and pressed with Space; where it is tall the window has its natural
// height and no scroll bar. The screens are the offscreen platform's, laid out before the application
// starts (a 1366 × 768 laptop at 150 % is 512 px high for the windows, a 1920 × 1080 screen at 200 %
// 540 px).
//
// With VELOTTA_SCREENSHOT_DIR set and a real display, primaryScreen() also saves a picture of the
// whole screen with the window on it, e.g. under `Xvfb :7 -screen 0 1366x768x24` with DISPLAY=:7
// QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.5.
#include "app/ridelistmodel.h"
#include "support/app/modelrig.h"
#include "support/quickitems.h"
#include "ui/rideswindow.h"
#include "ui/setupwindow.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace velotta;
using velotta::test::ModelRig;
// Brings the rig's model into a state; false when it never gets there.
using Setter = std::function<bool(ModelRig&)>;
using Pressed = std::function<bool(const ModelRig&, const SetupWindow&)>;

Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Pressed)

namespace {

// Name, size in the screen's own pixels, scale (as the desktop's font DPI over 96).
struct ScreenSpec {
    const char* name;
    int width;
    int height;
    int dpi;
};
constexpr ScreenSpec screens[] = {
    {"short", 1366, 400, 96},        // the first: new windows open here
    {"laptop-150", 1366, 768, 144},  // 910 × 512 for the windows
    {"fullhd-200", 1920, 1080, 192}, // 960 × 540
    {"tall", 1600, 900, 96},
};

QByteArray offscreenConfiguration() {
    QJsonArray list;
    int x = 0;
    for (const ScreenSpec& spec : screens) {
        list.append(QJsonObject{{"name", spec.name},
                                {"x", x},
                                {"y", 0},
                                {"width", spec.width},
                                {"height", spec.height},
                                {"logicalDpi", spec.dpi}});
        x += spec.width;
    }
    return QJsonDocument(QJsonObject{{"screens", list}}).toJson();
}

QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name) {
            return screen;
        }
    }
    return nullptr;
}

QQuickItem* find(QQuickItem* root, const QString& name) {
    return velotta::test::findItem(root, name);
}

// Whether the whole item is on the window and not cut away by an enclosing clip (the scrolled part).
bool seen(QQuickWindow* window, QQuickItem* item) {
    const QRectF place = item->mapRectToScene(item->boundingRect());
    if (!QRectF(0, 0, window->width(), window->height()).contains(place)) {
        return false;
    }
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (up->clip() && !up->mapRectToScene(up->boundingRect()).contains(place)) {
            return false;
        }
    }
    return true;
}

// Tab until the named control has the keyboard; false when it never comes round.
bool tabTo(QQuickWindow* window, QQuickItem* item) {
    for (int i = 0; i < 40 && window->activeFocusItem() != item; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
    }
    return window->activeFocusItem() == item;
}

// The height the window may take on its screen: the screen's free area less the frame, which the
// offscreen platform draws 2 px wide.
int roomOn(QWindow* window) {
    return window->screen()->availableGeometry().height() - window->frameMargins().top() -
           window->frameMargins().bottom();
}

// Two rides that failed and one sent: the summary, "Try again" on two rows and "Try all again".
RideHistory someRides() {
    const Instant now = Instant::fromDateTime(QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC));
    const QList<FitFile> files{
        {"2024-05-31-18-02-44.fit", 2'412'331, now - 86'400},
        {"2024-05-30-07-15-03.fit", 1'804'112, now - 2 * 86'400},
        {"2024-05-28-18-30-00.fit", 3'120'559, now - 4 * 86'400},
    };
    Ledger ledger;
    const auto key = [](const FitFile& file) {
        return file.name + QLatin1Char('|') + QString::number(file.size);
    };
    ledger.markSent(key(files[0]), now - 86'000);
    ledger.markFailed(key(files[1]), "No connection", now - 300);
    ledger.markFailed(key(files[2]), "No connection", now - 300);
    return RideHistory::compute(ledger, files, now);
}

} // namespace

class TestWindowFit : public QObject {
    Q_OBJECT

    std::unique_ptr<ModelRig> m_rig;
    std::unique_ptr<SetupWindow> m_setup;

    // The setup window open on a model in the given state, moved to the named screen.
    QQuickWindow* openSetup(const Setter& state, const QString& screenName, bool trayless = false) {
        pointAt(screenName);
        if (!state(*m_rig)) {
            qWarning("the model did not reach the state");
            return nullptr;
        }
        m_setup = std::make_unique<SetupWindow>(m_rig->model.get(), trayless);
        m_setup->setRides(m_rig->book->list());
        m_setup->show();
        if (!m_setup->isOpen()) {
            m_setup->show(); // a set-up rider's first showing closes at once
        }
        QQuickWindow* window = m_setup->window();
        return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    // The pointer on the named screen: a window opens there.
    static void pointAt(const QString& screenName) {
        if (QScreen* screen = screenNamed(screenName)) {
            QCursor::setPos(screen->geometry().center());
        }
    }

    static void saveScreen(QScreen* screen, const QString& name) {
        const QString folder = qEnvironmentVariable("VELOTTA_SCREENSHOT_DIR");
        if (folder.isEmpty()) {
            return;
        }
        QDir().mkpath(folder);
        QVERIFY(screen->grabWindow(0).save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            // The screens are the ones laid out in main(), and the room they leave is what is asked.
            QCOMPARE(QGuiApplication::screens().size(), int(std::size(screens)));
            QCOMPARE(screenNamed("short")->availableGeometry().height(), 400);
            QCOMPARE(screenNamed("laptop-150")->availableGeometry().height(), 512);
            QCOMPARE(screenNamed("fullhd-200")->availableGeometry().height(), 540);
        }
    }
    void init() {
        qunsetenv("VELOTTA_DEMO");
        m_rig = std::make_unique<ModelRig>();
    }
    void cleanup() {
        m_setup.reset();
        m_rig.reset();
    }

    void setupWindow_data() {
        QTest::addColumn<Setter>("state");
        QTest::addColumn<bool>("trayless");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("button");
        QTest::addColumn<Pressed>("pressed");

        const Setter qr = [](ModelRig& r) {
            r.offerPairing(QStringLiteral("https://velotta.app/pair?c=7G4KQ2MX9PZ3"));
            r.make();
            return true;
        };
        const Setter address = [](ModelRig& r) { return r.emailForm(ModelRig::riderEmail()); };
        const Setter code = [](ModelRig& r) { return r.codeStep(QStringLiteral("123 456"), true); };
        const Setter password = [](ModelRig& r) { return r.passwordStep(QStringLiteral("review-password")); };
        const Setter idle = [](ModelRig& r) { return r.signedIn(ModelRig::riderEmail(), 3, false); };
        const Setter sending = [](ModelRig& r) { return r.signedIn() && r.sending(2, 10); };
        // The counts start when the window has opened (markRequests).
        const Pressed emailChosen = [](const ModelRig& r, const SetupWindow&) {
            return r.model->signInFlow()->useEmail();
        };
        const Pressed codeSent = [](const ModelRig& r, const SetupWindow&) { return r.codeRequests() == 1; };
        const Pressed verified = [](const ModelRig& r, const SetupWindow&) {
            return r.verifyRequests() == 1;
        };
        const Pressed closed = [](const ModelRig&, const SetupWindow& w) { return !w.isOpen(); };

        QTest::newRow("QR, 400 px") << qr << false << "short"
                                    << "useEmail" << emailChosen;
        QTest::newRow("e-mail address, 400 px") << address << false << "short"
                                                << "sendCode" << codeSent;
        QTest::newRow("code, 400 px") << code << false << "short"
                                      << "verifyCode" << verified;
        QTest::newRow("password, 400 px") << password << false << "short"
                                          << "verifyPassword" << verified;
        QTest::newRow("signed in, 400 px") << idle << false << "short"
                                           << "done" << closed;
        QTest::newRow("sending, 400 px") << sending << false << "short"
                                         << "done" << closed;
        QTest::newRow("signed in, no tray, 400 px") << idle << true << "short"
                                                    << "done" << closed;
        QTest::newRow("QR, 1366x768 at 150 %") << qr << false << "laptop-150"
                                               << "useEmail" << emailChosen;
        QTest::newRow("signed in, 1366x768 at 150 %") << idle << false << "laptop-150"
                                                      << "done" << closed;
        QTest::newRow("signed in, 1920x1080 at 200 %") << idle << false << "fullhd-200"
                                                       << "done" << closed;
        QTest::newRow("QR, 900 px") << qr << false << "tall"
                                    << "useEmail" << emailChosen;
        QTest::newRow("code, 900 px") << code << false << "tall"
                                      << "verifyCode" << verified;
        QTest::newRow("signed in, 900 px") << idle << false << "tall"
                                           << "done" << closed;
        QTest::newRow("signed in, no tray, 900 px") << idle << true << "tall"
                                                    << "done" << closed;
    }

    void setupWindow() {
        QFETCH(Setter, state);
        QFETCH(bool, trayless);
        QFETCH(QString, screen);
        QFETCH(QString, button);
        QFETCH(Pressed, pressed);

        QQuickWindow* window = openSetup(state, screen, trayless);
        QVERIFY(window);
        QQuickItem* scrollBar = find(window->contentItem(), "scrollBar");
        if (screen != QLatin1String("tall")) {
            // The window fits in the room; what does not fit above the footer scrolls.
            QTRY_VERIFY2(
                window->height() <= roomOn(window),
                qPrintable(QStringLiteral("%1 px tall in %2 px").arg(window->height()).arg(roomOn(window))));
            QVERIFY(scrollBar);
            QCOMPARE(scrollBar->isVisible(), window->property("naturalHeight").toInt() > window->height());
        } else {
            // Room enough: everything at once.
            QTRY_COMPARE(window->height(), window->property("naturalHeight").toInt());
            QVERIFY(window->height() > 400);
            QVERIFY(scrollBar && !scrollBar->isVisible());
        }
        QCOMPARE(window->screen()->name(), screen);
        QCOMPARE(window->width(), SetupWindow::width);
        // The rider cannot drag it taller than the screen either.
        QCOMPARE(window->minimumHeight(), window->height());
        QCOMPARE(window->maximumHeight(), window->height());

        // The state's main button comes round with Tab, in view, and Space presses it.
        QQuickItem* target = find(window->contentItem(), button);
        QVERIFY2(target && target->isVisible(), qPrintable(button));
        QVERIFY2(tabTo(window, target), qPrintable(button + QStringLiteral(" is not reached with Tab")));
        QTRY_VERIFY2(seen(window, target), qPrintable(button + QStringLiteral(" is not in view")));
        m_rig->markRequests();
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(pressed(*m_rig, *m_setup));
    }

    // A sign-in that moves on (a code was sent) keeps the window inside its screen: the height
    // follows the content, never past the room there is.
    void followsTheContent() {
        QQuickWindow* window = openSetup([](ModelRig& r) { return r.emailForm(); }, "short");
        QVERIFY(window);
        const int room = roomOn(window);
        QVERIFY(window->height() <= room);
        QVERIFY(m_rig->codeStep(QStringLiteral("123 456"), true));
        QTRY_VERIFY(find(window->contentItem(), "signInError") &&
                    find(window->contentItem(), "signInError")->isVisible());
        QTRY_VERIFY(window->height() <= room);
        QVERIFY(m_rig->verifyCode());
        QTRY_VERIFY(find(window->contentItem(), "done") && find(window->contentItem(), "done")->isVisible());
        QVERIFY(window->height() <= room);
        QTRY_VERIFY(seen(window, find(window->contentItem(), "done")));
        // Moved to a tall screen it takes its natural height.
        window->setScreen(screenNamed("tall"));
        QTRY_COMPARE(window->height(), window->property("naturalHeight").toInt());
    }

    void ridesWindow_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("natural");
        QTest::newRow("400 px") << "short" << false;
        QTest::newRow("1366x768 at 150 %") << "laptop-150" << false;
        QTest::newRow("900 px") << "tall" << true;
    }

    void ridesWindow() {
        QFETCH(QString, screen);
        QFETCH(bool, natural);
        RideListModel model;
        model.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        model.setHistory(someRides());
        RidesWindow rides(&model);
        pointAt(screen);
        rides.show();
        QQuickWindow* window = rides.window();
        QVERIFY(window);
        QCOMPARE(window->screen()->name(), screen);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (natural) {
            QTRY_COMPARE(window->height(), 600);
        } else {
            QTRY_VERIFY(window->height() <= roomOn(window));
            QVERIFY(window->minimumHeight() <= window->height());
        }
        QQuickItem* done = find(window->contentItem(), "done");
        QVERIFY(done);
        QVERIFY(tabTo(window, done));
        QVERIFY(seen(window, done));
        QVERIFY(seen(window, find(window->contentItem(), "tryAgainAll")));
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(!rides.isOpen());
    }

    // Whatever the primary screen is: the window, sending, fits it with "Done" in view.
    void primaryScreen() {
        const auto sending = [](ModelRig& r) { return r.signedIn() && r.sending(2, 10); };
        QQuickWindow* window = openSetup(sending, QGuiApplication::primaryScreen()->name());
        QVERIFY(window);
        QTRY_VERIFY(window->height() <= roomOn(window));
        QTRY_VERIFY(seen(window, find(window->contentItem(), "done")));
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            // The picture once the display has the window's frame.
            QSignalSpy drawn(window, &QQuickWindow::frameSwapped);
            window->update();
            QVERIFY(drawn.wait(5000));
            saveScreen(window->screen(), QStringLiteral("setup-window-1366x768-150"));
        }
    }
};

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The screens of the test, unless it was started on a real display (for a picture).
    QTemporaryDir folder;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        QFile file(folder.filePath(QStringLiteral("screens.json")));
        if (!file.open(QIODevice::WriteOnly) || file.write(offscreenConfiguration()) < 0) {
            return 1;
        }
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file.fileName()));
    }
    QApplication app(argc, argv);
    TestWindowFit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_windowfit.moc"
