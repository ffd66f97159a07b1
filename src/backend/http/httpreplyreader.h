#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <utility>

namespace velotta {

// Reads one HTTP/1.1 reply from the bytes of a connection as they arrive: the status line, the
// header fields and a body framed by Content-Length, by chunks, or by the end of the connection.
// Interim (1xx) replies are skipped. Whatever it cannot read with certainty is a failure, never a
// reply: a malformed head, a head or chunk line over its cap, a body over maxReplyBytes, an
// encoding other than identity or chunked, or conflicting lengths. No I/O; used by HttpConnection
// and driven with raw bytes by the fuzzer.
//
// Part of HttpConnection's performance exception (docs/benchmarks.md, "Performance exceptions"):
// the reply parsing QNetworkAccessManager would otherwise do, kept apart so that it can be fuzzed.
class HttpReplyReader {
public:
    enum class State { reading, done, failed };

    // A reply's status line and header fields, and one line of chunked framing.
    static constexpr qsizetype maxHeadBytes = 64 * 1024;
    static constexpr qsizetype maxLineBytes = 4 * 1024;

    explicit HttpReplyReader(qint64 maxReplyBytes = 0)
        : m_maxReply(maxReplyBytes) {}

    // Takes the next bytes of the connection. Once done or failed, further bytes only gather in
    // leftover().
    State feed(const QByteArray& bytes);
    // The peer closed the connection: a body that runs until then is complete; anything else
    // unfinished has failed.
    State closed();

    State state() const { return m_state; }
    int status() const { return m_status; } // once the head is read
    const QByteArray& body() const { return m_body; }
    QByteArray takeBody() { return std::exchange(m_body, QByteArray()); }
    // The reply asked for the connection to be closed after it (Connection: close, HTTP/1.0
    // without keep-alive, or a body that ran until the end).
    bool closeAfter() const { return m_closeAfter; }
    // Bytes received after the end of the reply.
    const QByteArray& leftover() const { return m_pending; }

private:
    enum class BodyKind { none, length, chunked, untilClose };
    enum class ChunkState { size, data, dataEnd, trailer };

    void parse();
    bool parseHead(const QByteArray& head);
    bool parseBody();
    bool parseChunked();
    void fail() { m_state = State::failed; }

    qint64 m_maxReply = 0;
    State m_state = State::reading;
    QByteArray m_pending; // bytes read, not yet parsed
    bool m_headDone = false;
    bool m_closeAfter = false;
    BodyKind m_bodyKind = BodyKind::none;
    qint64 m_left = 0;
    ChunkState m_chunkState = ChunkState::size;
    int m_status = 0;
    QByteArray m_body;
};

} // namespace velotta
