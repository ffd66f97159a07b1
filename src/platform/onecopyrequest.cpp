#include "platform/onecopyrequest.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <optional>

namespace velotta {

namespace {

// A file name's longest, in bytes (NAME_MAX).
constexpr qsizetype maxNameBytes = 255;

// The bytes a "<request> <base64>\n" line carries, when it is valid base64.
std::optional<QByteArray> payload(QByteArrayView line, QByteArrayView prefix) {
    if (!line.endsWith('\n'))
        return std::nullopt;
    const QByteArrayView encoded = line.sliced(prefix.size(), line.size() - prefix.size() - 1);
    auto decoded =
        QByteArray::fromBase64Encoding(encoded.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

bool hasControlCharacter(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

// An absolute path the running copy may take as its folder, as far as its text tells: the status
// line shows it, so no control character may split or garble it; bytes that are not in the file
// system's encoding would name another folder.
std::optional<QString> folderOf(QByteArrayView line) {
    const auto path = payload(line, OneCopyRequest::folderPrefix);
    if (!path || path->isEmpty() || path->contains('\0') || !path->startsWith('/'))
        return std::nullopt;
    const QString name = QFile::decodeName(*path);
    if (QFile::encodeName(name) != *path || hasControlCharacter(name))
        return std::nullopt;
    QString clean = QDir::cleanPath(name);
    if (OneCopyRequest::isSystemFolder(clean))
        return std::nullopt;
    return clean;
}

std::optional<QString> rideOf(QByteArrayView line) {
    const auto bytes = payload(line, OneCopyRequest::retryPrefix);
    if (!bytes || bytes->size() > maxNameBytes)
        return std::nullopt;
    QString name = QString::fromUtf8(*bytes);
    // Bytes that are not UTF-8 come back changed.
    if (name.toUtf8() != *bytes || !OneCopyRequest::isRideName(name))
        return std::nullopt;
    return name;
}

} // namespace

OneCopyRequest OneCopyRequest::parse(QByteArrayView line) {
    OneCopyRequest request;
    std::optional<QString> value;
    if (line == activateLine || line == statusLine) {
        request.kind = line == activateLine ? Kind::activate : Kind::status;
        request.acceptable = true;
        return request;
    }
    if (line.startsWith(folderPrefix)) {
        request.kind = Kind::folder;
        value = folderOf(line);
    } else if (line.startsWith(retryPrefix)) {
        request.kind = Kind::retry;
        value = rideOf(line);
    } else {
        return request;
    }
    request.acceptable = value.has_value();
    if (value)
        request.value = std::move(*value);
    return request;
}

bool OneCopyRequest::isRideName(const QString& name) {
    if (name.isEmpty() || name == u'.' || name == QLatin1String("..") || name.toUtf8().size() > maxNameBytes)
        return false;
    return !name.contains(u'/') && !hasControlCharacter(name);
}

bool OneCopyRequest::isSystemFolder(const QString& absolutePath) {
    static constexpr QStringView roots[] = {u"/proc", u"/sys", u"/dev"};
    const QString path = QDir::cleanPath(absolutePath);
    return std::any_of(std::begin(roots), std::end(roots), [&path](QStringView root) {
        return path.startsWith(root) && (path.size() == root.size() || path.at(root.size()) == u'/');
    });
}

} // namespace velotta
