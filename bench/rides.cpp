// The Rides window with a long history: a rider's 10,000 rides, each with its summary. Prints
// "name value unit" lines, each the median of several runs:
//   rides_history_10k_ms   the history computed from the ledger and the folder, summaries from the cache
//   rides_window_10k_ms    from show() to the first frame of the window on the offscreen platform
#include "app/ridedetails.h"
#include "app/ridehistory.h"
#include "app/ridelistmodel.h"
#include "core/readyfiles.h"
#include "ui/rideswindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velotta;

namespace {

constexpr int rides = 10000;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Activities"));
    QDir().mkpath(folder);
    const Instant now = Instant::now();
    Ledger ledger;
    RideSummaries cache;
    for (int i = 0; i < rides; ++i) {
        const QString key =
            QStringLiteral("2024-%1-18-03-12.fit|%2").arg(i, 5, 10, QLatin1Char('0')).arg(3'000'000 + i);
        ledger.markSent(key, now - 3600.0 * i);
        RideSummary summary;
        summary.hasSession = true;
        summary.distanceMetres = 20000 + i;
        summary.movingSeconds = 3600 + i;
        summary.averageWatts = 200 + i % 50;
        cache.insert(key, summary);
    }
    const QString cachePath = dir.filePath(QStringLiteral("ride-summaries.json"));
    (void)cache.save(cachePath);
    RideDetails details(cachePath);

    std::vector<double> histories;
    RideHistory history;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer timer;
        timer.start();
        history = RideHistory::compute(ledger, ReadyFiles::list(folder), now);
        details.fill(history, folder, std::chrono::milliseconds(400));
        histories.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (!history.rides().constFirst().summary) {
        std::fprintf(stderr, "the summaries did not come from the cache\n");
        return 1;
    }

    RideListModel model;
    model.setHistory(history);
    std::vector<double> opens;
    for (int run = 0; run < 9; ++run) {
        RidesWindow window(&model);
        QElapsedTimer timer;
        timer.start();
        window.show();
        QSignalSpy swapped(window.window(), &QQuickWindow::frameSwapped);
        if (!swapped.wait(10000)) {
            std::fprintf(stderr, "the window drew no frame\n");
            return 1;
        }
        opens.push_back(double(timer.nsecsElapsed()) / 1e6);
        window.close();
    }
    std::printf("rides_history_10k_ms %.2f ms\n", median(histories));
    std::printf("rides_window_10k_ms %.2f ms\n", median(opens));
    return 0;
}
