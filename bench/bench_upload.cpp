// The upload request body of a 15 MiB ride: time to build it, and the memory it costs beyond the file.
#include "backend/http/base64.h"
#include "backend/velottaapi.h"

#include <QFile>

#ifdef VELOTTA_BENCH_SODIUM
#include <sodium.h>
#endif

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QElapsedTimer>

#include <fcntl.h>
#include <unistd.h>

namespace {

qint64 statusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // /proc files report no size, so read them whole rather than line by line to the end.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

} // namespace

void uploadBody() {
    using velotta::VelottaAPI;
    constexpr qsizetype size = 15 * 1024 * 1024;
    QByteArray fit(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        fit[i] = char((i * 2654435761u) >> 13);
    }

    // Peak memory of one build, measured first so nothing is reused from earlier runs.
    // Writing 5 to clear_refs resets the peak resident size to the current one.
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    const bool reset = fd >= 0 && ::write(fd, "5", 1) == 1;
    if (fd >= 0) {
        ::close(fd);
    }
    const qint64 before = statusKiB("VmRSS:");
    {
        const QByteArray body = VelottaAPI::uploadBody(fit, QStringLiteral("Zwift ride"));
        if (body.size() < size) {
            std::fprintf(stderr, "unexpected body size\n");
        }
    }
    const qint64 peak = statusKiB("VmHWM:");
    if (reset && before > 0 && peak > 0) {
        std::printf("upload_body_15mib_peak_mib %.2f MiB\n", double(peak - before) / 1024.0);
    }

    std::vector<double> times;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray body = VelottaAPI::uploadBody(fit, QStringLiteral("Zwift ride"));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("upload_body_15mib_ms %.2f ms\n", times[times.size() / 2]);

    // The encoder alone, and Qt's toBase64 of the same bytes, the encoder the body would otherwise use
    // (its text would then still be copied into the body).
    {
        QByteArray text(velotta::Base64::encodedSize(size), Qt::Uninitialized);
        times.clear();
        for (int run = 0; run < 9; ++run) {
            QElapsedTimer timer;
            timer.start();
            velotta::Base64::encode(reinterpret_cast<const unsigned char*>(fit.constData()), size,
                                    text.data());
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::sort(times.begin(), times.end());
        std::printf("base64_15mib_ms %.2f ms\n", times[times.size() / 2]);
        times.clear();
        for (int run = 0; run < 9; ++run) {
            QElapsedTimer timer;
            timer.start();
            const QByteArray qtText = fit.toBase64();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (qtText != text) {
                std::fprintf(stderr, "the two encoders differ\n");
            }
        }
        std::sort(times.begin(), times.end());
        std::printf("base64_qt_15mib_ms %.2f ms\n", times[times.size() / 2]);
    }

#ifdef VELOTTA_BENCH_SODIUM
    // libsodium's Base64 of the same bytes, the encoder the body could have used instead of its own.
    if (sodium_init() >= 0) {
        QByteArray text(qsizetype(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL)),
                        Qt::Uninitialized);
        times.clear();
        for (int run = 0; run < 9; ++run) {
            QElapsedTimer timer;
            timer.start();
            sodium_bin2base64(text.data(), size_t(text.size()),
                              reinterpret_cast<const unsigned char*>(fit.constData()), size_t(size),
                              sodium_base64_VARIANT_ORIGINAL);
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::sort(times.begin(), times.end());
        std::printf("base64_libsodium_15mib_ms %.2f ms\n", times[times.size() / 2]);
    }
#endif
    std::fflush(stdout);
}
