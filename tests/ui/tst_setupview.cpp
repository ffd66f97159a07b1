/*
 * Checks the setup window's decisions that need no window: the time-left sentence, whether the
 * first showing closes at once, and demonstration mode. All three are static functions of
 * SetupView, so the tests run without a GUI application.
 */
#include "ui/setupview.h"

#include <QTest>

using velotta::SetupView;

class TestSetupView : public QObject {
    Q_OBJECT

private slots:
    void timeLeft_data() {
        QTest::addColumn<int>("rides");
        QTest::addColumn<QString>("sentence");
        // The rows fix 15 seconds a ride, rounded up to whole minutes and never less than one: 4
        // rides are 60 s and one minute, 5 are 75 s and already two.
        QTest::newRow("none") << 0 << QStringLiteral("About a minute left.");
        QTest::newRow("one") << 1 << QStringLiteral("About a minute left.");
        QTest::newRow("three: 45 s") << 3 << QStringLiteral("About a minute left.");
        QTest::newRow("four: exactly a minute") << 4 << QStringLiteral("About a minute left.");
        QTest::newRow("five: just over") << 5 << QStringLiteral("About 2 minutes left.");
        QTest::newRow("eight: exactly 2 minutes") << 8 << QStringLiteral("About 2 minutes left.");
        QTest::newRow("nine: 2.25 minutes") << 9 << QStringLiteral("About 3 minutes left.");
        QTest::newRow("a thousand") << 1000 << QStringLiteral("About 250 minutes left.");
        // 1000001 / 4 is 250000.25, rounded up to 250001 and written without a thousands
        // separator.
        QTest::newRow("a million, no grouping") << 1'000'001 << QStringLiteral("About 250001 minutes left.");
    }

    void timeLeft() {
        QFETCH(int, rides);
        QFETCH(QString, sentence);
        QCOMPARE(SetupView::timeLeft(rides), sentence);
    }

    void firstShowing_data() {
        QTest::addColumn<bool>("firstAppear");
        QTest::addColumn<bool>("isSetUp");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("closes");
        // The only row that closes; each row below changes just one of its three conditions.
        QTest::newRow("first, set up") << true << true << false << true;
        QTest::newRow("first, set up, demonstration") << true << true << true << false;
        QTest::newRow("first, not set up") << true << false << false << false;
        QTest::newRow("later, set up") << false << true << false << false;
    }

    void firstShowing() {
        QFETCH(bool, firstAppear);
        QFETCH(bool, isSetUp);
        QFETCH(bool, demo);
        QFETCH(bool, closes);
        QCOMPARE(SetupView::closesAtFirstShowing(firstAppear, isSetUp, demo), closes);
    }

    // Set to the empty text still counts as set.
    void demoModeByPresence() {
        // Cleared first because the variable may be inherited from the shell, and again at the end
        // so later tests do not see it.
        qunsetenv("VELOTTA_DEMO");
        QVERIFY(!SetupView::demoMode());
        qputenv("VELOTTA_DEMO", "");
        QVERIFY(SetupView::demoMode());
        qunsetenv("VELOTTA_DEMO");
    }
};

QTEST_GUILESS_MAIN(TestSetupView)
#include "tst_setupview.moc"
