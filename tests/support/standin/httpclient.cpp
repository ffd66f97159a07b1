/*
 * Sends HTTP requests to one origin and turns each reply into a plain HttpReply value. The
 * convenience calls build a body and headers and go through send(), which is start() followed by
 * wait(). start() only hands the request to the access manager; wait() runs an event loop until
 * the reply finishes or the limit passes, then copies out what arrived. A test that wants to act
 * while a request is open calls the two halves itself.
 */
#include "support/standin/httpclient.h"

#include "support/standin/devbackendprocess.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QSignalSpy>

QJsonObject HttpReply::json() const {
    // A body that is not a JSON object gives an empty object, not an error.
    return QJsonDocument::fromJson(body).object();
}

QJsonArray HttpReply::array() const {
    return QJsonDocument::fromJson(body).array();
}

QByteArray HttpReply::header(const QByteArray& name) const {
    // The first match wins; a missing header and an empty one both give an empty value.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

HttpClient::HttpClient(QString origin)
    : m_origin(std::move(origin)) {}

QNetworkReply* HttpClient::start(const QByteArray& method, const QString& path, const QByteArray& body,
                                 const HeaderList& headers) {
    QNetworkRequest request(QUrl(m_origin + path));
    // Redirects come back as they are, so a test sees the 3xx status and its Location header.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    if (method == "GET") {
        return m_manager.get(request);
    }
    // The reply reads the buffer after this method has returned, so the buffer lives on the heap
    // and is deleted with the reply as its child.
    auto* buffer = new QBuffer;
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    QNetworkReply* reply = m_manager.sendCustomRequest(request, method, buffer);
    buffer->setParent(reply);
    return reply;
}

HttpReply HttpClient::wait(QNetworkReply* reply, int timeoutMs) {
    HttpReply result;
    // A reply that has already finished emits no second signal, and the spy would sit out the
    // whole limit.
    if (!reply->isFinished()) {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(timeoutMs);
    }
    // Read before abort() below, which finishes the reply and would make a timeout look like a
    // completed request.
    result.finished = reply->isFinished();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.error = reply->error();
    result.body = reply->readAll();
    for (const auto& pair : reply->rawHeaderPairs()) {
        result.headers.append(pair);
    }
    if (!result.finished) {
        reply->abort();
    }
    // The reply is used up here; the caller must not touch it after wait().
    reply->deleteLater();
    return result;
}

HttpReply HttpClient::send(const QByteArray& method, const QString& path, const QByteArray& body,
                           const HeaderList& headers, int timeoutMs) {
    return wait(start(method, path, body, headers), timeoutMs);
}

HeaderList HttpClient::apiHeaders(const std::optional<QString>& bearer) {
    const QByteArray key = DevBackendProcess::anonKey;
    return {{"Content-Type", "application/json"},
            {"apikey", key},
            {"Authorization", "Bearer " + (bearer ? bearer->toUtf8() : key)}};
}

HttpReply HttpClient::api(const QString& path, const QJsonObject& body,
                          const std::optional<QString>& bearer) {
    return send("POST", QLatin1Char('/') + path, QJsonDocument(body).toJson(QJsonDocument::Compact),
                apiHeaders(bearer));
}

HttpReply HttpClient::get(const QString& path, const HeaderList& headers) {
    return send("GET", path, {}, headers);
}

HttpReply HttpClient::postJson(const QString& path, const QJsonObject& body) {
    return send("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact),
                {{"Content-Type", "application/json"}});
}

HttpReply HttpClient::postForm(const QString& path, const QUrlQuery& fields, const HeaderList& headers) {
    HeaderList all = headers;
    all.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    return send("POST", path, fields.toString(QUrl::FullyEncoded).toUtf8(), all);
}

HttpReply HttpClient::del(const QString& path) {
    return send("DELETE", path, {}, {});
}
