/*
 * Converts Qt paths to wide std::filesystem paths, and to UTF-8 bytes.
 */
#include "platform/NativePath.h"

namespace nativepath {

std::filesystem::path toFsPath(const QString& path)
{
    return std::filesystem::path(path.toStdWString());
}

QByteArray toZipPath(const QString& path)
{
    return path.toUtf8();
}

} // namespace nativepath
