#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for download tests, served on the test's event loop (wait
// with QTRY_*). Each file can be served with or without ranges, slowly, with validators, with a
// connection dropped mid-way or with a false Content-Range. Every response closes its connection.
class TestHttpServer : public QObject {
public:
    struct File {
        QByteArray bytes;
        bool ranges = true;           // answers Range requests with 206
        qint64 bytesPerSecond = 0;    // per connection; 0 = as fast as the socket takes it
        QByteArray etag;              // sent when not empty
        QByteArray lastModified;      // sent when not empty
        bool honourIfRange = true;    // false: ranges are served whatever If-Range says
        qint64 dropAfter = -1;        // closes the connection after this many body bytes...
        int drops = 0;                // ...on this many responses
        qint64 contentRangeShift = 0; // declares the range this many bytes off the bytes it sends
        QByteArray redirectTo;        // answers 302 with this Location instead
        QByteArray contentType;       // sent when not empty
        qint64 declaredLength = -1;   // a 200's Content-Length when not -1, whatever is sent
        qint64 maxRangeBytes = 0;     // a 206 holds at most this many bytes (0 = all asked for)
        int rangedAnswers = -1;       // ranges are ignored (200, whole file) after this many 206s
    };
    struct Request {
        QByteArray path;
        QByteArray range;
        QByteArray ifRange;
    };

    explicit TestHttpServer(QObject* parent = nullptr);
    bool listen();
    QString url(const QString& path) const;
    void setFile(const QByteArray& path, const File& file);
    File& file(const QByteArray& path) { return m_files[path]; }

    QList<Request> requests() const { return m_requests; }
    qint64 bodyBytesSent() const { return m_bodyBytesSent; }
    int maxConcurrent() const { return m_maxConcurrent; }
    int activeConnections() const { return m_active; }
    void resetCounters();

private:
    struct Connection;
    void onConnection();
    void onReadable(Connection* connection);
    void respond(Connection* connection, const QByteArray& head);
    void pump(Connection* connection);
    void finish(Connection* connection);

    QTcpServer m_server;
    QHash<QByteArray, File> m_files;
    QList<Request> m_requests;
    qint64 m_bodyBytesSent = 0;
    int m_active = 0;
    int m_maxConcurrent = 0;
};
