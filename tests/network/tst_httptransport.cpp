// The network library is loaded by the first request and by nothing before it: a stop that finds
// nothing to cancel must not load QtNetwork and TLS just to find that out.
#include "backend/velottaapi.h"
#include "network/httptransport.h"
#include "support/awaiting.h"
#include "support/scriptedserver.h"

#include <QFile>
#include <QTest>

using velotta::HttpTransport;
using velotta::VelottaAPI;
using velotta::test::ScriptedServer;

namespace {

bool networkLibraryMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libvelotta-sync-network.so");
}

} // namespace

class TestHttpTransport : public QObject {
    Q_OBJECT
private slots:
    // In order: nothing is loaded at first, and a cancel leaves it so; the first request loads it.
    void cancellingBeforeAnyRequestLoadsNothing() {
        QVERIFY(!networkLibraryMapped());
        QCOMPARE(HttpTransport::ifLoaded(), nullptr);
        VelottaAPI(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("key")).cancelInFlight();
        QCOMPARE(HttpTransport::ifLoaded(), nullptr);
        QVERIFY(!networkLibraryMapped());
    }

    void theFirstRequestLoadsTheLibrary() {
        ScriptedServer server;
        QVERIFY(server.isListening());
        server.enqueue(ScriptedServer::Response::answer(200, R"({"ok":true,"id":"r1"})"));
        const VelottaAPI api(server.url(), QStringLiteral("key"));
        const auto outcome = velotta::test::awaitTask(
            api.upload(QByteArray(64, 'x'), QStringLiteral("token"), VelottaAPI::rideName));
        QCOMPARE(outcome, velotta::UploadOutcome::saved(QStringLiteral("r1")));
        QVERIFY(HttpTransport::ifLoaded() != nullptr);
        QCOMPARE(&HttpTransport::get(), HttpTransport::ifLoaded());
        QVERIFY(networkLibraryMapped());
    }
};

QTEST_GUILESS_MAIN(TestHttpTransport)
#include "tst_httptransport.moc"
