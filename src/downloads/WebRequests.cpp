#include "downloads/WebRequests.h"

#include "downloads/Logging.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// Retry-After is either a number of seconds or an HTTP date.
int retryAfterSeconds(const QNetworkReply* reply)
{
    const QByteArray value = reply->rawHeader("Retry-After").trimmed();
    if (value.isEmpty())
        return -1;
    bool ok = false;
    const int seconds = value.toInt(&ok);
    if (ok)
        return std::max(0, seconds);
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(value), Qt::RFC2822Date);
    return when.isValid() ? int(std::max<qint64>(0, QDateTime::currentDateTimeUtc().secsTo(when))) : -1;
}

} // namespace

WebRequests::WebRequests(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

QNetworkReply* WebRequests::send(const QString& address, bool headOnly, int timeoutMs,
                                 const QByteArray& userAgent)
{
    QNetworkRequest request{QUrl(address)};
    // A host that stops sending mid-answer is given up after the same time as one that never answers.
    request.setTransferTimeout(timeoutMs);
    if (!userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    QNetworkReply* reply = headOnly ? m_network->head(request) : m_network->get(request);
    // The transfer time-out restarts with every byte; a host trickling an endless answer is cut off
    // by this overall deadline.
    QTimer::singleShot(timeoutMs, reply, [reply] { reply->abort(); });
    return reply;
}

void WebRequests::get(const QString& address, qint64 maxBytes, std::function<void(WebReply)> done,
                      const QByteArray& userAgent)
{
    QNetworkReply* reply = send(address, false, PageTimeoutMs, userAgent);
    auto oversized = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, maxBytes, oversized] {
        if (reply->bytesAvailable() > maxBytes) {
            *oversized = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, oversized, done = std::move(done)] {
        reply->deleteLater();
        WebReply answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.oversized = *oversized;
        answer.retryAfterSeconds = retryAfterSeconds(reply);
        // An HTTP error status still carries the body the host sent; only a transport failure, an
        // abort or an oversized answer gives nothing.
        const int error = reply->error();
        const bool statusError = (error >= QNetworkReply::ContentAccessDenied && error < 300) ||
                                 (error >= QNetworkReply::InternalServerError && error < 500);
        answer.failed =
            answer.oversized || answer.status == 0 || (error != QNetworkReply::NoError && !statusError);
        if (answer.failed)
            qCInfo(webLog) << "page not fetched:" << reply->url().toString()
                           << (answer.oversized ? QStringLiteral("over the size bound")
                                                : reply->errorString());
        else
            answer.body = reply->readAll();
        done(std::move(answer));
    });
}

void WebRequests::head(const QString& address, std::function<void(int)> done)
{
    QNetworkReply* reply = send(address, true, HeadTimeoutMs, {});
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            qCInfo(webLog) << "address check:" << reply->url().toString() << reply->errorString();
        done(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    });
}
