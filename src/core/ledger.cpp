#include "core/ledger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace velotta {

namespace {

const QLatin1String sentName("sent");
const QLatin1String skippedName("skipped");
const QLatin1String failedName("failed");

void appendString(QByteArray& out, const QString& text) {
    out.append('"');
    for (const char c : text.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.append('\\').append(c);
        } else if (u < 0x20) {
            static constexpr char hex[] = "0123456789abcdef";
            out.append("\\u00").append(hex[u >> 4]).append(hex[u & 0xf]);
        } else {
            out.append(c);
        }
    }
    out.append('"');
}

// Shortest text that reads back as the same double: full precision without noise digits.
void appendNumber(QByteArray& out, double value) {
    std::array<char, 32> buffer{};
    if (!std::isfinite(value)) {
        value = 0; // JSON has no infinities; no clock or stored file produces them
    }
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), end - buffer.data());
}

void appendInteger(QByteArray& out, qint64 value) {
    std::array<char, 24> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), end - buffer.data());
}

std::optional<Instant> readTime(const QJsonObject& object, QLatin1String name) {
    const auto value = object.value(name);
    if (!value.isDouble()) {
        return std::nullopt;
    }
    return Instant::fromReferenceSeconds(value.toDouble());
}

std::optional<QString> readText(const QJsonObject& object, QLatin1String name) {
    const auto value = object.value(name);
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString();
}

// A whole number within the signed 64-bit range, written with or without a fraction part.
std::optional<qint64> readWholeNumber(const QJsonObject& object, QLatin1String name) {
    const auto value = object.value(name);
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const qint64 whole = value.toInteger(0);
    if (whole == 0 && value.toDouble() != 0.0) {
        return std::nullopt;
    }
    return whole;
}

std::optional<Ledger::Status> readStatus(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    const int cases =
        int(object.contains(sentName)) + int(object.contains(skippedName)) + int(object.contains(failedName));
    if (cases != 1) {
        return std::nullopt;
    }
    if (object.contains(sentName)) {
        const auto fields = object.value(sentName);
        if (!fields.isObject()) {
            return std::nullopt;
        }
        const auto at = readTime(fields.toObject(), QLatin1String("at"));
        if (!at) {
            return std::nullopt;
        }
        return Ledger::Sent{*at};
    }
    if (object.contains(skippedName)) {
        const auto fields = object.value(skippedName);
        if (!fields.isObject()) {
            return std::nullopt;
        }
        const auto reason = readText(fields.toObject(), QLatin1String("reason"));
        const auto at = readTime(fields.toObject(), QLatin1String("at"));
        if (!reason || !at) {
            return std::nullopt;
        }
        return Ledger::Skipped{*reason, *at};
    }
    const auto fields = object.value(failedName);
    if (!fields.isObject()) {
        return std::nullopt;
    }
    const auto attempts = readWholeNumber(fields.toObject(), QLatin1String("attempts"));
    const auto last = readTime(fields.toObject(), QLatin1String("last"));
    const auto reason = readText(fields.toObject(), QLatin1String("reason"));
    if (!attempts || !last || !reason) {
        return std::nullopt;
    }
    return Ledger::Failed{*attempts, *last, *reason};
}

} // namespace

std::optional<Ledger::Status> Ledger::status(const QString& key) const {
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

double Ledger::wait(qint64 afterAttempts) {
    const double minutes =
        std::min(std::pow(2.0, static_cast<double>(std::max<qint64>(afterAttempts, 1))), 60.0);
    return minutes * 60.0;
}

bool Ledger::shouldTry(const QString& key, Instant now) const {
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd()) {
        return true;
    }
    const auto* failed = std::get_if<Failed>(&*it);
    if (!failed) {
        return false; // sent and skipped are final
    }
    if (failed->attempts >= maxAttempts) {
        return false;
    }
    return now - failed->last >= wait(failed->attempts);
}

void Ledger::markSent(const QString& key, Instant at) {
    m_entries.insert(key, Sent{at});
}

void Ledger::markSkipped(const QString& key, const QString& reason, Instant at) {
    m_entries.insert(key, Skipped{reason, at});
}

void Ledger::markFailed(const QString& key, const QString& reason, Instant at) {
    qint64 attempts = 1;
    const auto it = m_entries.constFind(key);
    if (it != m_entries.constEnd()) {
        if (const auto* failed = std::get_if<Failed>(&*it)) {
            attempts = failed->attempts + 1;
        }
    }
    m_entries.insert(key, Failed{attempts, at, reason});
}

qint64 Ledger::sentCount() const {
    return std::count_if(m_entries.cbegin(), m_entries.cend(),
                         [](const Status& status) { return std::holds_alternative<Sent>(status); });
}

std::optional<Ledger> Ledger::decode(const QByteArray& json) {
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const auto entries = document.object().value(QLatin1String("entries"));
    if (!entries.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = entries.toObject();
    Ledger ledger;
    ledger.m_entries.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        auto status = readStatus(it.value());
        if (!status) {
            return std::nullopt; // no partial reading
        }
        ledger.m_entries.insert(it.key(), std::move(*status));
    }
    return ledger;
}

Ledger Ledger::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return decode(file.readAll()).value_or(Ledger());
}

QByteArray Ledger::encode() const {
    QByteArray out;
    out.reserve(32 + m_entries.size() * 96);
    out.append("{\"entries\":{");
    bool first = true;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (!first) {
            out.append(',');
        }
        first = false;
        appendString(out, it.key());
        if (const auto* sent = std::get_if<Sent>(&it.value())) {
            out.append(":{\"sent\":{\"at\":");
            appendNumber(out, sent->at.referenceSeconds());
        } else if (const auto* skipped = std::get_if<Skipped>(&it.value())) {
            out.append(":{\"skipped\":{\"reason\":");
            appendString(out, skipped->reason);
            out.append(",\"at\":");
            appendNumber(out, skipped->at.referenceSeconds());
        } else {
            const auto& failed = std::get<Failed>(it.value());
            out.append(":{\"failed\":{\"attempts\":");
            appendInteger(out, failed.attempts);
            out.append(",\"last\":");
            appendNumber(out, failed.last.referenceSeconds());
            out.append(",\"reason\":");
            appendString(out, failed.reason);
        }
        out.append("}}");
    }
    out.append("}}");
    return out;
}

std::optional<QString> Ledger::save(const QString& path) const {
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath())) {
        return QStringLiteral("Couldn't create the folder %1").arg(target.absolutePath());
    }
    const QByteArray bytes = encode();
    // Unbuffered, so a full disk shows up as a short write here instead of being lost in a flush
    // that commit() would not report.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return file.errorString();
    }
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting(); // the temporary file is dropped; the old ledger stays
            return reason;
        }
        written += n;
    }
    // On disk before the rename, so a power cut leaves the old ledger or the new one, never an empty file.
    if (::fsync(file.handle()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

bool Ledger::forget(const QString& key) {
    return m_entries.remove(key);
}

} // namespace velotta
