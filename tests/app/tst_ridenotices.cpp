// Notices about passes: the policy's table (one per pass, the texts, news only once, none while a
// window is open or when switched off), and the notices as a stand-in notification service on a
// private session bus receives them, with a click that asks for the Rides window.
#include "app/notificationpolicy.h"
#include "app/ridenotices.h"
#include "platform/desktopnotifier.h"
#include "platform/preferences.h"
#include "support/dbus/fakenotificationservice.h"
#include "support/dbus/privatebus.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velotta;
using velotta::test::FakeNotificationService;
using velotta::test::PrivateBus;

namespace {

const Instant now = Instant::fromReferenceSeconds(700'000'000.0);

// A history in which the named rides were given up and the others sent.
RideHistory history(const QStringList& givenUp, const QStringList& sent = {}) {
    Ledger ledger;
    for (const QString& name : givenUp) {
        for (int i = 0; i < Ledger::maxAttempts; ++i) {
            ledger.markFailed(name + "|3000", "Server error", now - 100);
        }
    }
    for (const QString& name : sent) {
        ledger.markSent(name + "|3000", now - 100);
    }
    return RideHistory::compute(ledger, QList<FitFile>{}, now);
}

// Rides sent a minute apart, in order, each with the average power given (none: no summary).
RideHistory sentWithSummaries(const QList<std::pair<QString, std::optional<int>>>& rides) {
    Ledger ledger;
    QHash<QString, std::optional<int>> watts;
    for (qsizetype i = 0; i < rides.size(); ++i) {
        ledger.markSent(rides[i].first + "|3000", now - 600 + 60 * double(i));
        watts.insert(rides[i].first, rides[i].second);
    }
    RideHistory history = RideHistory::compute(ledger, QList<FitFile>{}, now);
    history.attachSummaries([&](const RideHistory::Ride& ride) -> std::optional<RideSummary> {
        if (!watts.value(ride.name)) {
            return std::nullopt;
        }
        RideSummary summary;
        summary.hasSession = true;
        summary.distanceMetres = 42137;
        summary.movingSeconds = 4321;
        summary.averageWatts = watts.value(ride.name);
        return summary;
    });
    return history;
}

PassResult sent(int n) {
    PassResult result;
    result.sent = n;
    return result;
}

using Notice = NotificationPolicy::Notice;

} // namespace

Q_DECLARE_METATYPE(std::optional<NotificationPolicy::Notice>)

class RideNoticesTest : public QObject {
    Q_OBJECT

    PrivateBus m_bus;
    std::unique_ptr<FakeNotificationService> m_service;

    // Shows a marker notice and waits until the notifier hears it was shown. The service answers
    // in order, so every notice asked for before the marker has arrived by then, and the count
    // tells whether any other was shown.
    int noticesAfterMarker(DesktopNotifier& notifier) {
        const qsizetype before = m_service->notices().size();
        QSignalSpy shown(&notifier, &DesktopNotifier::shown);
        notifier.notify("marker", {});
        const auto markerShown = [&] {
            return !shown.isEmpty() && m_service->notices().last().summary == "marker" &&
                   shown.last().at(0).toUInt() == m_service->notices().last().id;
        };
        while (!markerShown()) {
            if (!shown.wait(5000)) {
                return -1;
            }
        }
        return int(m_service->notices().size() - before) - 1;
    }

private slots:
    void initTestCase();
    void policy_data();
    void policy();
    void onePerPassWithTheTexts();
    void noneWhileWindowOpenOrSwitchedOff();
    void clickAsksForTheRidesWindow();
    void noServiceIsSilent();
    void settingIsRemembered();
};

void RideNoticesTest::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia)); // kilometres, whatever runs the test
    if (m_bus.address().isEmpty()) {
        QFAIL("dbus-daemon could not be started (install dbus)");
    }
    m_service = std::make_unique<FakeNotificationService>(
        QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("fake-notifications")));
    QVERIFY(m_service->serve());
}

void RideNoticesTest::policy_data() {
    QTest::addColumn<RideHistory>("before");
    QTest::addColumn<PassResult>("result");
    QTest::addColumn<RideHistory>("after");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("windowOpen");
    QTest::addColumn<std::optional<Notice>>("expected");

    const QString body = NotificationPolicy::attentionBody();
    QTest::newRow("three sent") << history({}) << sent(3) << history({}, {"a", "b", "c"}) << true << false
                                << std::optional(Notice{"3 Zwift rides sent to Velotta", {}});
    QTest::newRow("one sent") << history({}) << sent(1) << history({}, {"a"}) << true << false
                              << std::optional(Notice{"1 Zwift ride sent to Velotta", {}});
    QTest::newRow("one sent, with what it was")
        << history({}) << sent(1) << sentWithSummaries({{"a", 150}, {"b", 212}}) << true << false
        << std::optional(Notice{"1 Zwift ride sent to Velotta", "Sent: 42.1 km · 1:12 · 212 W"});
    QTest::newRow("the newest of those sent, those with a summary")
        << history({}) << sent(3)
        << sentWithSummaries({{"old", 100}, {"a", 150}, {"b", std::nullopt}, {"c", 212}}) << true << false
        << std::optional(Notice{"3 Zwift rides sent to Velotta",
                                "Sent: 42.1 km · 1:12 · 212 W\nSent: 42.1 km · 1:12 · 150 W"});
    QTest::newRow("nothing happened")
        << history({"x"}) << PassResult() << history({"x"}) << true << false << std::optional<Notice>();
    QTest::newRow("one newly given up")
        << history({"x"}) << PassResult() << history({"x", "y"}) << true << false
        << std::optional(Notice{"1 Zwift ride needs your attention", body});
    QTest::newRow("two newly given up") << history({}) << PassResult() << history({"x", "y"}) << true << false
                                        << std::optional(Notice{"2 Zwift rides need your attention", body});
    QTest::newRow("sent and given up in one pass: still one notice")
        << history({}) << sent(2) << history({"x"}, {"a", "b"}) << true << false
        << std::optional(
               Notice{"2 Zwift rides sent to Velotta", "1 Zwift ride needs your attention. " + body});
    QTest::newRow("window open") << history({}) << sent(2) << history({"x"}, {"a", "b"}) << true << true
                                 << std::optional<Notice>();
    QTest::newRow("switched off") << history({}) << sent(2) << history({"x"}, {"a", "b"}) << false << false
                                  << std::optional<Notice>();
}

void RideNoticesTest::policy() {
    QFETCH(RideHistory, before);
    QFETCH(PassResult, result);
    QFETCH(RideHistory, after);
    QFETCH(bool, enabled);
    QFETCH(bool, windowOpen);
    QFETCH(std::optional<Notice>, expected);

    NotificationPolicy policy;
    QVERIFY(policy.enabled()); // on unless the rider switches it off
    policy.setEnabled(enabled);
    policy.setWindowOpen(windowOpen);
    policy.noteHistory(before);
    QCOMPARE(policy.afterPass(result, after), expected);

    // Whatever was shown or held back, the same rides are not news after the next pass.
    policy.setEnabled(true);
    policy.setWindowOpen(false);
    QCOMPARE(policy.afterPass(PassResult(), after), std::optional<Notice>());
}

void RideNoticesTest::onePerPassWithTheTexts() {
    DesktopNotifier notifier(m_bus.address());
    RideNotices notices(&notifier);
    notices.noteHistory(history({"old"}));
    QSignalSpy shown(&notifier, &DesktopNotifier::shown);

    const qsizetype start = m_service->notices().size();
    notices.passFinished(sent(3), history({"old", "new"}, {"a", "b", "c"}));
    QVERIFY(shown.wait(5000));
    QCOMPARE(m_service->notices().size(), start + 1);
    const auto& notice = m_service->notices().last();
    QCOMPARE(notice.appName, QStringLiteral("Velotta Sync"));
    // The desktop shows the app's icon and files the notice under the app's entry.
    QCOMPARE(notice.icon, QStringLiteral("velotta-sync"));
    QCOMPARE(notice.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("velotta-sync"));
    QCOMPARE(notice.summary, QStringLiteral("3 Zwift rides sent to Velotta"));
    QCOMPARE(notice.body,
             QStringLiteral(
                 "1 Zwift ride needs your attention. The Rides window shows why, and lets you try again."));
    QVERIFY(notice.actions.contains("default")); // a click on the notice comes back to us

    // The same rides after the next pass are not news; the marker is the only notice that follows.
    notices.passFinished(PassResult(), history({"old", "new"}, {"a", "b", "c"}));
    QCOMPARE(noticesAfterMarker(notifier), 0);

    // A notice replaces our previous one while that is still on screen, never stacks up per ride.
    notices.passFinished(sent(1), history({"old", "new"}));
    QVERIFY(shown.wait(5000));
    QCOMPARE(m_service->notices().last().summary, QStringLiteral("1 Zwift ride sent to Velotta"));
    QCOMPARE(m_service->notices().last().replacesId, shown.at(shown.size() - 2).at(0).toUInt());
}

void RideNoticesTest::noneWhileWindowOpenOrSwitchedOff() {
    DesktopNotifier notifier(m_bus.address());
    RideNotices notices(&notifier);
    notices.noteHistory(history({}));

    notices.setWindowOpen(true);
    notices.passFinished(sent(2), history({"x"}, {"a", "b"}));
    QCOMPARE(noticesAfterMarker(notifier), 0);

    notices.setWindowOpen(false);
    notices.setEnabled(false);
    notices.passFinished(sent(2), history({"x", "y"}, {"a", "b", "c", "d"}));
    QCOMPARE(noticesAfterMarker(notifier), 0);

    notices.setEnabled(true);
    notices.passFinished(sent(1), history({"x", "y"}, {"a", "b", "c", "d", "e"}));
    QCOMPARE(noticesAfterMarker(notifier), 1);
}

void RideNoticesTest::clickAsksForTheRidesWindow() {
    DesktopNotifier notifier(m_bus.address());
    RideNotices notices(&notifier);
    QSignalSpy shown(&notifier, &DesktopNotifier::shown);
    QSignalSpy open(&notices, &RideNotices::openRidesRequested);
    notices.passFinished(sent(1), history({}, {"a"}));
    QVERIFY(shown.wait(5000));
    const uint id = shown.last().at(0).toUInt();

    // Another application's notice, and another action of ours, open nothing; the signals of one
    // sender arrive in order, so once the click on ours is in, the others were seen first.
    m_service->click(id + 1000);
    m_service->click(id, "snooze");
    m_service->click(id);
    QVERIFY(open.wait(5000));
    QCOMPARE(open.count(), 1);

    // A closed notice is not replaced by the next one: it is gone from the screen.
    m_service->close(id);
    notices.passFinished(sent(2), history({}, {"a", "b", "c"}));
    QVERIFY(shown.wait(5000));
    QCOMPARE(m_service->notices().last().replacesId, 0u);
}

void RideNoticesTest::noServiceIsSilent() {
    QStringList messages;
    static QStringList* sink = nullptr;
    sink = &messages;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg) {
            *sink << text;
        }
    });
    auto restore = qScopeGuard([] { qInstallMessageHandler(nullptr); });

    // A desktop without a notification service.
    PrivateBus empty;
    QVERIFY(!empty.address().isEmpty());
    DesktopNotifier notifier(empty.address());
    QSignalSpy dropped(&notifier, &DesktopNotifier::dropped);
    notifier.notify("3 Zwift rides sent to Velotta", {});
    QVERIFY(dropped.wait(5000));

    // No session bus at all.
    DesktopNotifier nowhere(QStringLiteral("unix:path=/nonexistent/velotta-no-bus"));
    QSignalSpy droppedToo(&nowhere, &DesktopNotifier::dropped);
    nowhere.notify("3 Zwift rides sent to Velotta", {});
    QCOMPARE(droppedToo.count(), 1);

    QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
}

void RideNoticesTest::settingIsRemembered() {
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.conf");
    QVERIFY(Preferences(file).notificationsEnabled()); // on until the rider says otherwise
    Preferences(file).setNotificationsEnabled(false);
    QVERIFY(!Preferences(file).notificationsEnabled());
    Preferences(file).setNotificationsEnabled(true);
    QVERIFY(Preferences(file).notificationsEnabled());
}

QTEST_GUILESS_MAIN(RideNoticesTest)
#include "tst_ridenotices.moc"
