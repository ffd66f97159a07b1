/*
 * Turns raw request bytes into a JSON object and reads string members out of it. Failure comes
 * back as an empty optional, not an exception.
 */
#include "jsonbody.h"

#include <QJsonDocument>

namespace velotta::devbackend {

std::optional<QJsonObject> JsonBody::parse(const std::string& body, QString* error) {
    // Wraps the string's memory without copying it, so `body` has to stay alive and unchanged
    // while `bytes` is in use.
    const QByteArray bytes = QByteArray::fromRawData(body.data(), static_cast<qsizetype>(body.size()));
    if (bytes.trimmed().isEmpty()) {
        *error = QStringLiteral("unexpected end of JSON input");
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
        return std::nullopt;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("the body is not a JSON object");
        return std::nullopt;
    }
    return doc.object();
}

std::optional<QString> JsonBody::text(const QJsonObject& object, const QString& key) {
    // A missing key yields an undefined value, so it comes back absent like a number or null.
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace velotta::devbackend
