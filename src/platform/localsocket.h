#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace velotta {

// One end of a local stream connection with another process of this user, as LocalServer hands it
// out: bytes in and out without ever blocking, driven by the event loop. The single-copy guard talks
// through it, so that the app needs nothing of Qt's network module for it.
class LocalSocket : public QObject {
    Q_OBJECT
public:
    ~LocalSocket() override;

    // Open, and not closing.
    bool isConnected() const;

    // What has arrived and not been read yet.
    qsizetype bytesAvailable() const { return m_in.size(); }
    bool canReadLine() const { return m_in.contains('\n'); }
    // The bytes up to and with the first '\n', but at most maxSize of them.
    QByteArray readLine(qsizetype maxSize);
    // From now on what the peer sends is read and dropped (its end is still noticed), so a peer
    // that keeps writing after its request fills no memory.
    void discardInput();

    // Queues bytes to send; they leave as the peer takes them.
    void write(QByteArrayView bytes);
    // Sends now what the peer takes without waiting, so an answer leaves even if the event loop is
    // busy next; the rest follows from the event loop. False once the connection has broken.
    bool flush();
    // Ends the connection once everything written has left.
    void close();
    // Ends it now; what was not sent yet is dropped.
    void abort();

    // From another process: connects to the server listening at path (trying again until deadline
    // while none does: it may hold its lock but not listen yet), sends request and returns the
    // first line of the answer, its '\n' included. Empty when no server of this user answered a
    // line of at most maxReply bytes before the deadline. Blocks; no event loop needed.
    static QByteArray ask(const QString& path, QByteArrayView request, const QDeadlineTimer& deadline,
                          qsizetype maxReply);

signals:
    void readyRead();
    // The connection ended: the peer closed it, it broke, or it was closed or aborted here. Once.
    void disconnected();

private:
    friend class LocalServer;
    LocalSocket(qintptr descriptor, QObject* parent);
    void receive();
    void finish();

    int m_fd = -1;
    QSocketNotifier* m_reader = nullptr;
    QSocketNotifier* m_writer = nullptr;
    QByteArray m_in;
    QByteArray m_out;
    qsizetype m_sent = 0; // how much of m_out has left
    bool m_closing = false;
    bool m_discarding = false;
};

} // namespace velotta
