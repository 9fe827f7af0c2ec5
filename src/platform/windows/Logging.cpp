/*
 * Describes the last Windows error code as text; when no code is set, "refused".
 */
#include "platform/Logging.h"

#include "platform/windows/SystemText.h"

QString lastSystemErrorText()
{
    const DWORD error = ::GetLastError();
    return error != 0 ? systemtext::errorMessage(error) : QStringLiteral("refused");
}
