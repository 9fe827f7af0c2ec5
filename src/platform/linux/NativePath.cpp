/*
 * Turns a path into the file-name bytes of the local encoding, for std::filesystem and for zip
 * entries.
 */
#include "platform/NativePath.h"

#include <QFile>

namespace nativepath {

std::filesystem::path toFsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QByteArray toZipPath(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace nativepath
