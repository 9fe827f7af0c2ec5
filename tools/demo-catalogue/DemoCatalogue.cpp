// The demo catalogue host: publishes the demo catalogue pages and files over plain HTTP/1.1 on
// 127.0.0.1, with HEAD and single byte ranges, one request per connection.
//
//   demo-catalogue [--port N]     N = 0 (the default) lets the system choose
//
// Prints "demo-catalogue listening on 127.0.0.1:PORT" once it accepts connections.

#include "DemoFiles.h"
#include "LiveApiFake.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace {

// Files under /slow/ go out at this pace, so a download can be watched (and deleted) in progress.
constexpr int SlowChunkBytes = 8 * 1024;
// Slow bodies therefore go out at about 80 KiB a second, so the 150 KiB LuckPerms file takes
// roughly two seconds.
constexpr int SlowChunkMs = 100;
// A request head that still has no blank line past this size gets a 400 instead of being buffered
// without end.
constexpr int MaxRequestHeadBytes = 16 * 1024;

// Any code not listed here gets the 416 line, so a new status must be added here before it is
// used.
QByteArray statusLine(int code)
{
    switch (code) {
    case 200:
        return "HTTP/1.1 200 OK\r\n";
    case 206:
        return "HTTP/1.1 206 Partial Content\r\n";
    case 400:
        return "HTTP/1.1 400 Bad Request\r\n";
    case 403:
        return "HTTP/1.1 403 Forbidden\r\n";
    case 404:
        return "HTTP/1.1 404 Not Found\r\n";
    case 429:
        return "HTTP/1.1 429 Too Many Requests\r\n";
    case 503:
        return "HTTP/1.1 503 Service Unavailable\r\n";
    case 405:
        return "HTTP/1.1 405 Method Not Allowed\r\n";
    default:
        return "HTTP/1.1 416 Range Not Satisfiable\r\n";
    }
}

// Only .html paths are labelled as text; everything else, the .txt language files included, goes
// out as raw bytes.
QByteArray contentType(const QString& path)
{
    if (path.endsWith(QLatin1String(".html")))
        return "text/html; charset=utf-8";
    return "application/octet-stream";
}

// Handles one HTTP exchange on one socket: it gathers the request head, answers once and closes.
// It is created by the server's newConnection handler and is a child of the socket.
class Connection : public QObject {
public:
    Connection(QTcpSocket* socket, quint16 port) : QObject(socket), m_socket(socket), m_port(port)
    {
        connect(socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
        // Deleting the socket also deletes this Connection, its child, and with it any pacing
        // timer.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    // Called for each chunk of incoming data; bytes after the head, such as a request body, are
    // ignored.
    void onReadyRead()
    {
        // Once an answer has been written, further data on the same socket is dropped.
        if (m_answered)
            return;
        m_request += m_socket->readAll();
        const qsizetype end = m_request.indexOf("\r\n\r\n");
        // The head is incomplete: wait for more data unless it has already grown too large.
        if (end < 0) {
            if (m_request.size() > MaxRequestHeadBytes)
                answer(400, {}, {}, false);
            return;
        }
        // Set before any reply path, so a malformed head is answered only once.
        m_answered = true;
        // Lines are split on LF alone, so each may keep a trailing CR; the trimmed() calls below
        // remove it.
        const QList<QByteArray> lines = m_request.left(end).split('\n');
        const QList<QByteArray> request = lines.first().trimmed().split(' ');
        // The request line must be exactly method, target and version, e.g. "GET
        // /files/JEI-demo.jar HTTP/1.1".
        if (request.size() != 3) {
            answer(400, {}, {}, false);
            return;
        }
        const QByteArray method = request[0];
        // For the demo-file lookup the query is dropped and percent escapes are decoded; the fake
        // APIs get the raw target instead and parse its query themselves.
        const QString path =
            QString::fromUtf8(QByteArray::fromPercentEncoding(request[1].split('?').first()));
        QByteArray range;
        QByteArray userAgent;
        // Header names are matched case-insensitively, and the last Range or User-Agent line wins.
        for (const QByteArray& line : lines.mid(1)) {
            if (line.toLower().startsWith("range:"))
                range = line.mid(6).trimmed();
            else if (line.toLower().startsWith("user-agent:"))
                userAgent = line.mid(11).trimmed();
        }
        if (method != "GET" && method != "HEAD") {
            answer(405, {}, {}, false);
            return;
        }
        // Uses the port actually bound, so the links in generated pages and JSON point back at
        // this host.
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_port);
        // The fake APIs are tried first; the demo files are looked at only when the fake APIs
        // decline the target.
        if (const std::optional<liveapifake::Answer> live =
                liveapifake::answer(request[1], userAgent, base)) {
            // Files from the fake APIs honour Range and HEAD like demo files but are never paced.
            if (live->file)
                serve(live->body, path, range, method == "HEAD", false);
            else
                answer(live->status, live->contentType, method == "HEAD" ? QByteArray() : live->body, false,
                       live->body.size(), live->extraHeaders);
            return;
        }
        const std::optional<QByteArray> body = demofiles::content(path, base);
        if (!body) {
            // A HEAD still announces Content-Length 10, the size of "not found\n" that it leaves
            // out.
            answer(404, "text/plain", method == "HEAD" ? QByteArray() : QByteArray("not found\n"), false,
                   method == "HEAD" ? 10 : -1);
            return;
        }
        // Only paths under /slow/ are paced.
        serve(*body, path, range, method == "HEAD", path.startsWith(QLatin1String("/slow/")));
    }

    // Sends the whole body as 200, or one byte range as 206; every answer from here advertises
    // Accept-Ranges.
    void serve(const QByteArray& body, const QString& path, const QByteArray& range, bool headOnly, bool slow)
    {
        // With no Range the whole body is sent; for an empty body last is -1 and the part is
        // empty.
        qint64 first = 0;
        qint64 last = body.size() - 1;
        int code = 200;
        QByteArray extra = "Accept-Ranges: bytes\r\n";
        if (!range.isEmpty()) {
            static const QRegularExpression single(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
            const QRegularExpressionMatch m = single.match(QString::fromLatin1(range));
            // Anything other than a single bytes=A-B range is refused with 416, including lists of
            // ranges and "bytes=-".
            if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty())) {
                answer(416, {}, {}, false);
                return;
            }
            // With a 1000-byte body, "bytes=-100" gives first 900 and last 999; a suffix longer
            // than the body starts at 0.
            if (m.captured(1).isEmpty()) { // the last N bytes
                first = std::max<qint64>(0, body.size() - m.captured(2).toLongLong());
            } else {
                // "bytes=500-" keeps last at 999, and "bytes=500-5000" is capped at 999.
                first = m.captured(1).toLongLong();
                if (!m.captured(2).isEmpty())
                    last = std::min(last, m.captured(2).toLongLong());
            }
            if (first >= body.size() || first > last) {
                extra += "Content-Range: bytes */" + QByteArray::number(body.size()) + "\r\n";
                answer(416, {}, {}, false, -1, extra);
                return;
            }
            code = 206;
            // For "bytes=-100" on 1000 bytes this adds Content-Range: bytes 900-999/1000.
            extra += "Content-Range: bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) +
                     '/' + QByteArray::number(body.size()) + "\r\n";
        }
        const QByteArray part = body.mid(first, last - first + 1);
        // A HEAD sends no body but still announces the length of the part.
        answer(code, contentType(path), headOnly ? QByteArray() : part, slow, part.size(), extra);
    }

    // Writes the answer; `length` is the Content-Length to announce (a HEAD announces the body it
    // leaves out), -1 for the size of `body`.
    void answer(int code, const QByteArray& type, const QByteArray& body, bool slow, qint64 length = -1,
                const QByteArray& extra = {})
    {
        // Also marks the connection answered when this is called for an oversized head.
        m_answered = true;
        QByteArray head = statusLine(code);
        if (!type.isEmpty())
            head += "Content-Type: " + type + "\r\n";
        head += "Content-Length: " + QByteArray::number(length < 0 ? body.size() : length) + "\r\n";
        head += extra;
        // Every answer closes the connection, so a client opens a new one per request.
        head += "Connection: close\r\n\r\n";
        m_socket->write(head);
        if (!slow) {
            m_socket->write(body);
            // disconnectFromHost closes only after the buffered data has been written.
            m_socket->disconnectFromHost();
            return;
        }
        // The head is already out; the body is kept here and written one chunk per timer tick.
        m_pending = body;
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            // If the client has gone, stop; the socket's deleteLater then removes this Connection
            // and its timer.
            if (m_socket->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                return;
            }
            m_socket->write(m_pending.left(SlowChunkBytes));
            m_pending.remove(0, SlowChunkBytes);
            // After the last chunk the socket is closed, which ends the download for the client.
            if (m_pending.isEmpty()) {
                timer->stop();
                m_socket->disconnectFromHost();
            }
        });
        timer->start(SlowChunkMs);
    }

    QTcpSocket* m_socket;
    quint16 m_port;
    QByteArray m_request;
    QByteArray m_pending;
    bool m_answered = false;
};

} // namespace

// Parses --port, listens on the loopback address, prints the bound port and serves until it is
// killed.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Velk demo catalogue host on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Listen on PORT (0: let the system choose)."),
                                        QStringLiteral("PORT"), QStringLiteral("0"));
    parser.addOption(portOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // Non-numeric input or a value above 65535 exits with code 2; a failure to listen exits with
    // code 1.
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "demo-catalogue: invalid port %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, quint16(port))) {
        std::fprintf(stderr, "demo-catalogue: cannot listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    // Read after listen, because with port 0 the system chose the port.
    const quint16 actual = server.serverPort();
    // Each pending socket gets its own Connection, which the socket owns; the loop drains every
    // waiting connection on each signal.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, actual] {
        while (QTcpSocket* socket = server.nextPendingConnection())
            new Connection(socket, actual);
    });
    std::printf("demo-catalogue listening on 127.0.0.1:%u\n", unsigned(actual));
    // Flushed so that a script reading stdout through a pipe sees the line at once.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
