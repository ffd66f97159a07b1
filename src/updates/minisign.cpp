/*
 * Checks minisign signatures over bytes in memory or over a file. Both entry points first call
 * parse(), which takes key and signature file apart and fixes their sizes, then build the signed
 * bytes and pass them to finish(), which checks both signatures. Any failure gives an empty
 * optional without saying which check failed.
 */
#include "updates/minisign.h"

#include "updates/regularfile.h"

#include <QList>
#include <cerrno>
#include <sodium.h>
#include <unistd.h>

namespace velotta::Minisign {

namespace {

constexpr qsizetype keyIdSize = 8;
constexpr qsizetype publicKeySize = crypto_sign_PUBLICKEYBYTES;
constexpr qsizetype signatureSize = crypto_sign_BYTES;
constexpr char trustedPrefix[] = "trusted comment: ";

// Allows white space around the text, but any invalid character inside it fails the whole decoding
// instead of being skipped.
std::optional<QByteArray> strictBase64(const QByteArray& text) {
    auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

// libsodium gets no lengths for signature and key and reads 64 and 32 bytes, so both must have
// these sizes already. parse() sees to that.
bool verifyDetached(const QByteArray& signature, const QByteArray& message, const QByteArray& key) {
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

// A signature file whose key id matches the key, taken apart.
struct Parsed {
    QByteArray keyBytes;
    bool prehashed = false;
    QByteArray signature;
    QByteArray trusted;
    QByteArray global;
};

std::optional<Parsed> parse(const QByteArray& publicKey, const QByteArray& signatureFile) {
    // May be called again and again: it returns 1 when the library is already set up, and only a
    // negative value is a failure.
    if (sodium_init() < 0) {
        return std::nullopt;
    }
    const auto key = strictBase64(publicKey);
    // The decoded key is 2 bytes of algorithm, 8 of key id and 32 of key, 42 in all.
    if (!key || key->size() != 2 + keyIdSize + publicKeySize || !key->startsWith("Ed")) {
        return std::nullopt;
    }
    QList<QByteArray> lines = signatureFile.split('\n');
    for (auto& line : lines) {
        // The trusted comment is part of the signed bytes, so a carriage return left by a CRLF
        // file would make it fail.
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    if (lines.size() < 4 || !lines[0].startsWith("untrusted comment:") ||
        !lines[2].startsWith(trustedPrefix)) {
        return std::nullopt;
    }
    const auto signature = strictBase64(lines[1]);
    const auto global = strictBase64(lines[3]);
    // The signature has the same 10 leading bytes as the key, 74 in all, while the global one is
    // the bare 64.
    if (!signature || signature->size() != 2 + keyIdSize + signatureSize || !global ||
        global->size() != signatureSize) {
        return std::nullopt;
    }
    // The id only tells which key was meant; it proves nothing by itself.
    if (signature->mid(2, keyIdSize) != key->mid(2, keyIdSize)) {
        return std::nullopt;
    }
    const QByteArray algorithm = signature->left(2);
    if (algorithm != "ED" && algorithm != "Ed") {
        return std::nullopt;
    }
    Parsed parsed;
    parsed.keyBytes = key->mid(2 + keyIdSize);
    parsed.prehashed = algorithm == "ED";
    parsed.signature = signature->mid(2 + keyIdSize);
    // sizeof counts the closing zero, so 18 - 1 skips the 17 characters of the prefix, its
    // trailing space included.
    parsed.trusted = lines[2].mid(qsizetype(sizeof(trustedPrefix) - 1));
    parsed.global = *global;
    return parsed;
}

// The signed text: the message itself, or its BLAKE2b-512 hash when prehashed.
std::optional<QString> finish(const Parsed& parsed, const QByteArray& signedBytes) {
    // The second signature covers the first one plus the trusted comment, so a comment can't be
    // changed or moved to another signature. An empty comment still gives a present optional, so
    // callers must test the optional, not the text.
    if (!verifyDetached(parsed.signature, signedBytes, parsed.keyBytes) ||
        !verifyDetached(parsed.global, parsed.signature + parsed.trusted, parsed.keyBytes)) {
        return std::nullopt;
    }
    return QString::fromUtf8(parsed.trusted);
}

} // namespace

std::optional<QString> verify(const QByteArray& publicKey, const QByteArray& message,
                              const QByteArray& signatureFile) {
    const auto parsed = parse(publicKey, signatureFile);
    if (!parsed) {
        return std::nullopt;
    }
    if (!parsed->prehashed) {
        return finish(*parsed, message);
    }
    QByteArray hash(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), static_cast<size_t>(hash.size()),
                       reinterpret_cast<const unsigned char*>(message.constData()),
                       static_cast<unsigned long long>(message.size()), nullptr, 0);
    return finish(*parsed, hash);
}

std::optional<QString> verifyFile(const QByteArray& publicKey, const QString& path,
                                  const QByteArray& signatureFile, qint64 maxBytes) {
    const auto parsed = parse(publicKey, signatureFile);
    if (!parsed) {
        return std::nullopt;
    }
    if (!parsed->prehashed) {
        // A pure signature is made over the message itself, so the whole file has to be in memory.
        const auto message = RegularFile::read(path, maxBytes);
        return message ? finish(*parsed, *message) : std::nullopt;
    }
    const int fd = RegularFile::openForReading(path);
    if (fd < 0) {
        return std::nullopt;
    }
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Counts the bytes really read, so a file that grows meanwhile is still held to the limit.
        // With a limit of 10, reads of 6 and 5 make 11 and fail; exactly 10 passes.
        if (got < 0 || (total += got) > maxBytes) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buffer.constData()),
                                  static_cast<unsigned long long>(got));
    }
    ::close(fd);
    QByteArray hash(crypto_generichash_BYTES_MAX, '\0');
    // The length must be the one given to init; 64 bytes is the 512-bit hash that prehashed
    // signatures cover.
    crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(hash.data()), size_t(hash.size()));
    return finish(*parsed, hash);
}

} // namespace velotta::Minisign
