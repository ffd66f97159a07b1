// The official Supabase auth client (@supabase/auth-js, pinned in authjs/package-lock.json) against
// the stand-in: its signOut and getUser must work as they do against the hosted auth service. The
// client is installed into the build folder with `npm ci`; under CI a missing Node.js or a failed
// install fails the test instead of skipping it.

#include "support/nodepackages.h"
#include "support/standin/devbackendprocess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {

const QString reviewRider = QStringLiteral("review@velotta.test");
const QString reviewPassword = QStringLiteral("review-pass-123");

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
    const auto packages = velotta::test::installNodePackages(QStringLiteral(VELOTTA_AUTHJS_SOURCE),
                                                             QStringLiteral(VELOTTA_AUTHJS_DEST));
    VELOTTA_REQUIRE_NODE_PACKAGES(packages);
    m_node = packages.node;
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
    const int exit = velotta::test::runToEnd(
        m_node,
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
