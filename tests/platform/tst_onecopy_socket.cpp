// The single-copy guard's socket: LocalServer and LocalSocket against peers that behave badly, and
// LocalSocket::ask() against servers that do. Qt's own local socket stands in for an older copy.
#include "platform/localserver.h"
#include "platform/localsocket.h"

#include "rawpeer.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <thread>

using namespace velotta;
using namespace std::chrono_literals;

namespace {

// The longest answer the tests of ask() take.
constexpr qsizetype maxReply = 64;

// Bytes that differ from one place to the next, so that a lost, doubled or reordered piece shows.
QByteArray pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 251) % 256);
    return bytes;
}

// A listening socket of the test's own, for a server the code under test is the client of.
int listenAt(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 8) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Blocking reads until a '\n' (or the end) arrived.
QByteArray readRequest(int fd) {
    QByteArray request;
    char chunk[64 * 1024];
    ssize_t n = 0;
    while (!request.contains('\n') && (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0)
        request.append(chunk, n);
    return request;
}

// Sends bytes one at a time, each once the other end has read the one before, so they arrive as
// separate pieces.
void sendInPieces(int fd, QByteArrayView bytes) {
    QElapsedTimer bound;
    bound.start();
    for (const char byte : bytes) {
        if (::send(fd, &byte, 1, MSG_NOSIGNAL) != 1)
            return;
        int queued = 1;
        while (::ioctl(fd, SIOCOUTQ, &queued) == 0 && queued > 0 && bound.elapsed() < 10'000)
            std::this_thread::yield();
    }
}

} // namespace

class OneCopySocketTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void socketFileIsTheOwnersAlone();
    void closeRemovesOnlyItsOwnFile_data();
    void closeRemovesOnlyItsOwnFile();
    void pendingConnectionsAreCapped();
    void writesArriveWhole_data();
    void writesArriveWhole();
    void peerGoesAway_data();
    void peerGoesAway();
    void askedServers_data();
    void askedServers();

private:
    QString path() const { return m_root->filePath(QStringLiteral("private/s.socket")); }
    // The server's end of a connection from peer.
    LocalSocket* accepted(LocalServer& server);
    std::unique_ptr<QTemporaryDir> m_root;
    struct sigaction m_formerPipeAction {};
};

void OneCopySocketTest::initTestCase() {
    QCOMPARE(::sigaction(SIGPIPE, nullptr, &m_formerPipeAction), 0);
}

void OneCopySocketTest::cleanupTestCase() {
    ::sigaction(SIGPIPE, &m_formerPipeAction, nullptr);
}

void OneCopySocketTest::init() {
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    QVERIFY(QDir(m_root->path()).mkdir(QStringLiteral("private")));
    QCOMPARE(::chmod(QFile::encodeName(m_root->filePath(QStringLiteral("private"))).constData(), 0700), 0);
    brokenPipes = 0;
    catchBrokenPipes();
}

LocalSocket* OneCopySocketTest::accepted(LocalServer& server) {
    QSignalSpy arrived(&server, &LocalServer::newConnection);
    LocalSocket* socket = server.nextPendingConnection();
    if (!socket && arrived.wait(5000))
        socket = server.nextPendingConnection();
    return socket;
}

void OneCopySocketTest::socketFileIsTheOwnersAlone() {
    // Whatever the process's umask would let through.
    const mode_t formerMask = ::umask(0);
    LocalServer server;
    const bool listening = server.listen(path());
    ::umask(formerMask);
    QVERIFY(listening);
    struct stat info {};
    QCOMPARE(::lstat(QFile::encodeName(path()).constData(), &info), 0);
    QVERIFY(S_ISSOCK(info.st_mode));
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
    QCOMPARE(info.st_uid, ::getuid());
}

void OneCopySocketTest::closeRemovesOnlyItsOwnFile_data() {
    QTest::addColumn<QString>("meanwhile"); // what happens at the path while the server listens
    QTest::addColumn<bool>("kept");         // a file is at the path after close()

    QTest::newRow("nothing") << "nothing" << false;
    QTest::newRow("another file in its place") << "replaced" << true;
    QTest::newRow("removed by someone else") << "removed" << false;
}

void OneCopySocketTest::closeRemovesOnlyItsOwnFile() {
    QFETCH(QString, meanwhile);
    QFETCH(bool, kept);
    LocalServer server;
    QVERIFY(server.listen(path()));
    if (meanwhile != u"nothing")
        QVERIFY(QFile::remove(path()));
    if (meanwhile == u"replaced") {
        QFile other(path());
        QVERIFY(other.open(QIODevice::WriteOnly));
    }
    server.close();
    QVERIFY(!server.isListening());
    QCOMPARE(QFileInfo::exists(path()), kept);
    // And it can listen there again.
    LocalServer::removeStale(path());
    QVERIFY(server.listen(path()));
    RawPeer peer(path());
    QVERIFY(peer.isConnected());
    QVERIFY(accepted(server));
}

void OneCopySocketTest::pendingConnectionsAreCapped() {
    LocalServer server;
    server.setMaxPendingConnections(2);
    QVERIFY(server.listen(path()));
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 5; ++i) {
        peers.push_back(std::make_unique<RawPeer>(path()));
        QVERIFY(peers.back()->isConnected());
    }
    // Taken a batch at a time: the others wait in the kernel's queue until there is room.
    QList<int> batches;
    std::vector<std::unique_ptr<LocalSocket>> taken;
    QSignalSpy arrived(&server, &LocalServer::newConnection);
    while (taken.size() < peers.size() && arrived.wait(5000)) {
        int batch = 0;
        while (LocalSocket* socket = server.nextPendingConnection()) {
            taken.emplace_back(socket);
            ++batch;
        }
        batches << batch;
    }
    QCOMPARE(batches, (QList<int>{2, 2, 1}));
}

void OneCopySocketTest::writesArriveWhole_data() {
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QString>("reader"); // "Qt" (QLocalSocket, as an older copy reads) or "raw"

    for (const char* reader : {"Qt", "raw"}) {
        QTest::addRow("a line, %s reader", reader) << qsizetype(6) << reader;
        // Far more than the kernel takes at once: most of it leaves from the event loop.
        QTest::addRow("1 MiB, %s reader", reader) << qsizetype(1024 * 1024) << reader;
        QTest::addRow("8 MiB, %s reader", reader) << qsizetype(8 * 1024 * 1024) << reader;
    }
}

void OneCopySocketTest::writesArriveWhole() {
    QFETCH(qsizetype, size);
    QFETCH(QString, reader);
    LocalServer server;
    QVERIFY(server.listen(path()));
    const QByteArray payload = pattern(size);

    QLocalSocket qtPeer;
    std::unique_ptr<RawPeer> rawPeer;
    if (reader == u"Qt") {
        qtPeer.connectToServer(path());
        QVERIFY(qtPeer.waitForConnected(2000));
    } else {
        rawPeer = std::make_unique<RawPeer>(path());
        QVERIFY(rawPeer->isConnected());
    }
    LocalSocket* socket = accepted(server);
    QVERIFY(socket);
    QSignalSpy ended(socket, &LocalSocket::disconnected);
    // In uneven pieces, as answers are put together.
    socket->write(QByteArrayView(payload).first(size / 3));
    socket->write(QByteArrayView(payload).sliced(size / 3));
    QVERIFY(socket->flush());
    socket->close();
    QVERIFY(!socket->isConnected());

    if (reader == u"Qt") {
        QSignalSpy closed(&qtPeer, &QLocalSocket::disconnected);
        QVERIFY(qtPeer.state() == QLocalSocket::UnconnectedState || closed.wait(30'000));
        QCOMPARE(qtPeer.readAll(), payload);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(rawPeer->ended(), 30'000);
        QCOMPARE(rawPeer->received(), payload);
    }
    QCOMPARE(ended.count(), 1);
}

void OneCopySocketTest::peerGoesAway_data() {
    QTest::addColumn<QString>("when");

    QTest::newRow("before its request") << "before its request";
    QTest::newRow("before the answer") << "before the answer";
    QTest::newRow("mid-answer") << "mid-answer";
    QTest::newRow("after a request nobody read") << "after a request nobody read";
}

void OneCopySocketTest::peerGoesAway() {
    QFETCH(QString, when);
    LocalServer server;
    QVERIFY(server.listen(path()));
    auto peer = std::make_unique<RawPeer>(path());
    QVERIFY(peer->isConnected());
    QPointer<LocalSocket> socket = accepted(server);
    QVERIFY(socket);
    QSignalSpy ended(socket.data(), &LocalSocket::disconnected);
    QSignalSpy readable(socket.data(), &LocalSocket::readyRead);
    const QByteArray answer = pattern(8 * 1024 * 1024);

    if (when == u"before its request") {
        peer.reset();
    } else if (when == u"before the answer") {
        peer.reset();
        // Nothing noticed yet: the answer runs into a connection that is gone.
        socket->write(answer);
        socket->flush();
    } else if (when == u"mid-answer") {
        socket->write(answer);
        QVERIFY(socket->flush());
        QVERIFY(socket->isConnected());
        QTRY_VERIFY(peer->ended() || !peer->received().isEmpty());
        QVERIFY(!peer->received().isEmpty());
        peer.reset();
    } else {
        QVERIFY(peer->send("status\n"));
        peer.reset();
    }
    QTRY_COMPARE(ended.count(), 1);
    QVERIFY(socket);
    QVERIFY(!socket->isConnected());
    QVERIFY(!socket->flush());
    // Bytes that were there before the end are still read.
    if (when == u"after a request nobody read") {
        QCOMPARE(readable.count(), 1);
        QCOMPARE(socket->readLine(100), QByteArray("status\n"));
    }
    // Closing or aborting what already ended changes nothing.
    socket->close();
    socket->abort();
    QCOMPARE(ended.count(), 1);
    QCOMPARE(int(brokenPipes), 0);

    // The server carries on.
    RawPeer next(path());
    QVERIFY(next.isConnected());
    LocalSocket* again = accepted(server);
    QVERIFY(again);
    QVERIFY(next.send("hello\n"));
    QSignalSpy arrived(again, &LocalSocket::readyRead);
    QVERIFY(again->canReadLine() || arrived.wait(5000));
    QCOMPARE(again->readLine(100), QByteArray("hello\n"));
}

void OneCopySocketTest::askedServers_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer"); // what the server sends after reading the request line
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("untilDeadline"); // ask() returns only at its deadline

    const QByteArray ping = "ping\n";
    const QByteArray longest = QByteArray(maxReply - 1, 'x') + '\n';
    QTest::newRow("answers") << "answers" << ping << QByteArray("pong\n") << QByteArray("pong\n") << false;
    QTest::newRow("answers in pieces") << "answers in pieces" << ping << QByteArray("pong and more\n")
                                       << QByteArray("pong and more\n") << false;
    QTest::newRow("answers with more than a line")
        << "answers" << ping << QByteArray("pong\nmore\n") << QByteArray("pong\n") << false;
    QTest::newRow("the longest answer") << "answers" << ping << longest << longest << false;
    QTest::newRow("an answer a byte too long") << "answers" << ping << QByteArray(maxReply, 'x') + '\n'
                                               << QByteArray() << false;
    QTest::newRow("an answer without its line end")
        << "answers" << ping << QByteArray("pong") << QByteArray() << false;
    // More than the kernel takes at once: the request leaves in parts.
    const QByteArray longRequest = QByteArray(4 * 1024 * 1024, 'r') + '\n';
    QTest::newRow("a long request arrives whole")
        << "answers" << longRequest << QByteArray("pong\n") << QByteArray("pong\n") << false;
    QTest::newRow("closes without answering") << "answers" << ping << QByteArray() << QByteArray() << false;
    QTest::newRow("accepts and never answers")
        << "never answers" << ping << QByteArray() << QByteArray() << true;
    QTest::newRow("never accepts") << "never accepts" << ping << QByteArray() << QByteArray() << true;
    QTest::newRow("a dead server's socket file") << "dead" << ping << QByteArray() << QByteArray() << true;
    QTest::newRow("nobody listens") << "none" << ping << QByteArray() << QByteArray() << true;
}

void OneCopySocketTest::askedServers() {
    QFETCH(QString, server);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, expected);
    QFETCH(bool, untilDeadline);

    int listening = -1;
    if (server != u"none") {
        listening = listenAt(path());
        QVERIFY(listening >= 0);
    }
    if (server == u"dead") {
        ::close(listening);
        listening = -1;
    }
    // The server runs in a thread of its own, since ask() blocks this one.
    int release[2] = {-1, -1};
    QCOMPARE(::pipe2(release, O_CLOEXEC), 0);
    QByteArray heard;
    std::thread thread;
    const bool accepts = server == u"answers" || server == u"answers in pieces" || server == u"never answers";
    if (accepts) {
        thread = std::thread([listening, &heard, answer, server, releaseEnd = release[0]] {
            const int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            heard = readRequest(fd);
            if (server == u"never answers") {
                pollfd wait{releaseEnd, POLLIN, 0};
                ::poll(&wait, 1, 60'000);
            } else if (server == u"answers in pieces") {
                sendInPieces(fd, answer);
            } else {
                ::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            }
            ::close(fd);
        });
    }

    const auto deadline = untilDeadline ? 700ms : 20'000ms;
    QElapsedTimer clock;
    clock.start();
    const QByteArray reply = LocalSocket::ask(path(), request, QDeadlineTimer(deadline), maxReply);
    const qint64 took = clock.elapsed();
    // Whatever the server thread waits for ends now.
    ::close(release[1]);
    if (listening >= 0)
        ::shutdown(listening, SHUT_RDWR);
    if (thread.joinable())
        thread.join();
    ::close(release[0]);
    if (listening >= 0)
        ::close(listening);

    QCOMPARE(reply, expected);
    if (accepts)
        QCOMPARE(heard, request);
    if (untilDeadline) {
        // It did wait, and it stopped waiting: never blocked for good.
        QVERIFY(took >= 700);
        QVERIFY2(took < 20'000, "ask() did not end at its deadline");
    }
    QCOMPARE(int(brokenPipes), 0);
}

QTEST_GUILESS_MAIN(OneCopySocketTest)

#include "tst_onecopy_socket.moc"
