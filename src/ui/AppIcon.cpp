/*
 * Gathers PNG resources in seven sizes, 16 to 256 pixels, into one icon.
 */
#include "ui/AppIcon.h"

namespace appicon {

QIcon icon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/appicon/%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace appicon
