// "velotta-sync --retry" while another copy runs: the real program, twice, against the real stand-in
// of the backend. The running copy makes the ride due, sends it, and the caller only reports.

#include "appprocess.h"
#include "core/instant.h"
#include "core/ledger.h"
#include "platform/keychainstore.h"
#include "support/ridefolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <signal.h>

using velotta::Instant;
using velotta::KeychainStore;
using velotta::Ledger;
using velotta::SessionStore;
using velotta::test::AppProcess;
using velotta::test::RideFolder;

namespace {

const QString anonKey = QStringLiteral("e2e-publishable-key");
const QString rider = QStringLiteral("rider@velotta.test");
const QString givenUp = QStringLiteral("2024-07-02-17-10-00.fit");
constexpr qint64 givenUpSize = 33000;

Instant finishedRideTime() {
    return Instant::now() + -600.0;
}

} // namespace

class RetryEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void givenUpRideRetriedThroughTheRunningCopyIsSentOnce();
    void runningCopyThatDoesNotAnswerIsReported();

private:
    QProcessEnvironment appEnvironment() const;
    std::unique_ptr<AppProcess> app(QStringList arguments);
    // Runs to the end: the exit status, standard output in out and errors in errors.
    int run(QStringList arguments, QString* out = nullptr, QString* errors = nullptr);
    QByteArray http(const QByteArray& method, const QString& path, const QByteArray& form = {});
    // Rides the stand-in received of this size.
    int received(qint64 size);
    int receivedTotal();
    QString ledgerPath() const { return m_home.filePath(QStringLiteral(".local/share/Velotta/sent.json")); }

    QTemporaryDir m_home;
    QTemporaryDir m_backendState;
    std::unique_ptr<AppProcess> m_backend;
    std::unique_ptr<AppProcess> m_running;
    QString m_origin;
    std::unique_ptr<RideFolder> m_rides;
    QNetworkAccessManager m_network;
};

void RetryEndToEnd::initTestCase() {
    if (qEnvironmentVariable("VELOTTA_TEST_SESSION") != u"1") {
        QSKIP("needs the private session of scripts/with-test-session (D-Bus and an unlocked keyring)");
    }
    QVERIFY(m_home.isValid());
    for (const char* folder : {".config", ".local/share", ".cache", ".local/state", "runtime"}) {
        QVERIFY(QDir(m_home.path()).mkpath(QString::fromLatin1(folder)));
    }
    QVERIFY(QFile::setPermissions(m_home.filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    KeychainStore().save(std::nullopt);

    m_backend = std::make_unique<AppProcess>(QStringLiteral(VELOTTA_DEVBACKEND_PROGRAM),
                                             QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                                         QStringLiteral("--anon-key"), anonKey,
                                                         QStringLiteral("--state"), m_backendState.path()},
                                             QProcessEnvironment::systemEnvironment());
    QVERIFY(m_backend->start());
    const auto listening =
        m_backend->waitForLine(QStringLiteral("^listening on (http://127\\.0\\.0\\.1:\\d+)$"));
    QVERIFY2(listening, qPrintable(m_backend->errors()));
    m_origin = listening->captured(1);

    m_rides = std::make_unique<RideFolder>();
    m_rides->writeBytes(QStringLiteral("2024-07-01-06-00-00.fit"), RideFolder::fitBytes(32000, 'p'),
                        finishedRideTime());

    // Signed in by pairing, as a rider would; the first pass sends the one ride there is.
    auto first = app({QStringLiteral("--headless"), QStringLiteral("--sign-in"), QStringLiteral("--folder"),
                      m_rides->path()});
    QVERIFY(first);
    const auto code = first->waitForLine(QStringLiteral("^Pairing code: (\\w+) "));
    QVERIFY2(code, qPrintable(first->output() + first->errors()));
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("email"), rider);
    http("POST", QStringLiteral("/_dev/pairings/%1/approve").arg(code->captured(1)),
         form.toString(QUrl::FullyEncoded).toUtf8());
    const auto pass = first->waitForLine(QStringLiteral("^Pass finished: .*$"));
    QVERIFY2(pass, qPrintable(first->output() + first->errors()));
    QCOMPARE(pass->captured(0), QStringLiteral("Pass finished: sent 1 skipped 0 failed 0 waiting 0"));
    QCOMPARE(first->stop(SIGTERM), std::optional(0));
    QCOMPARE(receivedTotal(), 1);
}

void RetryEndToEnd::cleanupTestCase() {
    if (m_running) {
        ::kill(static_cast<pid_t>(m_running->pid()), SIGCONT);
        m_running->stop(SIGTERM);
    }
    if (m_backend) {
        QCOMPARE(m_backend->stop(SIGTERM), std::optional(0));
    }
    KeychainStore().save(std::nullopt);
}

QProcessEnvironment RetryEndToEnd::appEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_home.filePath(QStringLiteral(".local/state")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("VELOTTA_BASE_URL"), m_origin);
    environment.insert(QStringLiteral("VELOTTA_ANON_KEY"), anonKey);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

std::unique_ptr<AppProcess> RetryEndToEnd::app(QStringList arguments) {
    auto process = std::make_unique<AppProcess>(QStringLiteral(VELOTTA_SYNC_PROGRAM), std::move(arguments),
                                                appEnvironment());
    if (!process->start()) {
        return nullptr;
    }
    return process;
}

int RetryEndToEnd::run(QStringList arguments, QString* out, QString* errors) {
    auto process = app(std::move(arguments));
    if (!process) {
        return -1;
    }
    const auto status = process->finish();
    if (out) {
        *out = process->output();
    }
    if (errors) {
        *errors = process->errors();
    }
    return status.value_or(-1);
}

QByteArray RetryEndToEnd::http(const QByteArray& method, const QString& path, const QByteArray& form) {
    QNetworkRequest request(QUrl(m_origin + path));
    if (!form.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
    }
    QNetworkReply* reply = m_network.sendCustomRequest(request, method, form);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(10000)) {
        reply->abort();
    }
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

int RetryEndToEnd::received(qint64 size) {
    int count = 0;
    for (const QJsonValue& ride :
         QJsonDocument::fromJson(http("GET", QStringLiteral("/_dev/rides"))).array()) {
        count += ride[QStringLiteral("size")].toInteger() == size ? 1 : 0;
    }
    return count;
}

int RetryEndToEnd::receivedTotal() {
    return int(QJsonDocument::fromJson(http("GET", QStringLiteral("/_dev/rides"))).array().size());
}

void RetryEndToEnd::givenUpRideRetriedThroughTheRunningCopyIsSentOnce() {
    // A ride that failed eight times: given up, no pass tries it by itself.
    m_rides->writeBytes(givenUp, RideFolder::fitBytes(givenUpSize, 'q'), finishedRideTime());
    auto loaded = Ledger::read(ledgerPath());
    QCOMPARE(loaded.state, Ledger::Loaded::State::loaded);
    const QString key = givenUp + u'|' + QString::number(givenUpSize);
    for (qint64 attempt = 0; attempt < Ledger::maxAttempts; ++attempt) {
        loaded.ledger.markFailed(key, QStringLiteral("The server answered 500"), Instant::now() + -60.0);
    }
    QCOMPARE(loaded.ledger.save(ledgerPath()), std::nullopt);

    m_running = app({QStringLiteral("--headless")});
    QVERIFY(m_running);
    const auto startPass = m_running->waitForLine(QStringLiteral("^Pass finished: .*$"));
    QVERIFY2(startPass, qPrintable(m_running->output() + m_running->errors()));
    QCOMPARE(startPass->captured(0), QStringLiteral("Pass finished: sent 0 skipped 0 failed 0 waiting 0"));
    QCOMPARE(received(givenUpSize), 0);

    QString out;
    QString errors;
    // A path is no ride's name: refused before the running copy is asked.
    QCOMPARE(run({QStringLiteral("--retry"), QStringLiteral("../Velotta/sent.json")}, &out, &errors), 1);
    QVERIFY2(errors.contains(QStringLiteral("--retry takes a ride's file name")), qPrintable(errors));
    // A name the running copy has no failed ride of.
    QCOMPARE(run({QStringLiteral("--retry"), QStringLiteral("2024-01-01-00-00-00.fit")}, &out, &errors), 1);
    QCOMPARE(out, QString());
    QCOMPARE(errors,
             QStringLiteral("velotta-sync: 2024-01-01-00-00-00.fit is not a failed or given-up ride\n"));

    // The given-up ride by name: the running copy makes it due and sends it.
    QCOMPARE(run({QStringLiteral("--retry"), givenUp}, &out, &errors), 0);
    QCOMPARE(out, QStringLiteral("1 ride is due again; the running Velotta Sync sends it now\n"));
    QCOMPARE(errors, QString());
    const auto rideLine =
        m_running->waitForLine(QStringLiteral("^%1 \\(.*$").arg(QRegularExpression::escape(givenUp)));
    QVERIFY2(rideLine, qPrintable(m_running->output() + m_running->errors()));
    QVERIFY2(rideLine->captured(0).endsWith(QStringLiteral("): sent")), qPrintable(rideLine->captured(0)));
    const auto retryPass = m_running->waitForLine(QStringLiteral("^Pass finished: .*$"));
    QVERIFY(retryPass);
    QCOMPARE(retryPass->captured(0), QStringLiteral("Pass finished: sent 1 skipped 0 failed 0 waiting 0"));
    QCOMPARE(received(givenUpSize), 1);

    // Sent now: there is nothing to try again, by name or at all.
    QCOMPARE(run({QStringLiteral("--retry"), givenUp}, &out, &errors), 1);
    QCOMPARE(errors, QStringLiteral("velotta-sync: %1 is not a failed or given-up ride\n").arg(givenUp));
    QCOMPARE(run({QStringLiteral("--retry"), QStringLiteral("all")}, &out, &errors), 1);
    QCOMPARE(errors, QStringLiteral("velotta-sync: no ride needs sending again\n"));

    // Whatever runs next, the ride is not sent a second time.
    QVERIFY2(m_running->stop(SIGTERM) == std::optional(0),
             qPrintable(m_running->output() + m_running->errors()));
    m_running.reset();
    QCOMPARE(run({QStringLiteral("--once")}, &out), 0);
    QCOMPARE(out, QStringLiteral("sent 0 skipped 0 failed 0 waiting 0\n"));
    QCOMPARE(received(givenUpSize), 1);
    QCOMPARE(receivedTotal(), 2);
    const QJsonObject entries = QJsonDocument::fromJson([this] {
                                    QFile file(ledgerPath());
                                    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                                }())
                                    .object()[QStringLiteral("entries")]
                                    .toObject();
    QVERIFY(entries[key].toObject().contains(QStringLiteral("sent")));
}

void RetryEndToEnd::runningCopyThatDoesNotAnswerIsReported() {
    m_running = app({QStringLiteral("--headless")});
    QVERIFY(m_running);
    QVERIFY(m_running->waitForLine(QStringLiteral("^Pass finished: .*$")));

    // A copy that holds the guard but is stopped answers nothing: the caller gives up in bounded
    // time, says so, and ends with 4.
    QCOMPARE(::kill(static_cast<pid_t>(m_running->pid()), SIGSTOP), 0);
    QString out;
    QString errors;
    const int status = run({QStringLiteral("--retry"), QStringLiteral("all")}, &out, &errors);
    QCOMPARE(::kill(static_cast<pid_t>(m_running->pid()), SIGCONT), 0);
    QCOMPARE(status, 4);
    QCOMPARE(out, QString());
    QCOMPARE(errors,
             QStringLiteral("velotta-sync: Velotta Sync is already running but did not answer; nothing "
                            "was made due (stop it, then run --retry again)\n"));

    // Woken, it takes the request the caller left behind in its stride and carries on.
    QCOMPARE(run({QStringLiteral("--retry"), QStringLiteral("all")}, &out, &errors), 1);
    QCOMPARE(errors, QStringLiteral("velotta-sync: no ride needs sending again\n"));
    QVERIFY2(m_running->stop(SIGTERM) == std::optional(0),
             qPrintable(m_running->output() + m_running->errors()));
    m_running.reset();
    QCOMPARE(receivedTotal(), 2);
}

QTEST_GUILESS_MAIN(RetryEndToEnd)
#include "tst_retry_e2e.moc"
