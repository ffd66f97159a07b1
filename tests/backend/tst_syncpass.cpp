// A sync pass over real HTTP: the engine on its own thread, the backend client, a scripted server.
#include "backend/velottaapi.h"
#include "core/syncengine.h"
#include "support/awaiting.h"
#include "support/memorystore.h"
#include "support/ridefolder.h"
#include "support/scriptedserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace velotta;
using namespace std::chrono_literals;
using velotta::test::await;
using velotta::test::MemoryStore;
using velotta::test::RideFolder;
using velotta::test::ScriptedServer;
using Response = ScriptedServer::Response;

namespace {

// The refresh token is derived from the access token, so "acc" brings "refresh-acc", the value
// renewsAfterUnauthorized() looks for on the wire. The expiry lies an hour ahead of the real
// clock: the tests expect the upload itself, not a renewal, as the first request.
RiderSession session(const QString& token) {
    return RiderSession{token, "refresh-" + token, Instant::now() + 3600,
                        QStringLiteral("rider@velotta.test")};
}

// What one test shares between the engine and its checks. The folder, the ledger's directory and
// the store outlive the engine, which exists only inside run(), so a test can look at what the
// pass left behind.
struct Pass {
    RideFolder folder;
    QTemporaryDir data;
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>(session("acc"));

    // Builds a new client and engine per call and holds both until await() has the result. The
    // store and sent.json are kept, so a second run() on the same Pass would start from what the
    // first one left.
    PassResult run(const QUrl& backend) {
        const VelottaAPI api = VelottaAPI(backend, "anon-key").withTimeout(2s);
        SyncEngine engine(std::make_shared<VelottaAPI>(api), store, data.filePath("sent.json"));
        return await(engine.run(folder.path()));
    }
    // Reads the ledger back from disk rather than asking the engine. The key is the file name and
    // its size, as in "a.fit|5000". The result is dereferenced unchecked, so the key must have an
    // entry; a test for a missing entry has to load the ledger itself.
    Ledger::Status status(const QString& key) const {
        return *Ledger::load(data.filePath("sent.json")).status(key);
    }
};

} // namespace

class TestSyncPass : public QObject {
    Q_OBJECT
private slots:
    void uploadsFromTheEngineThread() {
        ScriptedServer server;
        server.enqueue(Response::json(200, QByteArray("{\"ok\":true,\"id\":\"ride-1\"}")));
        Pass pass;
        const QByteArray bytes = RideFolder::fitBytes(5000);
        pass.folder.writeBytes("a.fit", bytes, Instant::now() - 600);

        QCOMPARE(pass.run(server.url()).sent, 1);
        QCOMPARE(server.requests().size(), 1);
        const auto& request = server.requests()[0];
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/functions/v1/fit-upload"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer acc"));
        QCOMPARE(request.header("apikey"), QByteArray("anon-key"));
        QCOMPARE(request.json(),
                 (QJsonObject{{"file", QString::fromLatin1(bytes.toBase64())}, {"name", "Zwift ride"}}));
        QVERIFY(std::holds_alternative<Ledger::Sent>(pass.status("a.fit|5000")));
    }

    void renewsAfterUnauthorized() {
        ScriptedServer server;
        // The queue order is the scenario: the first upload is refused, the renewal gets new
        // tokens, and the same pass uploads again. The ride counts as sent although its first
        // request failed.
        server.enqueue(Response::json(401, QByteArray("{\"code\":401,\"message\":\"Invalid JWT\"}")));
        server.enqueue(Response::json(
            200, QByteArray("{\"access_token\":\"acc2\",\"refresh_token\":\"ref2\",\"expires_in\":3600}")));
        server.enqueue(Response::json(200, QByteArray("{\"ok\":true}")));
        Pass pass;
        pass.folder.write("a.fit", 3000, Instant::now() - 600);

        QCOMPARE(pass.run(server.url()).sent, 1);
        const auto& requests = server.requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[1].target, QByteArray("/auth/v1/token?grant_type=refresh_token"));
        QCOMPARE(requests[1].json(), QJsonObject({{"refresh_token", "refresh-acc"}}));
        QCOMPARE(requests[2].header("Authorization"), QByteArray("Bearer acc2"));
        const auto stored = pass.store->stored();
        QCOMPARE(stored->accessToken, QStringLiteral("acc2"));
        QCOMPARE(stored->email, std::optional<QString>("rider@velotta.test")); // kept from the old session
    }

    void unreachableServerLeavesTheRideWaiting_data() {
        QTest::addColumn<int>("status"); // 0: nothing listens
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("503 with a reason") << 503 << QByteArray("{\"error\":\"maintenance\"}");
        QTest::newRow("504 without") << 504 << QByteArray();
        QTest::newRow("no connection") << 0 << QByteArray();
    }
    void unreachableServerLeavesTheRideWaiting() {
        // An overloaded gateway or no connection says nothing about the ride: it is not charged an
        // attempt, and waits for the next pass.
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ScriptedServer server;
        // A fallback, not a queued reply, so the server gives the same answer however often the
        // engine asks. In the row with status 0 it goes unused, since the port is changed below.
        server.setFallback(Response::json(status, body));
        QUrl url = server.url();
        if (status == 0) {
            // The listener is destroyed at the end of this block, which frees the port before the
            // pass starts.
            QTcpServer closed; // a port that was free a moment ago
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            url.setPort(closed.serverPort());
        }
        Pass pass;
        pass.folder.write("a.fit", 3000, Instant::now() - 600);
        const PassResult result = pass.run(url);
        QCOMPARE(result.failed, 0);
        QCOMPARE(result.waiting, 1);
        QVERIFY(!Ledger::load(pass.data.filePath("sent.json")).status("a.fit|3000"));
    }
};

QTEST_GUILESS_MAIN(TestSyncPass)
#include "tst_syncpass.moc"
