/*
 * Flattens the query, form and JSON inputs of a request into one map from name to text, so callers
 * need not care how a value was sent. The typed readers then parse that text on demand, check its
 * range and put the reason for a refusal in `error`. They write through that pointer without
 * testing it, so it must not be null.
 */
#include "fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <httplib.h>

#include <cmath>

namespace velotta::devbackend {

std::optional<Fields> Fields::from(const httplib::Request& request, QString* error) {
    Fields fields;
    // httplib puts query parameters and url-encoded form fields into `params`.
    for (const auto& [name, value] : request.params) {
        // Inserting replaces, so one value is kept per name. Body fields read further down
        // likewise override query parameters of the same name.
        fields.m_values.insert(QString::fromStdString(name), QString::fromStdString(value));
    }
    const std::string type = request.get_header_value("Content-Type");
    // Only the start is compared, so a trailing "; charset=UTF-8" is accepted.
    const bool isForm = type.rfind("application/x-www-form-urlencoded", 0) == 0;
    const QByteArray body = QByteArray::fromStdString(request.body).trimmed();
    if (isForm || body.isEmpty()) {
        return fields;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    // A body that starts like JSON is kept out of this guess, so broken JSON gets an error and not
    // a strange field name. Plus signs are turned into %20 before decoding, because QUrlQuery
    // leaves them as they are: "a+b%2Bc" becomes "a b+c".
    if (!doc.isObject() && type.empty() && !body.startsWith('{') && !body.startsWith('[')) {
        // A form sent without its content type (easy to do from scripts).
        for (const auto& [name, value] : QUrlQuery(QString::fromUtf8(QByteArray(body).replace('+', "%20")))
                                             .queryItems(QUrl::FullyDecoded)) {
            fields.m_values.insert(name, value);
        }
        return fields;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("The body must be a JSON object or an HTML form");
        return std::nullopt;
    }
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue value = it.value();
        QString text;
        if (value.isString()) {
            text = value.toString();
        } else if (value.isBool()) {
            text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        } else if (value.isDouble()) {
            // 17 significant digits bring back the same double when parsed. Whole numbers such as
            // 503 come out without a decimal point, so integer() can read them.
            text = QString::number(value.toDouble(), 'g', 17);
        } else if (value.isArray()) {
            QStringList parts;
            for (const QJsonValue& part : value.toArray()) {
                parts.append(part.toString());
            }
            // ["otp","token"] becomes "otp,token", the comma-separated form that Faults::update
            // splits.
            text = parts.join(QLatin1Char(','));
        } else if (value.isNull()) {
            // The field still counts as present, so has() is true and text() is empty.
            text = QString();
        } else {
            *error = QStringLiteral("Field %1 has an unsupported value").arg(it.key());
            return std::nullopt;
        }
        fields.m_values.insert(it.key(), text);
    }
    return fields;
}

// A missing field reads as empty text and is refused like any other non-number, so callers with
// optional fields ask has() first. "12.5" is refused too.
std::optional<qint64> Fields::integer(const QString& name, qint64 min, qint64 max, QString* error) const {
    bool ok = false;
    const qint64 value = text(name).trimmed().toLongLong(&ok);
    if (!ok || value < min || value > max) {
        *error = QStringLiteral("%1 must be a whole number from %2 to %3").arg(name).arg(min).arg(max);
        return std::nullopt;
    }
    return value;
}

std::optional<double> Fields::real(const QString& name, double min, double max, QString* error) const {
    bool ok = false;
    const double value = text(name).trimmed().toDouble(&ok);
    // NaN would slip through both range comparisons, as each is false for it, so finiteness is
    // tested separately.
    if (!ok || !std::isfinite(value) || value < min || value > max) {
        *error = QStringLiteral("%1 must be a number from %2 to %3").arg(name).arg(min).arg(max);
        return std::nullopt;
    }
    return value;
}

// Case and outer blanks do not matter. A JSON number 1 or 0 also works, since it was stored as "1"
// or "0".
std::optional<bool> Fields::boolean(const QString& name, QString* error) const {
    const QString value = text(name).trimmed().toLower();
    if (value == QLatin1String("true") || value == QLatin1String("1") || value == QLatin1String("on") ||
        value == QLatin1String("yes")) {
        return true;
    }
    if (value == QLatin1String("false") || value == QLatin1String("0") || value == QLatin1String("off") ||
        value == QLatin1String("no")) {
        return false;
    }
    *error = QStringLiteral("%1 must be true or false").arg(name);
    return std::nullopt;
}

} // namespace velotta::devbackend
