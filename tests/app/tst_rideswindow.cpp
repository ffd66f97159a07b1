// The Rides window offscreen: built when shown and dropped when closed, one row per ride in the
// history's order, "Try again" only on failed and given-up rides, and the button asking for them.
// With VELOTTA_SCREENSHOT_DIR set it also saves pictures of the window, light and dark.
#include "../support/quickitems.h"
#include "app/ridelistmodel.h"
#include "ui/menucontent.h"
#include "ui/rideswindow.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace velotta;

namespace {

const Instant now = Instant::fromDateTime(QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC));

QString key(const QString& name, qint64 size) {
    return name + QLatin1Char('|') + QString::number(size);
}

// One ride in every state, as a rider a few weeks in might have them.
RideHistory everyState() {
    const auto at = [](int day, int hour, int minute) {
        return Instant::fromDateTime(QDateTime(QDate(2024, 5, day), QTime(hour, minute), Qt::UTC));
    };
    QList<FitFile> files{
        {"2024-05-31-18-02-44.fit", 2'412'331, at(31, 19, 10)},
        {"2024-05-30-07-15-03.fit", 1'804'112, at(30, 8, 1)},
        {"2024-05-28-18-30-00.fit", 3'120'559, at(28, 19, 45)},
        {"2024-05-27-06-55-12.fit", 17'301'004, at(27, 8, 0)},
        {"2024-05-26-17-40-09.fit", 2'990'871, at(26, 18, 52)},
        {"2024-06-01-11-20-31.fit", 1'250'310, now - 120},
    };
    Ledger ledger;
    ledger.markSent(key(files[0].name, files[0].size), at(31, 19, 12));
    for (int i = 0; i < Ledger::maxAttempts; ++i) {
        ledger.markFailed(key(files[1].name, files[1].size), "The ride file is damaged", at(30, 8, 2 + i));
    }
    for (int i = 0; i < 3; ++i) {
        ledger.markFailed(key(files[2].name, files[2].size), "No connection", now - 300);
    }
    ledger.markSkipped(key(files[3].name, files[3].size), "Too big for a ride", at(27, 8, 5));
    ledger.markSent(key(files[4].name, files[4].size), at(26, 18, 55));
    ledger.markSent(key("2024-05-20-18-00-00.fit", 2'700'000), at(20, 19, 30)); // since deleted
    RideHistory history = RideHistory::compute(ledger, files, now);
    // The sent rides' files were read: what each was.
    history.attachSummaries([](const RideHistory::Ride& ride) -> std::optional<RideSummary> {
        if (ride.state != RideHistory::State::sent || ride.fileGone) {
            return std::nullopt;
        }
        RideSummary summary;
        summary.hasSession = true;
        summary.distanceMetres = ride.name.startsWith("2024-05-31") ? 42137 : 25310;
        summary.movingSeconds = ride.name.startsWith("2024-05-31") ? 4321 : 2710;
        summary.averageWatts = ride.name.startsWith("2024-05-31") ? 212 : 187;
        return summary;
    });
    return history;
}

QQuickItem* find(QQuickItem* root, const QString& name) {
    return velotta::test::findItem(root, name);
}

QQuickItem* find(QQuickWindow* window, const QString& name) {
    return find(window->contentItem(), name);
}

void click(QQuickWindow* window, QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

void screenshot(QQuickWindow* window, const QString& name) {
    const QString dir = qEnvironmentVariable("VELOTTA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QVERIFY(window->grabWindow().save(dir + QLatin1Char('/') + name));
    }
}

} // namespace

class RidesWindowTest : public QObject {
    Q_OBJECT

    RideListModel m_model;

private slots:
    void initTestCase() {
        m_model.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        m_model.setHistory(everyState());
    }

    // First, before any scene has taken the light palette.
    void darkDesktop() {
        // A dark desktop: the window follows its palette.
        QPalette dark;
        dark.setColor(QPalette::Window, QColor("#242424"));
        dark.setColor(QPalette::WindowText, QColor("#f2f2f2"));
        dark.setColor(QPalette::Button, QColor("#383838"));
        dark.setColor(QPalette::ButtonText, QColor("#f2f2f2"));
        dark.setColor(QPalette::Base, QColor("#1c1c1c"));
        dark.setColor(QPalette::Text, QColor("#f2f2f2"));
        QGuiApplication::setPalette(dark);
        RidesWindow darkRides(&m_model);
        darkRides.show();
        QVERIFY(QTest::qWaitForWindowExposed(darkRides.window()));
        QTRY_VERIFY(find(darkRides.window(), "ride-2024-05-30-07-15-03.fit"));
        screenshot(darkRides.window(), "rides-window-dark.png");
        darkRides.close();
        QGuiApplication::setPalette(QPalette());
    }

    void rowsAndTryAgain() {
        RidesWindow rides(&m_model);
        QSignalSpy opened(&rides, &RidesWindow::opened);
        QSignalSpy closed(&rides, &RidesWindow::closed);
        QVERIFY(!rides.isOpen()); // no scene until it is shown
        rides.show();
        QVERIFY(rides.isOpen());
        QCOMPARE(opened.count(), 1);
        rides.show(); // again: the same window, brought forward
        QCOMPARE(opened.count(), 1);
        QQuickWindow* window = rides.window();
        QCOMPARE(window->title(), QStringLiteral("Your rides"));
        QVERIFY(QTest::qWaitForWindowExposed(window));

        auto* list = find(window, "rideList");
        QVERIFY(list);
        QCOMPARE(list->property("count").toInt(), 7);
        QCOMPARE(find(window, "summary")->property("text").toString(),
                 QStringLiteral("2 rides need attention. Each one says why it wasn't sent."));

        // The given-up ride is on top, with its reason and a button; a sent ride has none.
        QTRY_VERIFY(find(window, "ride-2024-05-30-07-15-03.fit"));
        auto* givenUp = find(window, "ride-2024-05-30-07-15-03.fit");
        QCOMPARE(givenUp->y(), 0.0);
        auto* detail = find(givenUp, "detail");
        QCOMPARE(detail->property("text").toString(),
                 QStringLiteral("Gave up after 8 attempts: The ride file is damaged."));
        auto* button = find(givenUp, "tryAgain");
        QVERIFY(button && button->isVisible());
        auto* sent = find(window, "ride-2024-05-31-18-02-44.fit");
        QVERIFY(sent && !find(sent, "tryAgain")->isVisible());
        // A ride whose file was read says what it was, in the rider's units; the others their size.
        QCOMPARE(find(sent, "what")->property("text").toString(),
                 QStringLiteral("2024-05-31-18-02-44.fit  ·  26.2 mi · 1:12 · 212 W"));
        QCOMPARE(find(givenUp, "what")->property("text").toString(),
                 QStringLiteral("2024-05-30-07-15-03.fit  ·  1.7 MB"));
        QVERIFY(find(window, "tryAgainAll")->isVisible());
        QVERIFY(!find(window, "empty")->isVisible());
        screenshot(window, "rides-window.png");

        QSignalSpy retry(&m_model, &RideListModel::retryRequested);
        click(window, button);
        QCOMPARE(retry.count(), 1);
        QCOMPARE(retry[0][0].toStringList(), QStringList{"2024-05-30-07-15-03.fit|1804112"});

        rides.close();
        QVERIFY(closed.wait(5000)); // the scene goes with the window
        QVERIFY(!rides.isOpen());
    }

    // "Your rides…" after the menu's own commands, with the attention line only while rides need it.
    void menuElements() {
        MenuContent::State state;
        state.statusLine = "12 Zwift rides in Velotta";
        state.isSetUp = true;
        const auto texts = [](const MenuContent::State& s) {
            QStringList list;
            for (const auto& element : MenuContent::elements(s, "Version 1.0 (1)")) {
                list << (element.kind == MenuContent::Element::Kind::separator ? QStringLiteral("-")
                                                                               : element.text);
            }
            return list;
        };
        const QStringList plain{"12 Zwift rides in Velotta",
                                "-",
                                "Send new rides now",
                                "Change Zwift folder\u2026",
                                "Settings\u2026",
                                "-",
                                "Version 1.0 (1)",
                                "About Velotta Sync\u2026",
                                "Quit Velotta Sync"};
        QCOMPARE(texts(state), plain); // without a ride list the menu is exactly the usual one

        state.ridesAvailable = true;
        QStringList withRides = plain;
        withRides.insert(5, "Your rides\u2026");
        QCOMPARE(texts(state), withRides);

        state.attentionCount = 2;
        withRides.insert(5, "2 rides need attention");
        QCOMPARE(texts(state), withRides);
        const auto elements = MenuContent::elements(state, "Version 1.0 (1)");
        QCOMPARE(elements[5].kind, MenuContent::Element::Kind::text);
        QCOMPARE(elements[6].action, MenuContent::Element::Action::openRides);
    }

    void empty() {
        RideListModel empty;
        RidesWindow rides(&empty);
        rides.show();
        QQuickWindow* window = rides.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(find(window, "rideList")->property("count").toInt(), 0);
        QVERIFY(find(window, "empty")->isVisible());
        QVERIFY(!find(window, "tryAgainAll")->isVisible());
        screenshot(window, "rides-window-empty.png");
        rides.close();
    }
};

QTEST_MAIN(RidesWindowTest)
#include "tst_rideswindow.moc"
