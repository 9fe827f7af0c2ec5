#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>

// The demo catalogue host (tools/demo-catalogue) as a child process on 127.0.0.1, on a port the
// system chooses. Stopped when the object goes away.
class DemoCatalogue {
public:
    DemoCatalogue() = default;
    DemoCatalogue(const DemoCatalogue&) = delete;
    DemoCatalogue& operator=(const DemoCatalogue&) = delete;
    ~DemoCatalogue() { stop(); }

    // Starts the server and waits for its "listening" line. False when it did not come.
    bool start(int timeoutMs = 30000)
    {
        m_process.setProgram(QStringLiteral(VELK_DEMO_CATALOGUE));
        m_process.setArguments({QStringLiteral("--port"), QStringLiteral("0")});
        m_process.start();
        if (!m_process.waitForStarted(timeoutMs))
            return false;
        static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        QByteArray output;
        while (m_process.waitForReadyRead(timeoutMs)) {
            output += m_process.readAllStandardOutput();
            const QRegularExpressionMatch m = listening.match(QString::fromUtf8(output));
            if (m.hasMatch()) {
                m_port = m.captured(1).toInt();
                return true;
            }
        }
        return false;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    int port() const { return m_port; }
    // "127.0.0.1:PORT", the form the catalogue host setting takes.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString address(const QString& path) const { return QStringLiteral("http://") + host() + path; }

private:
    QProcess m_process;
    int m_port = 0;
};
