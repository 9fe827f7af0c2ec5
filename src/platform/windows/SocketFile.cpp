#include "platform/SocketFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

// A local server on Windows is a named pipe named after the path: nothing is put on disk, and the
// pipe itself admits its own user only (QLocalServer::UserAccessOption).
namespace socketfile {

bool namesAreFiles()
{
    return false;
}

QString serverName(const QString& path)
{
    // File names compare without regard to case, and either separator names the same file.
    const QString normal = QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toLower();
    const QByteArray digest = QCryptographicHash::hash(normal.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("velk-automation-") + QString::fromLatin1(digest.left(32));
}

Identity identityOf(const QString& path)
{
    Q_UNUSED(path);
    return {};
}

bool remove(const QString& path)
{
    Q_UNUSED(path);
    return true;
}

QString publishPrivately(const QString& made, const QString& target)
{
    Q_UNUSED(made);
    Q_UNUSED(target);
    return QStringLiteral("a named pipe has no file to publish");
}

} // namespace socketfile
