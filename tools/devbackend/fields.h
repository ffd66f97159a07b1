#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace httplib {
struct Request;
}

namespace velotta::devbackend {

// Named inputs of a /_dev or form request, from the query, an HTML form body or a JSON object body,
// all as text (JSON numbers and Booleans written out).
class Fields {
public:
    // Absent when the body is neither a form nor a JSON object (the reason in `error`).
    static std::optional<Fields> from(const httplib::Request& request, QString* error);

    bool has(const QString& name) const { return m_values.contains(name); }
    QString text(const QString& name) const { return m_values.value(name); }
    QStringList names() const { return m_values.keys(); }

    // The named field as a whole number in [min, max]; absent (with `error` set) when it is not one.
    std::optional<qint64> integer(const QString& name, qint64 min, qint64 max, QString* error) const;
    std::optional<double> real(const QString& name, double min, double max, QString* error) const;
    std::optional<bool> boolean(const QString& name, QString* error) const;

private:
    QHash<QString, QString> m_values;
};

} // namespace velotta::devbackend
