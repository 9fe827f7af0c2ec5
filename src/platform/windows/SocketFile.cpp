#include "platform/SocketFile.h"

// A local server on Windows is a named pipe named after the path: nothing is put on disk, and the
// pipe itself admits its own user only (QLocalServer::UserAccessOption).
namespace socketfile {

bool namesAreFiles()
{
    return false;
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
