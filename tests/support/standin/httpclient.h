#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <optional>

struct HttpReply {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool finished = false;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    QJsonObject json() const;
    QJsonArray array() const;
    QByteArray header(const QByteArray& name) const;
};

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// A small HTTP client for the tests: sends one request and waits for its reply (by signal, with a limit).
class HttpClient {
public:
    explicit HttpClient(QString origin);

    HttpReply send(const QByteArray& method, const QString& path, const QByteArray& body,
                   const HeaderList& headers, int timeoutMs = 15000);
    // Starts a request without waiting; the caller owns the reply.
    QNetworkReply* start(const QByteArray& method, const QString& path, const QByteArray& body,
                         const HeaderList& headers);
    static HttpReply wait(QNetworkReply* reply, int timeoutMs = 15000);

    // A backend call as the app makes it: JSON body, apikey, and the bearer (the key when none is given).
    HttpReply api(const QString& path, const QJsonObject& body,
                  const std::optional<QString>& bearer = std::nullopt);
    static HeaderList apiHeaders(const std::optional<QString>& bearer = std::nullopt);

    HttpReply get(const QString& path, const HeaderList& headers = {});
    HttpReply postJson(const QString& path, const QJsonObject& body);
    HttpReply postForm(const QString& path, const QUrlQuery& fields, const HeaderList& headers = {});
    HttpReply del(const QString& path);

    QString origin() const { return m_origin; }

private:
    QString m_origin;
    QNetworkAccessManager m_manager;
};
