// The session store against a real Secret Service (gnome-keyring), checked from outside with
// secret-tool. Runs only inside scripts/with-test-session, which gives it a throwaway HOME, session
// bus and keyring; anywhere else it skips rather than touch the user's own keyring.
#include "platform/keychainstore.h"

#include "core/sessioncache.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <thread>

using namespace velotta;
using namespace std::chrono_literals;

namespace {

constexpr auto loginCollection = "/org/freedesktop/secrets/collection/login";

struct Item {
    QString secret;
    QMap<QString, QString> attributes;
};

// Every Qt message of the test, to prove that no token is ever written out.
QMutex messagesMutex;
QStringList messages;
void collectMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    QMutexLocker lock(&messagesMutex);
    messages << text;
}

QByteArray secretTool(const QStringList& arguments, const QByteArray& input = {}, int* exitCode = nullptr) {
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), arguments);
    tool.write(input);
    tool.closeWriteChannel();
    tool.waitForFinished(10000);
    if (exitCode)
        *exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return tool.readAllStandardOutput();
}

// The items secret-tool finds for a service and a key ("session" unless given), with their secrets.
QList<Item> items(const QString& service, const QString& key = QStringLiteral("session")) {
    const QByteArray listing =
        secretTool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--unlock"),
                    QStringLiteral("server"), service, QStringLiteral("user"), key});
    QList<Item> found;
    for (const QByteArray& raw : listing.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(u'[')) {
            found.append(Item{});
        } else if (!found.isEmpty() && line.startsWith(QLatin1String("secret = "))) {
            found.last().secret = line.mid(9);
        } else if (!found.isEmpty() && line.startsWith(QLatin1String("attribute."))) {
            const qsizetype equals = line.indexOf(QLatin1String(" = "));
            found.last().attributes.insert(line.mid(10, equals - 10), line.mid(equals + 3));
        }
    }
    return found;
}

QDBusMessage secretsCall(const QString& path, const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), path, interface, method);
}

bool setLocked(bool locked) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (locked) {
        auto lock = secretsCall(QStringLiteral("/org/freedesktop/secrets"),
                                QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        lock << QVariant::fromValue(
            QList<QDBusObjectPath>{QDBusObjectPath(QString::fromLatin1(loginCollection))});
        return bus.call(lock).type() == QDBusMessage::ReplyMessage;
    }
    // Opening a collection normally needs a prompt; gnome-keyring takes the password directly too.
    auto open = secretsCall(QStringLiteral("/org/freedesktop/secrets"),
                            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"));
    open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage opened = bus.call(open);
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() != 2)
        return false;
    const auto session = opened.arguments().at(1).value<QDBusObjectPath>();
    QDBusArgument secret;
    secret.beginStructure();
    secret << session << QByteArray() << qgetenv("VELOTTA_TEST_KEYRING_PASSWORD")
           << QStringLiteral("text/plain");
    secret.endStructure();
    auto unlock = secretsCall(QStringLiteral("/org/freedesktop/secrets"),
                              QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                              QStringLiteral("UnlockWithMasterPassword"));
    unlock << QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(loginCollection)))
           << QVariant::fromValue(secret);
    return bus.call(unlock).type() == QDBusMessage::ReplyMessage;
}

RiderSession session(const QString& tag, std::optional<QString> email = QStringLiteral("rider@example.com")) {
    return {QStringLiteral("access-%1-%2").arg(tag).arg(QRandomGenerator::global()->generate()),
            QStringLiteral("refresh-%1-%2").arg(tag).arg(QRandomGenerator::global()->generate()),
            Instant::fromReferenceSeconds(787654321.123456789), std::move(email)};
}

} // namespace

class KeychainStoreKeyringTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void secondSaveReplacesTheFirst();
    void unchangedItemIsReadOnce();
    void savingNothingRemovesTheItem();
    void malformedItemLoadsAsAbsentAndStays_data();
    void malformedItemLoadsAsAbsentAndStays();
    void worksFromAnyThread();
    void noTokenInTheClear();
    void lockedCollectionIsUnavailable();
    void renewedSessionOutlivesALockedKeyring();
    void eachBackendKeepsItsOwnSession();

private:
    QString m_service;
};

void KeychainStoreKeyringTest::initTestCase() {
    if (qEnvironmentVariable("VELOTTA_TEST_SESSION") != u"1")
        QSKIP("needs the throwaway keyring of scripts/with-test-session");
    if (QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty())
        QSKIP("secret-tool is not installed");
    qInstallMessageHandler(collectMessage);
    // The store's own log is on, so that the check below covers what it writes.
    QLoggingCategory::setFilterRules(QStringLiteral("velotta.store.debug=true"));
}

void KeychainStoreKeyringTest::init() {
    // A service of its own per test: nothing one test leaves behind can please another.
    static int counter = 0;
    m_service = QStringLiteral("app.velotta.sync.test%1").arg(++counter);
}

void KeychainStoreKeyringTest::cleanup() {
    for (const QString& key :
         {QStringLiteral("session"), KeychainStore::keyFor(QUrl(QStringLiteral("http://127.0.0.1:4321"))),
          KeychainStore::keyFor(QUrl(QStringLiteral("http://127.0.0.1:4322")))}) {
        secretTool(
            {QStringLiteral("clear"), QStringLiteral("server"), m_service, QStringLiteral("user"), key});
    }
}

// A session issued by a stand-in never sits where the app would take it for the real backend's, and
// the other way round; removing one leaves the other.
void KeychainStoreKeyringTest::eachBackendKeepsItsOwnSession() {
    const QUrl standIn(QStringLiteral("http://127.0.0.1:4321"));
    const QUrl other(QStringLiteral("http://127.0.0.1:4322"));
    const QString standInKey = KeychainStore::keyFor(standIn);
    KeychainStore own(m_service);
    KeychainStore fromStandIn(m_service, KeychainStore::defaultTimeout, standInKey);
    KeychainStore fromOther(m_service, KeychainStore::defaultTimeout, KeychainStore::keyFor(other));

    const RiderSession demo = session(QStringLiteral("demo"));
    fromStandIn.save(demo);
    QCOMPARE(fromStandIn.load(), std::optional(demo));
    QCOMPARE(own.lookup().state, SessionStore::Lookup::State::empty);
    QCOMPARE(fromOther.lookup().state, SessionStore::Lookup::State::empty);
    QCOMPARE(items(m_service).size(), 0);
    QCOMPARE(items(m_service, standInKey).size(), 1);

    const RiderSession real = session(QStringLiteral("real"));
    own.save(real);
    QCOMPARE(own.load(), std::optional(real));
    QCOMPARE(fromStandIn.load(), std::optional(demo));
    own.save(std::nullopt);
    QCOMPARE(fromStandIn.load(), std::optional(demo));
    fromStandIn.save(std::nullopt);
    QCOMPARE(items(m_service, standInKey).size(), 0);
}

void KeychainStoreKeyringTest::roundTrip_data() {
    QTest::addColumn<std::optional<QString>>("email");
    QTest::newRow("e-mail") << std::optional(QStringLiteral("rider@example.com"));
    QTest::newRow("no e-mail") << std::optional<QString>();
}

void KeychainStoreKeyringTest::roundTrip() {
    QFETCH(std::optional<QString>, email);
    KeychainStore store(m_service);
    const RiderSession saved = session(QStringLiteral("round"), email);
    store.save(saved);

    const auto loaded = store.load();
    QVERIFY(loaded);
    QCOMPARE(*loaded, saved);
    QCOMPARE(loaded->expiresAt.referenceSeconds(), 787654321.123456789);
    QCOMPARE(store.lookup().state, SessionStore::Lookup::State::found);

    // One item, holding exactly the stored form, as seen from outside.
    const auto stored = items(m_service);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().secret.toUtf8(), KeychainStore::encode(saved).value());
    QCOMPARE(stored.first().secret.contains(QLatin1String("\"email\"")), email.has_value());
}

void KeychainStoreKeyringTest::secondSaveReplacesTheFirst() {
    KeychainStore store(m_service);
    const RiderSession first = session(QStringLiteral("first"));
    const RiderSession second = session(QStringLiteral("second"), std::nullopt);
    store.save(first);
    store.save(second);

    const auto stored = items(m_service);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().secret.toUtf8(), KeychainStore::encode(second).value());
    QCOMPARE(store.load(), std::optional(second));
}

// Every pass looks the session up, and each reading of the secret through the secret-store library
// costs memory that is never given back: an item unchanged since it was read is not read again, while
// one replaced or removed by another program is.
void KeychainStoreKeyringTest::unchangedItemIsReadOnce() {
    KeychainStore store(m_service);
    const RiderSession first = session(QStringLiteral("first"));
    store.save(first);
    // A reading made within the second the item was written is not kept; a later one is.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const int before = store.secretReads();
            return store.load() == std::optional(first) && store.secretReads() == before;
        }(),
        5000);
    const int reads = store.secretReads();
    for (int pass = 0; pass < 50; ++pass) {
        QCOMPARE(store.load(), std::optional(first));
    }
    QCOMPARE(store.secretReads(), reads);

    // Replaced by another program with the attributes the store writes: read again at once.
    const RiderSession second = session(QStringLiteral("second"));
    int exitCode = -1;
    secretTool({QStringLiteral("store"), QStringLiteral("--label=Velotta Sync"), QStringLiteral("xdg:schema"),
                QStringLiteral("org.qt.keychain"), QStringLiteral("server"), m_service,
                QStringLiteral("user"), QStringLiteral("session"), QStringLiteral("type"),
                QStringLiteral("plaintext")},
               KeychainStore::encode(second).value(), &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(items(m_service).size(), 1);
    QCOMPARE(store.load(), std::optional(second));

    // Removed by another program: nothing is found.
    secretTool({QStringLiteral("clear"), QStringLiteral("server"), m_service, QStringLiteral("user"),
                QStringLiteral("session")});
    QCOMPARE(store.lookup().state, SessionStore::Lookup::State::empty);
    store.save(first);
    QCOMPARE(store.load(), std::optional(first));
}

void KeychainStoreKeyringTest::savingNothingRemovesTheItem() {
    KeychainStore store(m_service);
    store.save(std::nullopt); // nothing stored yet: no harm
    QCOMPARE(store.lookup().state, SessionStore::Lookup::State::empty);

    store.save(session(QStringLiteral("gone")));
    QCOMPARE(items(m_service).size(), 1);
    store.save(std::nullopt);
    QCOMPARE(items(m_service).size(), 0);
    const auto lookup = store.lookup();
    QCOMPARE(lookup.state, SessionStore::Lookup::State::empty);
    QVERIFY(!store.load());
}

void KeychainStoreKeyringTest::malformedItemLoadsAsAbsentAndStays_data() {
    QTest::addColumn<QByteArray>("secret");
    QTest::newRow("expiresAt as text")
        << QByteArray(R"({"accessToken":"a","refreshToken":"r","expiresAt":"soon"})");
    QTest::newRow("no refreshToken") << QByteArray(R"({"accessToken":"a","expiresAt":1.5})");
    QTest::newRow("not JSON") << QByteArray("not json at all");
}

void KeychainStoreKeyringTest::malformedItemLoadsAsAbsentAndStays() {
    QFETCH(QByteArray, secret);
    // The same attributes the store writes, so the store finds this item as its own.
    int exitCode = -1;
    secretTool({QStringLiteral("store"), QStringLiteral("--label=broken"), QStringLiteral("xdg:schema"),
                QStringLiteral("org.qt.keychain"), QStringLiteral("server"), m_service,
                QStringLiteral("user"), QStringLiteral("session"), QStringLiteral("type"),
                QStringLiteral("plaintext")},
               secret, &exitCode);
    QCOMPARE(exitCode, 0);

    KeychainStore store(m_service);
    QVERIFY(!store.load());
    QCOMPARE(store.lookup().state, SessionStore::Lookup::State::empty);
    auto stored = items(m_service);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().secret.toUtf8(), secret);

    // The next save takes its place.
    const RiderSession fresh = session(QStringLiteral("fresh"));
    store.save(fresh);
    stored = items(m_service);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(store.load(), std::optional(fresh));
}

void KeychainStoreKeyringTest::worksFromAnyThread() {
    auto store = std::make_shared<KeychainStore>(m_service);
    const RiderSession saved = session(QStringLiteral("threads"));

    // A thread without any event loop.
    std::thread plain([store, saved] { store->save(saved); });
    plain.join();

    // A QThread running its own event loop, like the sync engine's, while the main thread waits.
    QThread engine;
    engine.start();
    QObject context;
    context.moveToThread(&engine);
    std::optional<RiderSession> fromEngine;
    QMetaObject::invokeMethod(
        &context, [store, &fromEngine] { fromEngine = store->load(); }, Qt::BlockingQueuedConnection);
    engine.quit();
    engine.wait();
    QCOMPARE(fromEngine, std::optional(saved));

    // And the main thread, with no event loop running.
    QCOMPARE(store->load(), std::optional(saved));
}

void KeychainStoreKeyringTest::noTokenInTheClear() {
    KeychainStore store(m_service);
    const RiderSession saved = session(QStringLiteral("clear"));
    store.save(saved);
    QCOMPARE(store.load(), std::optional(saved));

    // The keyring files are encrypted; no plain-text fallback file was written anywhere.
    int scanned = 0;
    QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QByteArray content = file.readAll();
        QVERIFY2(!content.contains(saved.accessToken.toUtf8()), qPrintable(file.fileName()));
        QVERIFY2(!content.contains(saved.refreshToken.toUtf8()), qPrintable(file.fileName()));
        ++scanned;
    }
    QVERIFY(scanned > 0); // the keyring's own file is there
    QMutexLocker lock(&messagesMutex);
    for (const QString& message : std::as_const(messages)) {
        QVERIFY2(!message.contains(QLatin1String("access-")) && !message.contains(QLatin1String("refresh-")),
                 "a token reached the log");
    }
    QVERIFY(messages.contains(QStringLiteral("session saved for \"%1\"").arg(m_service)));
}

void KeychainStoreKeyringTest::lockedCollectionIsUnavailable() {
    if (qEnvironmentVariableIsEmpty("VELOTTA_TEST_KEYRING_PASSWORD"))
        QSKIP("needs the keyring password of scripts/with-test-session");
    KeychainStore store(m_service, 2000ms);
    const RiderSession saved = session(QStringLiteral("locked"));
    store.save(saved);

    QVERIFY(setLocked(true));
    auto relock = qScopeGuard([] { setLocked(false); });
    const auto lookup = store.lookup();
    QCOMPARE(lookup.state, SessionStore::Lookup::State::unavailable);
    QVERIFY(!store.load());
    // Nothing about a locked store removes or replaces what it holds.
    store.save(std::nullopt);
    store.save(session(QStringLiteral("refused")));

    QVERIFY(setLocked(false));
    QCOMPARE(store.load(), std::optional(saved));
    QCOMPARE(items(m_service).size(), 1);
}

void KeychainStoreKeyringTest::renewedSessionOutlivesALockedKeyring() {
    if (qEnvironmentVariableIsEmpty("VELOTTA_TEST_KEYRING_PASSWORD"))
        QSKIP("needs the keyring password of scripts/with-test-session");
    auto keychain = std::make_shared<KeychainStore>(m_service, 2000ms);
    SessionCache store(keychain);
    const RiderSession spent = session(QStringLiteral("spent"));
    QVERIFY(store.write(spent));

    // The keyring locks while a pass renews the session: the renewed one is the only one that works.
    QVERIFY(setLocked(true));
    auto relock = qScopeGuard([] { setLocked(false); });
    RiderSession renewed = session(QStringLiteral("renewed"));
    renewed.localExpiresAt = Instant::fromReferenceSeconds(787657921.5);
    QVERIFY(!keychain->write(renewed)); // the keyring says it did not take it
    QVERIFY(!store.write(renewed));
    const auto whileLocked = store.lookup();
    QCOMPARE(whileLocked.state, SessionStore::Lookup::State::found);
    QCOMPARE(whileLocked.session, std::optional(renewed));
    QVERIFY(whileLocked.held);

    // Unlocked, the next read leaves it in the keyring, where a restart finds it.
    QVERIFY(setLocked(false));
    QCOMPARE(store.lookup().session, std::optional(renewed));
    QVERIFY(!store.holding());
    QCOMPARE(KeychainStore(m_service).load(), std::optional(renewed));
    QCOMPARE(items(m_service).size(), 1);
}

QTEST_GUILESS_MAIN(KeychainStoreKeyringTest)
#include "tst_keychainstore_keyring.moc"
