#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace velotta {

class LocalSocket;

// Listens on a local stream socket, a file in the file system, for other processes of this user:
// the socket file is open to its owner alone, and a connection from a process of another user is
// closed as soon as it is taken. Driven by the event loop; never blocks.
//
// A performance exception (docs/benchmarks.md, "Performance exceptions"). It replaces QLocalServer,
// which is QtNetwork: Debian's QtNetwork loads Kerberos, GSSAPI, libproxy and libresolv with it,
// about 2 MiB resident in a tray app that otherwise loads the network only at its first request
// (idle 28.7 → 27.2 MiB, 1.181 → 1.115 times a bare tray icon, bench/ui). LocalSocket is its
// connection; both speak exactly what QLocalSocket peers speak.
class LocalServer : public QObject {
    Q_OBJECT
public:
    explicit LocalServer(QObject* parent = nullptr);
    ~LocalServer() override;

    // Removes what is at path (a socket file left by a process that died, or anything else that is
    // not a folder), for a caller that knows nobody listens there any more.
    static void removeStale(const QString& path);

    // Starts listening at path, whose folder only this user may enter; the socket file has mode
    // 0600. False, with nothing left behind, when that cannot be done (something is in the way,
    // the path is too long for a socket).
    bool listen(const QString& path);
    bool isListening() const { return m_fd >= 0; }
    // Stops listening and removes the socket file. Connections taken already stay open; those not
    // taken yet are closed.
    void close();

    // Connections accepted but not taken yet, beyond which new callers wait in the kernel's queue.
    void setMaxPendingConnections(int count);
    // The next connection accepted, a child of this server until given another parent; null when
    // there is none.
    LocalSocket* nextPendingConnection();

signals:
    // Connections wait to be taken.
    void newConnection();

private:
    void accept();
    void watch();

    int m_fd = -1;
    QByteArray m_path;
    // The socket file as listen() made it, so close() never removes another one put in its place.
    quint64 m_device = 0;
    quint64 m_inode = 0;
    QSocketNotifier* m_notifier = nullptr;
    QList<LocalSocket*> m_pending;
    int m_maxPending = 30;
    bool m_resting = false; // out of descriptors: accepting again a little later
};

} // namespace velotta
