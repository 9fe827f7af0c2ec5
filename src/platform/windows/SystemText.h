#pragma once

#include <QString>

#include <windows.h>

// The system's own text for an error code (GetLastError), in the user's language.
namespace systemtext {

inline QString errorMessage(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message = length ? QString::fromWCharArray(text, int(length)).trimmed() : QString();
    if (text)
        ::LocalFree(text);
    return message.isEmpty() ? QStringLiteral("错误代码 %1").arg(code) : message;
}

} // namespace systemtext
