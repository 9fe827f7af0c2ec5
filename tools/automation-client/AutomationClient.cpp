// velk-automation SOCKET: sends each line of standard input to a running launcher's automation
// socket (--automation SOCKET) and prints each reply. Waits up to a minute for the socket to
// answer; stops with exit code 1 at the first "error" reply or when the launcher goes away.
#include "platform/SocketFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

bool answers(QLocalSocket& socket)
{
    socket.write("wait 0\n");
    socket.flush();
    const QDeadlineTimer deadline(3000);
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())) && !socket.canReadLine())
            return false;
    }
    return socket.readLine().startsWith("ok");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velk-automation SOCKET < commands\n");
        return 2;
    }
    const QString socketPath = QString::fromLocal8Bit(argv[1]);
    QLocalSocket socket;
    const QDeadlineTimer connectDeadline(60000);
    while (true) {
        socket.connectToServer(socketfile::serverName(socketPath)); // a named pipe on Windows
        // A connection counts once it answers: under Wine a pipe opened while the launcher is
        // still starting can connect and yet never be served; a fresh one is.
        if (socket.waitForConnected(1000) && answers(socket))
            break;
        socket.abort();
        if (connectDeadline.hasExpired()) {
            std::fprintf(stderr, "velk-automation: nothing answers on %s\n", argv[1]);
            return 1;
        }
        QThread::msleep(100);
    }

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        socket.write(QByteArray::fromStdString(line + '\n'));
        socket.flush();
        QByteArray reply;
        while (!socket.canReadLine()) {
            if (!socket.waitForReadyRead(600000) && !socket.canReadLine()) {
                std::fprintf(stderr, "velk-automation: no reply to \"%s\"\n", line.c_str());
                return 1;
            }
        }
        reply = socket.readLine().trimmed();
        std::printf("%s -> %s\n", line.c_str(), reply.constData());
        std::fflush(stdout);
        if (!reply.startsWith("ok"))
            return 1;
    }
    return 0;
}
