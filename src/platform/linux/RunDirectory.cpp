/*
 * Finds the running program's own file by resolving the /proc/self/exe link.
 */
#include "platform/RunDirectory.h"

#include <QFileInfo>

namespace rundir {

QString programFile()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace rundir
