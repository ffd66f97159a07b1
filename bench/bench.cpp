// Prints one line per figure: "name value unit". Each figure is the median of several runs.
#include "core/ledger.h"
#include "core/readyfiles.h"
#include "core/ridesummaries.h"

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
#include <unistd.h>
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

// The work against its floor, the two alternating so both see the same state of the machine: prints
// name with the median ratio of 21 pairs, the lowest and the highest; gives the two medians.
std::pair<double, double> pairedRatio(const char* name, const std::function<void()>& floor,
                                      const std::function<void()>& work) {
    std::vector<double> floors;
    std::vector<double> works;
    std::vector<double> ratios;
    for (int run = 0; run < 21; ++run) {
        floors.push_back(medianMs(1, floor));
        works.push_back(medianMs(1, work));
        ratios.push_back(works.back() / floors.back());
    }
    std::sort(floors.begin(), floors.end());
    std::sort(works.begin(), works.end());
    std::sort(ratios.begin(), ratios.end());
    std::printf("%s %.3f ratio (%.3f - %.3f, %zu pairs)\n", name, ratios[ratios.size() / 2], ratios.front(),
                ratios.back(), ratios.size());
    std::fflush(stdout);
    return {floors[floors.size() / 2], works[works.size() / 2]};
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
    // disk's.
    const QByteArray path = QFile::encodeName(dir.path());
    const auto readAndStat = [&] {
        DIR* d = ::opendir(path.constData());
        struct stat info {};
        while (const dirent* entry = ::readdir(d)) {
            ::fstatat(::dirfd(d), entry->d_name, &info, AT_SYMLINK_NOFOLLOW);
        }
        ::closedir(d);
    };
    const auto [floorMs, listMs] = pairedRatio("list_select_10k_vs_floor", readAndStat, listAndSelect);
    if (selected != 0) {
        std::fprintf(stderr, "expected nothing due, got %lld\n", static_cast<long long>(selected));
    }
    report("list_floor_10k_ms", floorMs, "ms");
    report("list_select_10k_ms", listMs, "ms");
}

void ledgerLoadSave() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Velotta/sent.json");
    const Ledger ledger = allSent();
    (void)ledger.save(path);
    report("ledger_load_10k_ms", medianMs(15, [&] { (void)Ledger::load(path); }), "ms");
    report("ledger_save_10k_ms", medianMs(15, [&] { (void)ledger.save(path); }), "ms");
}

// A ride of about 15 MiB as a trainer app records it: one record message a second (time, position,
// distance, speed, power, heart rate, cadence) and the session at the end.
QByteArray longRide() {
    QByteArray records;
    const auto put = [&records](quint64 value, int width) {
        for (int i = 0; i < width; ++i) {
            records.append(char((value >> (8 * i)) & 0xff));
        }
    };
    // Record: 253 time, 0 and 1 position, 5 distance, 6 speed, 7 power, 3 heart rate, 4 cadence, 2 altitude.
    const char recordDefinition[] = {0x40, 0, 0,          20, 0, 9,          char(253), 4, char(0x86),
                                     0,    4, char(0x85), 1,  4, char(0x85), 5,         4, char(0x86),
                                     6,    2, char(0x84), 7,  2, char(0x84), 3,         1, 2,
                                     4,    1, 2,          2,  2, char(0x84)};
    records.append(recordDefinition, sizeof recordDefinition);
    for (quint32 second = 0; records.size() < 15 * 1024 * 1024; ++second) {
        records.append('\0');
        put(1'085'000'000 + second, 4);
        put(0x1a2b3c4d + second, 4);
        put(0x0a0b0c0d + second, 4);
        put(second * 1100, 4);
        put(11000, 2);
        put(200 + second % 50, 2);
        put(140, 1);
        put(90, 1);
        put(2600, 2);
    }
    const char sessionDefinition[] = {0x41, 0, 0, 18, 0, 4,          2,  4, char(0x86),
                                      5,    1, 0, 7,  4, char(0x86), 20, 2, char(0x84)};
    records.append(sessionDefinition, sizeof sessionDefinition);
    records.append('\1');
    put(1'085'000'000, 4);
    put(2, 1);
    put(3'600'000, 4);
    put(212, 2);
    QByteArray file("\x0e\x20\x54\x08\0\0\0\0.FIT\0\0", 14);
    const auto size = quint32(records.size());
    for (int i = 0; i < 4; ++i) {
        file[4 + i] = char((size >> (8 * i)) & 0xff);
    }
    return file + records + QByteArray(2, '\0');
}

// The floor: the file's bytes read the cheapest way, in the chunks the summary reads it in, nothing kept.
qint64 readInChunks(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    std::vector<char> chunk(256 * 1024);
    qint64 total = 0;
    for (ssize_t n; (n = ::read(fd, chunk.data(), chunk.size())) > 0;) {
        total += n;
    }
    ::close(fd);
    return total;
}

void summariseRide() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.fit"));
    {
        QFile file(path);
        (void)file.open(QIODevice::WriteOnly);
        file.write(longRide());
    }
    const QByteArray rawPath = QFile::encodeName(path);
    qint64 size = 0;
    const auto read = [&] { size += readInChunks(rawPath); };
    bool sound = true;
    const auto summarise = [&] {
        const auto summary = RideSummaries::summariseFile(rawPath);
        sound = summary && summary->averageWatts == 212 && sound;
    };
    const auto [readMs, summaryMs] = pairedRatio("ride_summary_15mib_vs_read", read, summarise);
    if (!sound || size == 0) {
        std::fprintf(stderr, "the long ride did not summarise as written\n");
    }
    report("ride_read_15mib_ms", readMs, "ms");
    report("ride_summary_15mib_ms", summaryMs, "ms");
}

} // namespace

#ifdef VELOTTA_BENCH_BACKEND
void uploadBody(); // bench_upload.cpp
#endif

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    listAndSelect();
    ledgerLoadSave();
    summariseRide();
#ifdef VELOTTA_BENCH_BACKEND
    uploadBody();
#endif
    return 0;
}
