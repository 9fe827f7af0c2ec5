/*
 * Describes the last failed system call from errno; zero gives "refused".
 */
#include "platform/Logging.h"

#include <cerrno>
#include <cstring>

QString lastSystemErrorText()
{
    const int error = errno;
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("refused");
}
