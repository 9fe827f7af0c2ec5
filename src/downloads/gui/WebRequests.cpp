#include "downloads/gui/WebRequests.h"

#include "downloads/Logging.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

WebRequests::WebRequests(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

QNetworkReply* WebRequests::send(const QString& address, bool headOnly, int timeoutMs)
{
    QNetworkRequest request{QUrl(address)};
    // A host that stops sending mid-answer is given up after the same time as one that never answers.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = headOnly ? m_network->head(request) : m_network->get(request);
    // The transfer time-out restarts with every byte; a host trickling an endless answer is cut off
    // by this overall deadline.
    QTimer::singleShot(timeoutMs, reply, [reply] { reply->abort(); });
    return reply;
}

void WebRequests::get(const QString& address, qint64 maxBytes, std::function<void(QByteArray)> done)
{
    QNetworkReply* reply = send(address, false, PageTimeoutMs);
    auto oversized = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, maxBytes, oversized] {
        if (reply->bytesAvailable() > maxBytes) {
            *oversized = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, oversized, done = std::move(done)] {
        reply->deleteLater();
        // An HTTP error status still carries the page the host sent; only a transport failure, an
        // abort or an oversized answer gives nothing.
        const int error = reply->error();
        const bool statusError = (error >= QNetworkReply::ContentAccessDenied && error < 300) ||
                                 (error >= QNetworkReply::InternalServerError && error < 500);
        if (*oversized || (error != QNetworkReply::NoError && !statusError)) {
            qCInfo(webLog) << "page not fetched:" << reply->url().toString()
                           << (*oversized ? QStringLiteral("over the size bound") : reply->errorString());
            done({});
            return;
        }
        done(reply->readAll());
    });
}

void WebRequests::head(const QString& address, std::function<void(int)> done)
{
    QNetworkReply* reply = send(address, true, HeadTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            qCInfo(webLog) << "address check:" << reply->url().toString() << reply->errorString();
        done(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    });
}
