// Fixtures for the backfill benchmark in bench/run:
//   velotta_bench_backfill rides RIDES_DIR BODIES_DIR COUNT
//       COUNT sound FIT files of a rider's real sizes (0.2 to 3 MB, median about 1 MB), finished ten
//       minutes ago, and beside them in BODIES_DIR the exact upload body the app sends for each.
//   velotta_bench_backfill ledger PATH COUNT
//       a ledger of COUNT rides already sent (none of them among the rides above).
//   velotta_bench_backfill session EMAIL PASSWORD TOKEN_FILE
//       signs in to VELOTTA_BASE_URL with a password, stores the session in the secret store as the
//       app would, and writes the access token to TOKEN_FILE (owner-only) for the curl loop.
#include "backend/velottaapi.h"
#include "core/ledger.h"
#include "platform/keychainstore.h"
#include "support/fitwriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

using namespace velotta;

namespace {

// A 14-byte header, `total - 16` bytes of record data, the file CRC.
QByteArray fitFile(qsizetype total, std::mt19937_64& random) {
    QByteArray data(total - 16, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); i += 8) {
        const quint64 word = random();
        std::memcpy(data.data() + i, &word, static_cast<size_t>(std::min<qsizetype>(8, data.size() - i)));
    }
    return test::FitWriter::framed(data, 14, 2132);
}

// Writes the file; with `modified`, dated as Zwift leaves a finished ride.
bool writeFile(const QString& path, const QByteArray& bytes, const QDateTime& modified = {}) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
           file.flush() &&
           (!modified.isValid() || file.setFileTime(modified, QFileDevice::FileModificationTime));
}

int rides(const QString& ridesDir, const QString& bodiesDir, int count) {
    std::mt19937_64 random(20240501);
    // Log-normal around 1 MB, cut to the 0.2 to 3 MB a ride of 20 minutes to 4 hours takes.
    std::lognormal_distribution<double> megabytes(0.0, 0.55);
    const QDateTime first(QDate(2023, 1, 1), QTime(7, 0), Qt::UTC);
    const QDateTime finished = QDateTime::currentDateTimeUtc().addSecs(-600);
    qint64 totalBytes = 0;
    for (int i = 0; i < count; ++i) {
        const double mb = std::clamp(megabytes(random), 0.2, 3.0);
        const QByteArray fit = fitFile(static_cast<qsizetype>(mb * 1e6), random);
        const QString name =
            first.addSecs(qint64(i) * 86400 / 2).toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss")) +
            QStringLiteral(".fit");
        const QString ridePath = QDir(ridesDir).filePath(name);
        if (!writeFile(ridePath, fit, finished) ||
            !writeFile(QDir(bodiesDir).filePath(QStringLiteral("%1.json").arg(i, 4, 10, QLatin1Char('0'))),
                       VelottaAPI::uploadBody(fit, SyncBackend::rideName))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(ridePath));
            return 1;
        }
        totalBytes += fit.size();
    }
    std::fprintf(stderr, "%d rides, %.0f MB\n", count, double(totalBytes) / 1e6);
    return 0;
}

int ledger(const QString& path, int count) {
    Ledger ledger;
    const Instant now = Instant::now();
    for (int i = 0; i < count; ++i) {
        ledger.markSent(
            QStringLiteral("2019-%1-18-03-12.fit|%2").arg(i, 5, 10, QLatin1Char('0')).arg(400000 + i),
            now - double(i) * 3600.0);
    }
    if (!QDir().mkpath(QFileInfo(path).path())) {
        return 1;
    }
    if (const auto problem = ledger.save(path)) {
        std::fprintf(stderr, "cannot save the ledger: %s\n", qPrintable(*problem));
        return 1;
    }
    return 0;
}

int session(const QString& email, const QString& password, const QString& tokenPath) {
    std::optional<SignInResult<RiderSession>> answer;
    QEventLoop loop;
    auto signIn = [&]() -> QCoro::Task<> {
        answer.emplace(co_await VelottaAPI::live().signIn(email, password));
        loop.quit();
    };
    auto running = signIn();
    if (!answer) {
        loop.exec();
    }
    const SignInResult<RiderSession>& signedIn = *answer;
    if (!signedIn) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    KeychainStore store(VelottaAPI::live().baseURL());
    store.save(signedIn.value());
    if (store.lookup().state != SessionStore::Lookup::State::found) {
        std::fprintf(stderr, "the secret store did not keep the session\n");
        return 1;
    }
    QFile token(tokenPath);
    if (!token.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !token.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        token.write(signedIn.value().accessToken.toUtf8()) < 0 || !token.flush()) {
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    if (mode == u"rides" && args.size() == 4) {
        return rides(args[1], args[2], args[3].toInt());
    }
    if (mode == u"ledger" && args.size() == 3) {
        return ledger(args[1], args[2].toInt());
    }
    if (mode == u"session" && args.size() == 4) {
        return session(args[1], args[2], args[3]);
    }
    std::fprintf(stderr, "usage: see the top of bench/backfill.cpp\n");
    return 2;
}
