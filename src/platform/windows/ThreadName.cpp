#include "platform/ThreadName.h"

#include <QString>

#include <windows.h>

void nameCurrentThread(const char* name)
{
    // SetThreadDescription exists from Windows 10 1607 on; older systems simply go without names.
    using Describe = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto describe = reinterpret_cast<Describe>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (describe)
        describe(::GetCurrentThread(), QString::fromUtf8(name).toStdWString().c_str());
}
