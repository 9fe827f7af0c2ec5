#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// What a GET brought back. `failed` covers everything that is not an HTTP answer (no connection,
// time-out, abort); an HTTP error status is an answer and keeps its body.
struct WebReply {
    int status = 0;
    QByteArray body;
    bool failed = false;
    bool oversized = false;     // the body grew past the bound: nothing of it is kept
    int retryAfterSeconds = -1; // the Retry-After of a refusal, in seconds; -1 when not given
};

// The launcher's web requests, on the event loop (nothing waits on the user-interface thread): a GET
// of a catalogue page or an API document and a HEAD check of a download address. Each ends in exactly
// one call of its callback, also when the host never answers (time-out) or sends more than it may.
class WebRequests : public QObject {
    Q_OBJECT

public:
    static constexpr int PageTimeoutMs = 20000;
    static constexpr int HeadTimeoutMs = 10000;

    explicit WebRequests(QObject* parent = nullptr);

    // The answer whatever the HTTP status; the transfer is aborted as soon as the body grows past
    // `maxBytes`. `userAgent`, when given, replaces Qt's own.
    void get(const QString& address, qint64 maxBytes, std::function<void(WebReply reply)> done,
             const QByteArray& userAgent = {});
    // The HTTP status of a HEAD request, 0 when the request failed or timed out.
    void head(const QString& address, std::function<void(int status)> done);

private:
    QNetworkReply* send(const QString& address, bool headOnly, int timeoutMs, const QByteArray& userAgent);

    QNetworkAccessManager* m_network;
};
