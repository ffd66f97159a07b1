// Prints one line per figure: "name value unit". Each figure is the median of several runs.
#include "core/ledger.h"
#include "core/readyfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <vector>

using namespace velotta;

namespace {

constexpr int files = 10000;
const Instant now = Instant::now();

QString rideName(int i) {
    return QStringLiteral("2024-%1-18-03-12.fit").arg(i, 5, 10, QLatin1Char('0'));
}

double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char* name, double value, const char* unit) {
    std::printf("%s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

Ledger allSent() {
    Ledger ledger;
    for (int i = 0; i < files; ++i) {
        ledger.markSent(rideName(i) + QStringLiteral("|%1").arg(4096 + i), now - i);
    }
    return ledger;
}

void listAndSelect() {
    QTemporaryDir dir;
    const QByteArray bytes(64, 'x');
    for (int i = 0; i < files; ++i) {
        QFile file(dir.filePath(rideName(i)));
        (void)file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.resize(4096 + i); // sparse: the size is what counts
    }
    const Ledger ledger = allSent();
    qsizetype selected = -1;
    const auto listAndSelect = [&] {
        const auto listed = ReadyFiles::list(dir.path());
        selected = ReadyFiles::toSend(*listed, now + 3600, ledger).size();
    };
    // The floor: the same folder read and stat'ed with nothing else done, to tell our cost from the
    // disk's. The two alternate, so both see the same state of the machine.
    const QByteArray path = QFile::encodeName(dir.path());
    const auto readAndStat = [&] {
        DIR* d = ::opendir(path.constData());
        struct stat info {};
        while (const dirent* entry = ::readdir(d)) {
            ::fstatat(::dirfd(d), entry->d_name, &info, AT_SYMLINK_NOFOLLOW);
        }
        ::closedir(d);
    };
    std::vector<double> floors;
    std::vector<double> lists;
    std::vector<double> ratios;
    for (int run = 0; run < 21; ++run) {
        floors.push_back(medianMs(1, readAndStat));
        lists.push_back(medianMs(1, listAndSelect));
        ratios.push_back(lists.back() / floors.back());
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(floors.begin(), floors.end());
    std::sort(lists.begin(), lists.end());
    if (selected != 0) {
        std::fprintf(stderr, "expected nothing due, got %lld\n", static_cast<long long>(selected));
    }
    report("list_floor_10k_ms", floors[floors.size() / 2], "ms");
    report("list_select_10k_ms", lists[lists.size() / 2], "ms");
    // Each listing over the floor measured just before it: the median pair, and the lowest and highest.
    std::printf("list_select_10k_vs_floor %.3f ratio (%.3f - %.3f, %zu pairs)\n", ratios[ratios.size() / 2],
                ratios.front(), ratios.back(), ratios.size());
    std::fflush(stdout);
}

void ledgerLoadSave() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Velotta/sent.json");
    const Ledger ledger = allSent();
    (void)ledger.save(path);
    report("ledger_load_10k_ms", medianMs(15, [&] { (void)Ledger::load(path); }), "ms");
    report("ledger_save_10k_ms", medianMs(15, [&] { (void)ledger.save(path); }), "ms");
}

} // namespace

#ifdef VELOTTA_BENCH_BACKEND
void uploadBody(); // bench_upload.cpp
#endif

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    listAndSelect();
    ledgerLoadSave();
#ifdef VELOTTA_BENCH_BACKEND
    uploadBody();
#endif
    return 0;
}
