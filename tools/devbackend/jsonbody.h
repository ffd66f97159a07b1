#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>
#include <string>

namespace velotta::devbackend {

// A request body read as a JSON object.
struct JsonBody {
    // Absent when the body is not a JSON object; `error` then says why.
    static std::optional<QJsonObject> parse(const std::string& body, QString* error);
    // The value of `key` when it is a JSON string.
    static std::optional<QString> text(const QJsonObject& object, const QString& key);
};

} // namespace velotta::devbackend
