#include "headless/stopsignals.h"

#include <QSignalSpy>
#include <QTest>
#include <csignal>

using velotta::StopSignals;

class TestStopSignals : public QObject {
    Q_OBJECT

private slots:
    // The signal reaches the event loop as stopRequested() instead of ending the process, and the
    // next one gets the default action again (checked through the disposition, not by dying).
    void signalBecomesQueuedCall() {
        StopSignals signals_;
        QVERIFY(signals_.isActive());
        QSignalSpy spy(&signals_, &StopSignals::stopRequested);
        QCOMPARE(::raise(SIGTERM), 0);
        QVERIFY(spy.wait(5000));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), SIGTERM);

        struct sigaction now {};
        QCOMPARE(::sigaction(SIGTERM, nullptr, &now), 0);
        QVERIFY(now.sa_handler == SIG_DFL);
        QCOMPARE(::sigaction(SIGINT, nullptr, &now), 0);
        QVERIFY(now.sa_handler == SIG_DFL);
    }
};

QTEST_GUILESS_MAIN(TestStopSignals)
#include "tst_stopsignals.moc"
