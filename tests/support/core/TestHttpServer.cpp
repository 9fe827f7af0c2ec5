/*
 * A local HTTP server for download tests. Each path maps to a File description, and a request is
 * answered with a 404, a redirect, a 206 range, a 416 or a full 200, shaped by that file's
 * settings. onConnection gives each socket a Connection. onReadable gathers the head and chooses
 * the answer, respond writes the head and starts pump, and pump sends the body either at a set
 * rate or as fast as the socket drains. finish frees the Connection when the socket disconnects.
 * The server records each request's path, Range and If-Range, counts body bytes sent, and tracks
 * the most connections answered at once.
 */
#include "TestHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

// One per socket, created in onConnection and deleted only in finish.
struct TestHttpServer::Connection {
    QTcpSocket* socket = nullptr;
    QByteArray request;
    QByteArray body; // what is left to send
    qint64 sent = 0;
    // -1 means no cut; otherwise the number of body bytes after which the connection is closed
    // short.
    qint64 dropAfter = -1;
    qint64 bytesPerSecond = 0;
    // Set once the head is complete, so later bytes are ignored and m_active counts the connection
    // once.
    bool responding = false;
    QTimer* timer = nullptr;
};

TestHttpServer::TestHttpServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::onConnection);
}

bool TestHttpServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString TestHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

void TestHttpServer::setFile(const QByteArray& path, const File& file)
{
    m_files[path] = file;
}

void TestHttpServer::resetCounters()
{
    m_requests.clear();
    m_bodyBytesSent = 0;
    // Starts at the connections still being answered rather than zero, so they keep counting
    // toward the maximum.
    m_maxConcurrent = m_active;
}

void TestHttpServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto* connection = new Connection;
        connection->socket = socket;
        socket->setParent(this);
        // Both lambdas hold the raw Connection; finish disconnects them before freeing it.
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { onReadable(connection); });
        connect(socket, &QTcpSocket::disconnected, this, [this, connection] { finish(connection); });
    }
}

void TestHttpServer::onReadable(Connection* c)
{
    if (c->responding)
        return;
    c->request += c->socket->readAll();
    // Until the blank line arrives, the head is incomplete and bytes keep accumulating.
    const qsizetype headEnd = c->request.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    c->responding = true;
    ++m_active;
    m_maxConcurrent = qMax(m_maxConcurrent, m_active);

    const QList<QByteArray> lines = c->request.left(headEnd).split('\n');
    // The head is split on '\n', so each line keeps its '\r'; trimming removes it. In "GET /path
    // HTTP/1.1" the second word is the path.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    request.path = requestLine.value(1);
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "range")
            request.range = value;
        else if (name == "if-range")
            request.ifRange = value;
    }
    m_requests.append(request);

    // Paths are matched as exact bytes, query string included.
    if (!m_files.contains(request.path)) {
        c->body = "not found";
        respond(c, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n");
        return;
    }
    File& file = m_files[request.path];
    if (!file.redirectTo.isEmpty()) {
        respond(c, "HTTP/1.1 302 Found\r\nContent-Length: 0\r\nLocation: " + file.redirectTo + "\r\n");
        return;
    }
    const qint64 total = file.bytes.size();
    QByteArray head;
    if (!file.etag.isEmpty())
        head += "ETag: " + file.etag + "\r\n";
    if (!file.lastModified.isEmpty())
        head += "Last-Modified: " + file.lastModified + "\r\n";
    if (!file.contentType.isEmpty())
        head += "Content-Type: " + file.contentType + "\r\n";
    if (file.ranges)
        head += "Accept-Ranges: bytes\r\n";
    c->bytesPerSecond = file.bytesPerSecond;
    // Each answer uses up one of the file's drops, so only the first drops responses end short.
    if (file.drops > 0) {
        --file.drops;
        c->dropAfter = file.dropAfter;
    }

    // With If-Range honoured, a range is given only when the validator equals the ETag or
    // Last-Modified; otherwise the whole file goes back as 200.
    const bool validatorMatches = request.ifRange.isEmpty() || !file.honourIfRange ||
                                  request.ifRange == file.etag || request.ifRange == file.lastModified;
    // rangedAnswers set to 0 refuses ranges, a negative value allows them without limit, and a
    // positive value counts down per ranged answer.
    if (file.ranges && request.range.startsWith("bytes=") && validatorMatches && file.rangedAnswers != 0) {
        if (file.rangedAnswers > 0)
            --file.rangedAnswers;
        const QList<QByteArray> bounds = request.range.mid(6).split('-');
        const qint64 first = bounds.value(0).toLongLong();
        // On a 1000-byte file, "bytes=100-" gives 100..999, and "bytes=100-5000" is clamped to
        // 999.
        qint64 last = bounds.value(1).isEmpty() ? total - 1 : qMin(bounds.value(1).toLongLong(), total - 1);
        if (first >= total) {
            respond(c, "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\nContent-Range: bytes */" +
                           QByteArray::number(total) + "\r\n");
            return;
        }
        // For example, first 100 with maxRangeBytes 50 gives last 149, a shorter 206 than was
        // asked for.
        if (file.maxRangeBytes > 0)
            last = qMin(last, first + file.maxRangeBytes - 1);
        c->body = file.bytes.mid(first, last - first + 1);
        // Shifts only the declared range: a shift of 10 on 50 bytes from 100 declares 110-159
        // while sending bytes 100-149.
        const qint64 declared = first + file.contentRangeShift;
        head += "Content-Range: bytes " + QByteArray::number(declared) + "-" +
                QByteArray::number(declared + c->body.size() - 1) + "/" + QByteArray::number(total) + "\r\n";
        respond(c, "HTTP/1.1 206 Partial Content\r\nContent-Length: " + QByteArray::number(c->body.size()) +
                       "\r\n" + head);
        return;
    }
    c->body = file.bytes;
    // declaredLength replaces Content-Length and may differ from the bytes actually sent.
    const qint64 declared = file.declaredLength >= 0 ? file.declaredLength : total;
    respond(c, "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(declared) + "\r\n" + head);
}

void TestHttpServer::respond(Connection* c, const QByteArray& head)
{
    c->socket->write(head + "Connection: close\r\n\r\n");
    // Throttled bodies go out on 20 ms ticks, fifty a second; unthrottled ones are driven by
    // bytesWritten.
    if (c->bytesPerSecond > 0) {
        c->timer = new QTimer(c->socket);
        connect(c->timer, &QTimer::timeout, this, [this, c] { pump(c); });
        c->timer->start(20);
    } else {
        connect(c->socket, &QTcpSocket::bytesWritten, this, [this, c] { pump(c); });
    }
    // Sends the first piece at once rather than waiting for a tick or a write.
    pump(c);
}

// Sends the next piece of the body: a rate's worth per timer tick, or what the socket has room for.
void TestHttpServer::pump(Connection* c)
{
    // finish nulls the socket, and a closed socket takes no more writes.
    if (!c->socket || c->socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (c->body.isEmpty()) {
        if (c->socket->bytesToWrite() == 0)
            c->socket->disconnectFromHost();
        return;
    }
    // More than 256 KiB still queued: wait for the socket to drain.
    if (c->socket->bytesToWrite() > 256 * 1024)
        return;
    // bytesPerSecond/50 per tick, at least 1: 10000 B/s gives 200 bytes every 20 ms.
    qint64 chunk = c->bytesPerSecond > 0 ? qMax<qint64>(1, c->bytesPerSecond / 50) : 256 * 1024;
    if (c->dropAfter >= 0)
        chunk = qMin(chunk, c->dropAfter - c->sent);
    chunk = qMin<qint64>(chunk, c->body.size());
    c->socket->write(c->body.left(chunk));
    c->body.remove(0, chunk);
    c->sent += chunk;
    m_bodyBytesSent += chunk;
    if (c->dropAfter >= 0 && c->sent >= c->dropAfter) {
        c->body.clear(); // the rest is never sent: the connection ends short
        c->socket->disconnectFromHost();
    } else if (c->body.isEmpty() && c->socket->bytesToWrite() == 0) {
        c->socket->disconnectFromHost();
    }
}

void TestHttpServer::finish(Connection* c)
{
    // Disconnects the signals first so neither pump nor onReadable reaches the freed Connection.
    c->socket->disconnect(this);
    if (c->timer) {
        c->timer->stop();
        c->timer->disconnect(this);
    }
    if (c->responding)
        --m_active;
    // deleteLater, because finish runs from the socket's own disconnected signal.
    c->socket->deleteLater();
    c->socket = nullptr;
    delete c;
}
