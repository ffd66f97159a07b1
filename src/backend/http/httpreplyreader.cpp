/*
 * Parses one HTTP/1.x reply incrementally, however the bytes are split between calls. feed appends
 * to m_pending and parse consumes from its front: first the head, which fixes how the body is
 * delimited, then the body into m_body. Progress is kept in members, so running out of input just
 * returns and the next feed resumes there. Once the state is no longer reading, nothing more is
 * parsed, and bytes after the reply stay in m_pending.
 */
#include "backend/http/httpreplyreader.h"

#include <QList>
#include <algorithm>
#include <optional>

namespace velotta {

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Stricter than toLongLong, which also accepts a sign and surrounding spaces.
bool isDecimal(const QByteArray& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The comma-separated tokens of a header value, trimmed and lower-cased.
QList<QByteArray> tokens(const QByteArray& value) {
    QList<QByteArray> result;
    for (const QByteArray& token : value.split(','))
        result.append(token.trimmed().toLower());
    return result;
}

} // namespace

HttpReplyReader::State HttpReplyReader::feed(const QByteArray& bytes) {
    m_pending += bytes;
    if (m_state == State::reading)
        parse();
    return m_state;
}

// The end of the connection completes a reply only when the body has no other delimiter; a missing
// head, a short length or an unfinished chunk means the reply was cut off.
HttpReplyReader::State HttpReplyReader::closed() {
    if (m_state != State::reading)
        return m_state;
    if (m_headDone && m_bodyKind == BodyKind::untilClose) {
        m_closeAfter = true;
        m_state = State::done;
    } else {
        fail();
    }
    return m_state;
}

void HttpReplyReader::parse() {
    while (m_state == State::reading) {
        if (!m_headDone) {
            const qsizetype end = m_pending.indexOf("\r\n\r\n");
            // A terminator starting at exactly maxHeadBytes is still allowed and ends 4 bytes
            // later, so failure without one has to wait until more than maxHeadBytes + 3 bytes are
            // pending.
            if (end < 0 || end > maxHeadBytes) {
                if (end > maxHeadBytes || m_pending.size() > maxHeadBytes + 3)
                    fail();
                return;
            }
            const QByteArray head = m_pending.left(end);
            m_pending.remove(0, end + 4);
            if (!parseHead(head)) {
                fail();
                return;
            }
            continue; // an interim reply (1xx) is followed by the real one
        }
        if (!parseBody())
            return;
        // parseBody may have failed the reply itself; only a state still at reading becomes done.
        if (m_state == State::reading)
            m_state = State::done;
    }
}

// Returns true for an interim reply without setting m_headDone, so parse reads another head next.
// For a final reply it sets the status and the body's framing; false makes parse fail the reply.
bool HttpReplyReader::parseHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray statusLine = lines.value(0).chopped(lines.value(0).endsWith('\r') ? 1 : 0);
    // "HTTP/1.x NNN reason"
    if (statusLine.size() < 12 || !statusLine.startsWith("HTTP/1.") || statusLine.at(8) != ' ' ||
        !isDecimal(statusLine.mid(9, 3)) || (statusLine.size() > 12 && statusLine.at(12) != ' '))
        return false;
    const int status = statusLine.mid(9, 3).toInt();
    const bool http10 = statusLine.at(7) == '0';
    if (status < 100)
        return false;
    if (status < 200)
        return status != 101; // we never ask to switch protocols

    std::optional<qint64> length;
    bool chunked = false;
    bool keepAlive10 = false;
    bool closeAfter = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            // Fifteen digits always fit a qint64. A repeated field is accepted only if it states
            // the same number, since otherwise the end of the body would be ambiguous.
            if (!isDecimal(value) || value.size() > 15)
                return false;
            const qint64 stated = value.toLongLong();
            if (length && *length != stated)
                return false;
            length = stated;
        } else if (name == "transfer-encoding") {
            // We ask for no encoding: only chunked framing, last, is understood.
            const QList<QByteArray> codings = tokens(value);
            if (codings.isEmpty() || codings.last() != "chunked")
                return false;
            chunked = true;
        } else if (name == "content-encoding") {
            // Nothing here decompresses, so an encoded body would reach the caller as unreadable
            // bytes.
            if (!value.isEmpty() && value.compare("identity", Qt::CaseInsensitive) != 0)
                return false;
        } else if (name == "connection") {
            const QList<QByteArray> options = tokens(value);
            closeAfter = closeAfter || options.contains("close");
            keepAlive10 = options.contains("keep-alive");
        }
    }
    // HTTP/1.0 closes after the reply unless keep-alive is stated; HTTP/1.1 stays open unless
    // close is.
    if (http10 && !keepAlive10)
        closeAfter = true;

    m_headDone = true;
    m_closeAfter = closeAfter;
    m_status = status;
    // The order matters: these statuses have no body whatever the fields say, and chunked framing
    // overrides a stated length.
    if (status == 204 || status == 304) {
        m_bodyKind = BodyKind::none;
    } else if (chunked) {
        m_bodyKind = BodyKind::chunked;
        m_chunkState = ChunkState::size;
    } else if (length) {
        // Checked before the reserve below, so a huge stated length cannot cause a huge
        // allocation.
        if (*length > m_maxReply)
            return false;
        m_bodyKind = BodyKind::length;
        m_left = *length;
        m_body.reserve(static_cast<qsizetype>(*length));
    } else {
        m_bodyKind = BodyKind::untilClose;
    }
    return true;
}

// True means the body is complete; false means that more input is needed or that the reply has
// failed, which m_state tells apart.
bool HttpReplyReader::parseBody() {
    switch (m_bodyKind) {
    case BodyKind::none:
        return true;
    case BodyKind::length: {
        // Takes no more than the body still lacks: with 2 bytes left and "deXY" pending, "de" is
        // taken and "XY" stays.
        const qsizetype take = static_cast<qsizetype>(std::min<qint64>(m_left, m_pending.size()));
        m_body += m_pending.left(take);
        m_pending.remove(0, take);
        m_left -= take;
        return m_left == 0;
    }
    case BodyKind::untilClose:
        m_body += m_pending;
        m_pending.clear();
        if (m_body.size() > m_maxReply)
            fail();
        return false; // ends when the server closes
    case BodyKind::chunked:
        return parseChunked();
    }
    return false;
}

// Cycles through size, data and dataEnd until a zero size leads to the trailer. For
// "4\r\nWiki\r\n0\r\n\r\n", m_left becomes 4, "Wiki" is copied, its line end is removed, 0 selects
// the trailer, and the empty line ends the body.
bool HttpReplyReader::parseChunked() {
    while (m_state == State::reading) {
        switch (m_chunkState) {
        case ChunkState::size:
        case ChunkState::trailer: {
            const qsizetype end = m_pending.indexOf("\r\n");
            // Same reasoning as for the head, with a 2-byte terminator: hence maxLineBytes + 1.
            if (end < 0 || end > maxLineBytes) {
                if (end > maxLineBytes || m_pending.size() > maxLineBytes + 1)
                    fail();
                return false;
            }
            QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 2);
            if (m_chunkState == ChunkState::trailer) {
                if (line.isEmpty())
                    return true;
                continue; // trailer fields are not used
            }
            const qsizetype extension = line.indexOf(';');
            if (extension >= 0)
                line.truncate(extension);
            line = line.trimmed();
            // Fifteen hex digits are 60 bits, so neither m_left nor its sum with the body size
            // below can overflow. The digit check also refuses a sign or "0x", which the
            // conversion might accept.
            if (line.isEmpty() || line.size() > 15 || !std::all_of(line.begin(), line.end(), isHexDigit)) {
                fail();
                return false;
            }
            m_left = line.toLongLong(nullptr, 16);
            if (m_left == 0) {
                m_chunkState = ChunkState::trailer;
            } else if (m_body.size() + m_left > m_maxReply) {
                fail();
                return false;
            } else {
                m_chunkState = ChunkState::data;
            }
            break;
        }
        case ChunkState::data: {
            const qsizetype take = static_cast<qsizetype>(std::min<qint64>(m_left, m_pending.size()));
            m_body += m_pending.left(take);
            m_pending.remove(0, take);
            m_left -= take;
            // The chunk goes on in the next feed; m_left and m_chunkState carry the position.
            if (m_left > 0)
                return false;
            m_chunkState = ChunkState::dataEnd;
            break;
        }
        case ChunkState::dataEnd:
            // The line end itself may be split between two feeds, so one lone byte is not yet an
            // error.
            if (m_pending.size() < 2)
                return false;
            if (!m_pending.startsWith("\r\n")) {
                fail();
                return false;
            }
            m_pending.remove(0, 2);
            m_chunkState = ChunkState::size;
            break;
        }
    }
    return false;
}

} // namespace velotta
