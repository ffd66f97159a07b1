#pragma once

#include "support/apprig/appprocess.h"
#include "support/standin/devbackendprocess.h"

#include <QByteArray>
#include <QJsonArray>
#include <QMap>
#include <QNetworkAccessManager>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

// In initTestCase: the tests of the real program need the private session of
// scripts/with-test-session; elsewhere they skip (which CI counts as a failure).
#define VELOTTA_SKIP_OUTSIDE_TEST_SESSION()                                                                  \
    do {                                                                                                     \
        if (qEnvironmentVariable("VELOTTA_TEST_SESSION") != u"1") {                                          \
            QSKIP("needs the private session of scripts/with-test-session (D-Bus and an unlocked keyring)"); \
        }                                                                                                    \
    } while (false)

// In initTestCase: skips outside the test session, otherwise starts the rig (or fails saying why).
#define VELOTTA_START_APP_RIG(rig)                                                                           \
    do {                                                                                                     \
        VELOTTA_SKIP_OUTSIDE_TEST_SESSION();                                                                 \
        const QString rigProblem = (rig).start();                                                            \
        QVERIFY2(rigProblem.isEmpty(), qPrintable(rigProblem));                                              \
    } while (false)

namespace velotta::test {

// What every test of the real program stands on: a throwaway home with its XDG folders, the
// backend's stand-in (velotta-devbackend) on a free port, the program started against both, and
// the stand-in's test endpoints for faults, pairings and the rides it received.
class AppRig {
public:
    static QString anonKey() { return QStringLiteral("e2e-publishable-key"); }
    static QString rider() { return QStringLiteral("rider@velotta.test"); }

    AppRig() = default;
    AppRig(const AppRig&) = delete;
    AppRig& operator=(const AppRig&) = delete;

    // Makes the home folders, clears the session keyring's item (nothing another run left there may
    // sign this one in) and starts the stand-in. Empty once all is ready; otherwise what failed.
    QString start();
    // Stops the stand-in and clears the keyring item: the stand-in's exit status (0 when none ran).
    std::optional<int> stop();

    // The environment the home and the stand-in are put into for the program; the test's own by
    // default (a tray test gives its desktop's, a test with a fake system bus adds its address).
    void setBaseEnvironment(QProcessEnvironment environment) { m_base = std::move(environment); }
    QProcessEnvironment environment() const;

    // The program started with arguments; nothing when it could not be started.
    std::unique_ptr<AppProcess> app(QStringList arguments) const {
        return app(std::move(arguments), environment());
    }
    std::unique_ptr<AppProcess> app(QStringList arguments, QProcessEnvironment environment) const;
    // Runs to the end: the exit status (-1 when it did not start, crashed or did not end), standard
    // output in out and errors in errors.
    int run(QStringList arguments, QString* out = nullptr, QString* errors = nullptr);

    // Starts the program with arguments that sign in, approves the pairing code it shows as the
    // rider's phone would, and waits for the pass the sign-in starts: the program still running, with
    // that pass's line in passLine; nothing, with a warning saying why, when any step fails.
    std::unique_ptr<AppProcess> signInByPairing(const QStringList& arguments, QString* passLine);
    std::unique_ptr<AppProcess> signInByPairing(const QStringList& arguments,
                                                const QProcessEnvironment& environment, QString* passLine);
    // The steps of it, for a test that looks at more on the way.
    std::optional<QString> waitForPairingCode(AppProcess& process);
    bool approve(const QString& code); // as the rider, at the stand-in's page for the pairing
    std::optional<QString> waitForPass(AppProcess& process);

    // A request to the stand-in; its body, and its HTTP status in status.
    QByteArray http(const QByteArray& method, const QString& path, const QByteArray& form = {},
                    int* status = nullptr);
    // The rides the stand-in received, and how many of each size.
    QJsonArray rides();
    QMap<qint64, int> ridesBySize();

    // Everything the program printed in the runs kept so far, to look for secrets in; run() keeps
    // its runs itself.
    void keepOutput(AppProcess& process) { m_allOutput += process.output() + process.errors(); }
    const QString& allOutput() const { return m_allOutput; }

    QString origin() const { return m_origin; }
    QString homePath(const QString& relative) const { return m_home.filePath(relative); }
    QString ledgerPath() const { return homePath(QStringLiteral(".local/share/Velotta/sent.json")); }
    QByteArray ledgerBytes() const;

private:
    QTemporaryDir m_home;
    QTemporaryDir m_backendState;
    std::unique_ptr<DevBackendProcess> m_backend;
    QString m_origin;
    QProcessEnvironment m_base = QProcessEnvironment::systemEnvironment();
    QNetworkAccessManager m_network;
    QString m_allOutput;
};

} // namespace velotta::test
