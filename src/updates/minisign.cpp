#include "updates/minisign.h"

#include <QList>
#include <sodium.h>

namespace velotta::Minisign {

namespace {

constexpr qsizetype keyIdSize = 8;
constexpr qsizetype publicKeySize = crypto_sign_PUBLICKEYBYTES;
constexpr qsizetype signatureSize = crypto_sign_BYTES;
constexpr char trustedPrefix[] = "trusted comment: ";

std::optional<QByteArray> strictBase64(const QByteArray& text) {
    auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

bool verifyDetached(const QByteArray& signature, const QByteArray& message, const QByteArray& key) {
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

} // namespace

std::optional<QString> verify(const QByteArray& publicKey, const QByteArray& message,
                              const QByteArray& signatureFile) {
    if (sodium_init() < 0) {
        return std::nullopt;
    }
    const auto key = strictBase64(publicKey);
    if (!key || key->size() != 2 + keyIdSize + publicKeySize || !key->startsWith("Ed")) {
        return std::nullopt;
    }
    const QByteArray keyId = key->mid(2, keyIdSize);
    const QByteArray keyBytes = key->mid(2 + keyIdSize);

    QList<QByteArray> lines = signatureFile.split('\n');
    for (auto& line : lines) {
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
    if (!signature || signature->size() != 2 + keyIdSize + signatureSize || !global ||
        global->size() != signatureSize) {
        return std::nullopt;
    }
    if (signature->mid(2, keyIdSize) != keyId) {
        return std::nullopt;
    }
    const QByteArray algorithm = signature->left(2);
    const QByteArray sig = signature->mid(2 + keyIdSize);
    if (algorithm == "ED") {
        QByteArray hash(crypto_generichash_BYTES_MAX, '\0');
        crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), static_cast<size_t>(hash.size()),
                           reinterpret_cast<const unsigned char*>(message.constData()),
                           static_cast<unsigned long long>(message.size()), nullptr, 0);
        if (!verifyDetached(sig, hash, keyBytes)) {
            return std::nullopt;
        }
    } else if (algorithm == "Ed") {
        if (!verifyDetached(sig, message, keyBytes)) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    const QByteArray trusted = lines[2].mid(qsizetype(sizeof(trustedPrefix) - 1));
    if (!verifyDetached(*global, sig + trusted, keyBytes)) {
        return std::nullopt;
    }
    return QString::fromUtf8(trusted);
}

} // namespace velotta::Minisign
