#include "backend/velottaapi.h"

#include "backend/http/base64.h"
#include "core/jsonstring.h"

#include <QJsonDocument>
#include <cstring>

namespace velotta {

namespace {

QByteArray& spareBody() {
    thread_local QByteArray spare;
    return spare;
}

char* copyInto(char* out, const char* bytes, qsizetype size) {
    std::memcpy(out, bytes, static_cast<size_t>(size));
    return out + size;
}

} // namespace

QByteArray VelottaAPI::uploadBody(const QByteArray& fit, const QString& name) {
    QByteArray body;
    writeUploadBody(body, fit, name);
    return body;
}

void VelottaAPI::writeUploadBody(QByteArray& body, const QByteArray& fit, const QString& name) {
    // A 15 MiB ride gives a 20 MiB body: it is sized once and the Base64 is written straight into
    // it, so building it costs one body and no intermediate copies.
    static constexpr char opening[] = "{\"file\":\"";
    static constexpr char middle[] = "\",\"name\":";
    const QByteArray quotedName = jsonString(name);
    const qsizetype openingSize = sizeof(opening) - 1;
    const qsizetype middleSize = sizeof(middle) - 1;

    const qsizetype size = openingSize + Base64::encodedSize(fit.size()) + middleSize + quotedName.size() + 1;
    if (body.isDetached() && body.capacity() >= size) {
        body.resize(size); // the pages are already there: no allocation, no first-touch faults
    } else {
        body = QByteArray(size, Qt::Uninitialized); // nothing of the old contents is worth copying
    }
    char* out = body.data();
    out = copyInto(out, opening, openingSize);
    out = Base64::encode(reinterpret_cast<const unsigned char*>(fit.constData()), fit.size(), out);
    out = copyInto(out, middle, middleSize);
    out = copyInto(out, quotedName.constData(), quotedName.size());
    *out = '}';
}

void VelottaAPI::releaseScratch() const {
    spareBody().clear();
}

QCoro::Task<UploadOutcome> VelottaAPI::upload(QByteArray fit, QString accessToken, QString name) const {
    return uploadCall(*this, std::move(fit), std::move(accessToken), std::move(name));
}

QCoro::Task<UploadOutcome> VelottaAPI::uploadCall(VelottaAPI api, QByteArray fit, QString accessToken,
                                                  QString name) {
    // A token that cannot travel in a header (a line break, any control character) is a damaged
    // token, not a missing network: it never reaches the wire, and the caller renews the session.
    for (const QChar c : std::as_const(accessToken)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            co_return UploadOutcome::unauthorized();
    }
    const UploadOutcome noConnection =
        UploadOutcome::unreachable(QStringLiteral(QT_TRANSLATE_NOOP("RideReason", "No connection")));
    const QUrl url =
        api.m_baseURL.resolved(QUrl(QStringLiteral("functions/v1/fit-upload"), QUrl::StrictMode));
    const QByteArray key = api.m_anonKey.toUtf8();
    const QByteArray authorization = "Bearer " + accessToken.toUtf8();
    if (!url.isValid() || url.isRelative() || !isHeaderValue(key) || !isHeaderValue(authorization))
        co_return noConnection;

    // One body buffer per thread, reused from ride to ride of a pass and released when it ends.
    QByteArray body = std::exchange(spareBody(), QByteArray());
    writeUploadBody(body, fit, name);
    fit = QByteArray(); // drop this call's reference to the file while the body is sent
    // Rides go over a connection of their own, kept alive from ride to ride (HttpConnection).
    HttpTransport::Post post{url,           headers(key, authorization),     body,
                             api.m_timeout, api.uploadDeadline(body.size()), maxReplyBytes};
    const auto reply = co_await HttpTransport::get().upload(std::move(post));
    // The connection has let go of the body by now, so the buffer is ours alone again.
    body.resize(0);
    spareBody() = std::move(body);
    if (!reply)
        co_return noConnection;
    co_return outcome(reply->status, reply->body);
}

UploadOutcome VelottaAPI::outcome(int status, const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject object = document.object(); // empty when the body is not an object
    const QJsonValue error = object.value(QLatin1String("error"));
    // An empty "error" says nothing; the fixed texts keep the rider's ledger readable.
    const std::optional<QString> errorText = error.isString() && !error.toString().trimmed().isEmpty()
                                                 ? std::optional(error.toString())
                                                 : std::nullopt;

    if (status >= 200 && status <= 299) {
        if (document.isObject() && object.value(QLatin1String("ok")) == QJsonValue(true)) {
            const QJsonValue id = object.value(QLatin1String("id"));
            return UploadOutcome::saved(id.isString() ? std::optional(id.toString()) : std::nullopt);
        }
        return UploadOutcome::retryLater(
            errorText.value_or(QStringLiteral(QT_TRANSLATE_NOOP("RideReason", "Unexpected reply"))));
    }
    if (status == 400 || status == 409 || status == 413 || status == 422)
        return UploadOutcome::rejected(errorText.value_or(
            QStringLiteral(QT_TRANSLATE_NOOP("RideReason", "Velotta couldn't read the file"))));
    if (status == 401)
        return UploadOutcome::unauthorized();
    const QString reason =
        errorText.value_or(QStringLiteral("Velotta's server answered ") + QString::number(status));
    // Too many requests, or a gateway that cannot reach or wait for the function: the server said
    // nothing about this ride, so the ride is not charged for it.
    if (status == 429 || status == 502 || status == 503 || status == 504)
        return UploadOutcome::unreachable(reason);
    return UploadOutcome::retryLater(reason);
}

} // namespace velotta
