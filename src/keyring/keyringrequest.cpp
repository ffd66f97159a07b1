/*
 * Turns a keyring job and its answer into bytes and back, for the streams between two processes.
 * Each message is a magic number followed by its fields in a fixed order, so encode() and decode()
 * of a type must change together. Decoding reads every field first, judges them afterwards and
 * yields a value only when the whole message holds up.
 */
#include "keyring/keyringrequest.h"

#include <QDataStream>
#include <QIODevice>

namespace velotta {

namespace {

// Both sides are built together; the magic catches a program talking to a helper of another build
// or to something that is not the helper at all.
constexpr quint32 requestMagic = 0x564b5251; // "VKRQ"
constexpr quint32 answerMagic = 0x564b414e;  // "VKAN"
constexpr auto streamVersion = QDataStream::Qt_6_0;

// Bytes left after the last field count as a failure, just as missing ones do.
bool wholeAndSound(const QDataStream& in) {
    return in.status() == QDataStream::Ok && in.atEnd();
}

} // namespace

QByteArray KeyringRequest::encode() const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << requestMagic << quint8(operation) << service << key << secret << qint64(timeout.count());
    return bytes;
}

std::optional<KeyringRequest> KeyringRequest::decode(const QByteArray& bytes) {
    // The helper reads at most one byte past the limit, so an oversized request arrives as 65537
    // bytes and ends here.
    if (bytes.size() > maxBytes) {
        return std::nullopt;
    }
    QDataStream in(bytes);
    in.setVersion(streamVersion);
    quint32 magic = 0;
    quint8 operation = 0;
    qint64 timeoutMs = 0;
    KeyringRequest request;
    in >> magic >> operation >> request.service >> request.key >> request.secret >> timeoutMs;
    // The operation is still a plain number: 0 or 4 would name no enumerator, so its range is
    // checked before the cast.
    if (!wholeAndSound(in) || magic != requestMagic || operation < quint8(Operation::read) ||
        operation > quint8(Operation::remove) || timeoutMs <= 0 || request.service.isEmpty() ||
        request.key.isEmpty()) {
        return std::nullopt;
    }
    request.operation = Operation(operation);
    request.timeout = std::chrono::milliseconds(timeoutMs);
    return request;
}

QByteArray KeyringAnswer::encode() const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << answerMagic << quint8(kind) << secret;
    return bytes;
}

std::optional<KeyringAnswer> KeyringAnswer::decode(const QByteArray& bytes) {
    if (bytes.size() > KeyringRequest::maxBytes) {
        return std::nullopt;
    }
    QDataStream in(bytes);
    in.setVersion(streamVersion);
    quint32 magic = 0;
    quint8 kind = 0;
    KeyringAnswer answer;
    in >> magic >> kind >> answer.secret;
    if (!wholeAndSound(in) || magic != answerMagic || kind < quint8(Kind::done) ||
        kind > quint8(Kind::unavailable)) {
        return std::nullopt;
    }
    answer.kind = Kind(kind);
    return answer;
}

} // namespace velotta
