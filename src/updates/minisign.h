#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace velotta {

// Checks a signature in the format of the `minisign` tool (Ed25519, pure or BLAKE2b-prehashed) against
// one public key, given as the base64 line of a minisign public key file.
namespace Minisign {

// The trusted comment when the signature and its global signature both verify; absent otherwise.
std::optional<QString> verify(const QByteArray& publicKey, const QByteArray& message,
                              const QByteArray& signatureFile);

// The same for a file of at most maxBytes, read as it is hashed (a regular file only).
std::optional<QString> verifyFile(const QByteArray& publicKey, const QString& path,
                                  const QByteArray& signatureFile, qint64 maxBytes);

} // namespace Minisign

} // namespace velotta
