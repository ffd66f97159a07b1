// Under the pseudo-language, which makes every text 40 % longer, no text of the setup window (in each
// of its states), the Rides window or the tray menu is cut: measured from the items themselves, a
// Text that elides or spills out of its box or out of the window counts as cut.
//
// With VELOTTA_SCREENSHOT_DIR set, it also saves a picture of the setup window in each state, and
// with VELOTTA_SCREENSHOT_LANGUAGE (e.g. "de") it does so in that language instead of the
// pseudo-language: the pictures in docs/screenshots are made that way (see README, "Translating").

#include "../support/quickitems.h"
#include "app/ridelistmodel.h"
#include "app/statustext.h"
#include "core/signinerror.h"
#include "i18n/translations.h"
#include "support/app/modelrig.h"
#include "ui/menucontent.h"
#include "ui/rideswindow.h"
#include "ui/setupwindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <functional>
#include <memory>

using namespace velotta;
using velotta::test::ModelRig;
using Setter = std::function<bool(ModelRig&)>;

// Each test brings a window or menu into a state, waits until it is on screen, gathers every text
// that does not fit into a list, and fails with the whole list instead of stopping at the first.
// The language is installed once, before the first test, and language() supplies both that choice
// and the ending of the picture names. The setup window's states are functions kept as test data,
// which is why Setter is registered as a metatype: each one drives a fresh ModelRig to its state
// before the window is built on it. Pictures are saved before the verdict, so a state with cut
// text gets one too.
Q_DECLARE_METATYPE(Setter)

namespace {

// A variable that is set but empty counts as unset, and both give the pseudo-language.
QString language() {
    const QString asked = qEnvironmentVariable("VELOTTA_SCREENSHOT_LANGUAGE");
    return asked.isEmpty() ? QString::fromLatin1(Translations::pseudoLanguage) : asked;
}

// Every visible text at or below item that is cut: elided, wider than its box without wrapping, or
// reaching past the window's right edge.
void collectCut(QQuickItem* item, const QQuickWindow* window, QStringList& cut) {
    // Returning here also leaves out everything below the item. That matters for opacity, because
    // opacity() is the item's own value: a child of a fully transparent parent still reports 1.
    if (!item || !item->isVisible() || item->opacity() <= 0) {
        return;
    }
    // The class behind QML's Text is private to Qt Quick, so it is recognised by its class name
    // and read through its properties.
    if (item->inherits("QQuickText")) {
        const QString text = item->property("text").toString();
        if (!text.isEmpty()) {
            const bool truncated = item->property("truncated").toBool();
            const bool wraps = item->property("wrapMode").toInt() != 0; // Text.NoWrap
            // A text that does not wrap is painted at its full implicitWidth even when its box is
            // narrower, so the wider of the two is where it really ends. For a wrapping text,
            // implicitWidth is the length on a single line and says nothing about what is shown,
            // so the box counts.
            const qreal shown = wraps ? item->width() : std::max(item->width(), item->implicitWidth());
            const qreal right = item->mapToScene(QPointF(shown, 0)).x();
            QString why;
            if (truncated) {
                why = QStringLiteral("elided");
            } else if (!wraps && item->implicitWidth() > item->width() + 1) {
                // Text widths are fractional, hence one pixel of slack: 120.6 px in a 120 px box
                // passes, 121.5 px is reported. Only the first reason that applies is given, so an
                // elided text is not reported a second time for its width.
                why =
                    QStringLiteral("%1 px wide in a %2 px box").arg(item->implicitWidth()).arg(item->width());
            } else if (right > window->width() + 1) {
                // The right edge is in scene coordinates, so an item deep in the tree is measured
                // against the window and not against its parent. This catches a text that fits its
                // box while the box itself reaches past the window.
                why = QStringLiteral("ends at %1 px in a %2 px window").arg(right).arg(window->width());
            }
            if (!why.isEmpty()) {
                cut << QStringLiteral("%1 (%2): %3").arg(item->objectName(), text, why);
            }
        }
    }
    // childItems() follows the visual tree, which is what is painted; the QObject children can
    // differ from it.
    for (QQuickItem* child : item->childItems()) {
        collectCut(child, window, cut);
    }
}

QStringList cutTexts(QQuickWindow* window) {
    QStringList cut;
    collectCut(window->contentItem(), window, cut);
    return cut;
}

// Does nothing unless a folder is set. A failed save marks the running test as failed, but QVERIFY
// returns only from this helper, so the caller goes on to its own checks. A file is named like
// setup-pairing-de.png.
void screenshot(QQuickWindow* window, const QString& name) {
    const QString dir = qEnvironmentVariable("VELOTTA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QVERIFY(window->grabWindow().save(QStringLiteral("%1/%2-%3.png").arg(dir, name, language())));
    }
}

// The ledger's key for a file: name and size joined by "|", as in
// "2024-05-31-18-02-44.fit|2412331".
QString key(const QString& name, qint64 size) {
    return name + QLatin1Char('|') + QString::number(size);
}

} // namespace

class TestTextFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Only LANGUAGE gets an answer and every other variable reads as empty, so the locale of
        // the machine running the test has no say.
        const QString chosen = Translations::install(*QCoreApplication::instance(), [](const char* name) {
            return QByteArray(name) == "LANGUAGE" ? language() : QString();
        });
        // A language that is not built in, such as "sv", makes install fall back to another, and
        // the comparison fails. A failure in initTestCase keeps the tests from running, so no
        // picture is saved under the wrong language's name.
        QCOMPARE(chosen, language());
    }

    void setupWindow_data() {
        QTest::addColumn<Setter>("state");
        // Items that show once the state is reached (a pairing error arrives after the window asks).
        QTest::addColumn<QStringList>("shown");
        const QString link = QStringLiteral("https://velotta.app/pair?code=ABCD-1234");
        // The link is captured by value because the function runs later, when setupWindow_data has
        // returned and its locals are gone.
        QTest::newRow("pairing") << Setter([link](ModelRig& r) {
            r.offerPairing(link);
            r.make();
            return true;
        }) << QStringList{QStringLiteral("qrCode")};
        QTest::newRow("pairing failed") << Setter([link](ModelRig& r) {
            r.offerPairingThenFail(link);
            r.make();
            return true;
        }) << QStringList{QStringLiteral("qrCode"), QStringLiteral("pairError")};
        QTest::newRow("email") << Setter([](ModelRig& r) { return r.emailForm(); }) << QStringList{};
        QTest::newRow("code") << Setter([](ModelRig& r) {
            return r.codeStep(QStringLiteral("123 456"), true);
        }) << QStringList{QStringLiteral("signInError")};
        QTest::newRow("password") << Setter([](ModelRig& r) { return r.passwordStep(); }) << QStringList{};
        // The steps run in order, and the first that fails ends the chain. Its false then fails
        // the test before a window is made.
        QTest::newRow("sending") << Setter([](ModelRig& r) { return r.signedIn() && r.sending(3, 12); })
                                 << QStringList{};
        QTest::newRow("signed in, offline")
            << Setter([](ModelRig& r) { return r.signedIn() && r.offline(); }) << QStringList{};
    }
    void setupWindow() {
        QFETCH(Setter, state);
        QFETCH(QStringList, shown);
        ModelRig rig;
        QVERIFY(state(rig));
        SetupWindow window(rig.model.get(), false);
        window.setRides(rig.book->list());
        window.show();
        if (!window.isOpen()) {
            window.show(); // a set-up rider's first showing closes at once
        }
        QVERIFY(QTest::qWaitForWindowExposed(window.window()));
        // These items may appear only some time after the window does, so each is looked up again
        // until it is there and visible. The first half of the condition keeps isVisible() from
        // being called on null.
        for (const QString& name : shown) {
            QTRY_VERIFY2(velotta::test::findItem(window.window()->contentItem(), name) &&
                             velotta::test::findItem(window.window()->contentItem(), name)->isVisible(),
                         qPrintable(name));
        }
        const QStringList cut = cutTexts(window.window());
        // The row's name becomes part of a file name: "signed in, offline" turns into
        // "setup-signed-in-offline".
        screenshot(window.window(),
                   QStringLiteral("setup-%1")
                       .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u',')));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        window.close();
        rig.release();
    }

    void ridesWindow() {
        const Instant now = Instant::fromUnixSeconds(1717243200); // 1 June 2024, noon UTC
        // The files cover the different outcomes a row can show: sent, given up, failed once,
        // skipped, and a fresh one, two minutes old, that the ledger does not know. Each brings
        // its own texts into the window.
        const QList<FitFile> files{
            {QStringLiteral("2024-05-31-18-02-44.fit"), 2'412'331, now - 60000},
            {QStringLiteral("2024-05-30-07-15-03.fit"), 1'804'112, now - 120000},
            {QStringLiteral("2024-05-28-18-30-00.fit"), 3'120'559, now - 300000},
            {QStringLiteral("2024-05-27-06-55-12.fit"), 17'301'004, now - 400000},
            {QStringLiteral("2024-06-01-11-20-31.fit"), 1'250'310, now - 120},
        };
        Ledger ledger;
        ledger.markSent(key(files[0].name, files[0].size), now - 59000);
        // Only the full number of failures makes this ride one that was given up; the third file,
        // with a single failure, is still to be tried again.
        for (int i = 0; i < Ledger::maxAttempts; ++i) {
            ledger.markFailed(key(files[1].name, files[1].size), QStringLiteral("No connection"),
                              now - 100000);
        }
        ledger.markFailed(key(files[2].name, files[2].size), QStringLiteral("Unexpected reply"), now - 300);
        ledger.markSkipped(key(files[3].name, files[3].size), QStringLiteral("Too big for a ride"),
                           now - 399000);
        // A ride the ledger knows as sent but whose file is not in the list, so the history also
        // has an entry without a file.
        ledger.markSent(key(QStringLiteral("2024-05-20-18-00-00.fit"), 2'700'000), now - 900000);
        RideListModel rides;
        rides.setHistory(RideHistory::compute(ledger, files, now));

        RidesWindow window(&rides);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(window.window()));
        // The list makes its rows after the window shows. Measured earlier, it would have no texts
        // in it and the test would pass without having looked at them.
        QTRY_VERIFY(velotta::test::findItem(window.window()->contentItem(), "ride-2024-05-30-07-15-03.fit"));
        const QStringList cut = cutTexts(window.window());
        screenshot(window.window(), QStringLiteral("rides"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        window.close();
    }

    // The menu grows with its texts; what matters is that each fits the menu and the menu the screen.
    void trayMenu_data() {
        QTest::addColumn<bool>("setUp");
        QTest::addColumn<int>("attention");
        QTest::newRow("not set up") << false << 0;
        QTest::newRow("set up, rides need attention") << true << 3;
    }
    void trayMenu() {
        QFETCH(bool, setUp);
        QFETCH(int, attention);
        MenuContent::State state;
        StatusText::Inputs inputs;
        inputs.signedIn = setUp;
        inputs.hasFolder = setUp;
        inputs.sentTotal = 42;
        state.statusLine = StatusText::statusLine(inputs);
        state.lastCheckLine = StatusText::lastCheckLine(Instant::fromUnixSeconds(1717243200));
        state.isSetUp = setUp;
        state.ridesAvailable = setUp;
        state.attentionCount = attention;
        QMenu menu;
        // The menu is rebuilt here from the same elements the program describes its menu with, so
        // the texts and their order come from MenuContent.
        for (const auto& element : MenuContent::elements(state, MenuContent::versionLine())) {
            if (element.kind == MenuContent::Element::Kind::separator) {
                menu.addSeparator();
            } else {
                QAction* action = menu.addAction(element.text);
                action->setShortcut(element.shortcut);
                // A platform may hide shortcuts in context menus. Forcing them on measures the
                // wider layout, where text and shortcut share the item.
                action->setShortcutVisibleInContextMenu(true);
            }
        }
        menu.popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QStringList cut;
        const QFontMetrics metrics(menu.font());
        for (QAction* action : menu.actions()) {
            if (action->isSeparator()) {
                continue;
            }
            const int needed = metrics.horizontalAdvance(action->text());
            if (menu.actionGeometry(action).width() < needed) {
                cut << QStringLiteral("%1: %2 px in a %3 px item")
                           .arg(action->text())
                           .arg(needed)
                           .arg(menu.actionGeometry(action).width());
            }
        }
        // The available geometry leaves out panels and docks, so the menu has to fit the space
        // that is really free.
        QVERIFY2(menu.width() <= menu.screen()->availableGeometry().width(),
                 "the menu is wider than the screen");
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        menu.close();
    }
};

// QMenu is a widget and needs a QApplication, which this macro creates; the guiless one would not
// do.
QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
