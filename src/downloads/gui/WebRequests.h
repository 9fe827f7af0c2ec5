#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// The launcher's two kinds of web request, on the event loop (nothing waits on the user-interface
// thread): a GET of a catalogue page and a HEAD check of a download address. Each ends in exactly
// one call of its callback, also when the host never answers (time-out) or sends more than it may.
class WebRequests : public QObject {
    Q_OBJECT

public:
    static constexpr int PageTimeoutMs = 20000;
    static constexpr int HeadTimeoutMs = 10000;

    explicit WebRequests(QObject* parent = nullptr);

    // The body whatever the HTTP status; empty when the request failed, timed out or the body grew
    // past `maxBytes` (then the transfer is aborted as soon as that shows).
    void get(const QString& address, qint64 maxBytes, std::function<void(QByteArray body)> done);
    // The HTTP status of a HEAD request, 0 when the request failed or timed out.
    void head(const QString& address, std::function<void(int status)> done);

private:
    QNetworkReply* send(const QString& address, bool headOnly, int timeoutMs);

    QNetworkAccessManager* m_network;
};
