// The official Supabase auth client (@supabase/auth-js, pinned in authjs/package-lock.json) against
// the stand-in: its signOut and getUser must work as they do against the hosted auth service. The
// client is installed into the build folder with `npm ci`; under CI a missing Node.js or a failed
// install fails the test instead of skipping it.

#include "devbackendprocess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

const QString reviewRider = QStringLiteral("review@velotta.test");
const QString reviewPassword = QStringLiteral("review-pass-123");

bool underCi() {
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

// Runs a program to its end (bounded); its exit code, or -1 when it did not end normally.
int run(const QString& program, const QStringList& arguments, QByteArray* output, int timeoutMs) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        *output = process.readAllStandardError();
        return -1;
    }
    *output = process.exitCode() == 0 ? process.readAllStandardOutput() : process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

class AuthJsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signOutAndGetUser();

private:
    std::unique_ptr<DevBackendProcess> m_backend;
    QString m_node;
};

void AuthJsTest::initTestCase() {
    m_node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (m_node.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty()) {
        if (underCi())
            QFAIL("Node.js and npm are needed (scripts/install-deps installs them)");
        QSKIP("Node.js and npm are not installed");
    }
    QByteArray output;
    const int installed = run(QStringLiteral(VELOTTA_AUTHJS_SOURCE "/install.sh"),
                              {QStringLiteral(VELOTTA_AUTHJS_DEST)}, &output, 300'000);
    if (installed != 0) {
        if (underCi())
            QFAIL(qPrintable(QStringLiteral("npm ci failed: ") + QString::fromUtf8(output)));
        QSKIP(qPrintable(QStringLiteral("npm ci failed (offline?): ") + QString::fromUtf8(output)));
    }
    m_backend = std::make_unique<DevBackendProcess>();
    QString error;
    QVERIFY2(m_backend->start(&error), qPrintable(error));
}

void AuthJsTest::cleanupTestCase() {
    if (m_backend)
        QCOMPARE(m_backend->stop(SIGTERM), 0);
}

void AuthJsTest::signOutAndGetUser() {
    QByteArray output;
    const int exit = run(m_node,
                         {QStringLiteral(VELOTTA_AUTHJS_DEST "/check.mjs"), m_backend->origin(),
                          QString::fromLatin1(DevBackendProcess::anonKey), reviewRider, reviewPassword},
                         &output, 60'000);
    QVERIFY2(exit == 0, output.constData());
    const QJsonObject report = QJsonDocument::fromJson(output).object();
    QVERIFY2(!report.isEmpty(), output.constData());
    const auto failure = [&](const char* step) { return report.value(QLatin1String(step)).toObject(); };

    QVERIFY2(report.value(QLatin1String("signIn")).isNull(), output.constData());
    QVERIFY2(report.value(QLatin1String("otherSignIn")).isNull(), output.constData());
    // getUser: the user object as the auth service gives it.
    const QJsonObject user = report.value(QLatin1String("user")).toObject();
    QCOMPARE(user.value(QLatin1String("email")).toString(), reviewRider);
    QCOMPARE(user.value(QLatin1String("aud")).toString(), QStringLiteral("authenticated"));
    QCOMPARE(user.value(QLatin1String("role")).toString(), QStringLiteral("authenticated"));
    QVERIFY(!user.value(QLatin1String("id")).toString().isEmpty());
    QVERIFY(!user.value(QLatin1String("created_at")).toString().isEmpty());

    // signOut (local): no error, the client forgets the session, and the service ended it.
    QVERIFY2(report.value(QLatin1String("signOut")).isNull(), output.constData());
    QVERIFY(!report.value(QLatin1String("sessionKept")).toBool());
    QCOMPARE(failure("refreshAfterSignOut").value(QLatin1String("code")).toString(),
             QStringLiteral("refresh_token_not_found"));
    QCOMPARE(failure("refreshAfterSignOut").value(QLatin1String("status")).toInt(), 400);
    // The client turns the service's session_not_found into its own "session missing" error.
    QCOMPARE(failure("userAfterSignOut").value(QLatin1String("name")).toString(),
             QStringLiteral("AuthSessionMissingError"));
    // The rider's other device stays signed in.
    QVERIFY2(report.value(QLatin1String("otherUser")).isNull(), output.constData());
    QCOMPARE(failure("bogusToken").value(QLatin1String("status")).toInt(), 403);
    QCOMPARE(failure("bogusToken").value(QLatin1String("code")).toString(), QStringLiteral("bad_jwt"));

    // signOut (global) ends the rest.
    QVERIFY2(report.value(QLatin1String("globalSignOut")).isNull(), output.constData());
    QCOMPARE(failure("refreshAfterGlobalSignOut").value(QLatin1String("code")).toString(),
             QStringLiteral("refresh_token_not_found"));
}

QTEST_GUILESS_MAIN(AuthJsTest)
#include "tst_devbackend_authjs.moc"
