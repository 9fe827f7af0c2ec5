/*
 * On Linux a local socket's name is its file path, so names pass through unchanged. Identity comes
 * from lstat, removal is unlink, and publishing hard-links a finished socket file to its target
 * name.
 */
#include "platform/SocketFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace socketfile {

bool namesAreFiles()
{
    return true;
}

QString serverName(const QString& path)
{
    return path;
}

Identity identityOf(const QString& path)
{
    struct stat status {};
    // lstat describes a link at the path itself, not its target; any failure gives an empty
    // identity.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {true, S_ISSOCK(status.st_mode), static_cast<quint64>(status.st_dev),
            static_cast<quint64>(status.st_ino)};
}

bool remove(const QString& path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

QString publishPrivately(const QString& made, const QString& target)
{
    const QByteArray from = QFile::encodeName(made);
    // chmod comes first, so the target name only ever appears on the already restricted file; link
    // fails rather than replace an existing target.
    if (::chmod(from.constData(), 0600) != 0 ||
        ::link(from.constData(), QFile::encodeName(target).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

} // namespace socketfile
