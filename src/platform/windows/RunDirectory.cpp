/*
 * Finds the running program's own file path from the system, in Qt's forward-slash form; empty
 * when the call fails.
 */
#include "platform/RunDirectory.h"

#include <QDir>

#include <vector>
#include <windows.h>

namespace rundir {

QString programFile()
{
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
        if (length == 0)
            return {};
        // A length equal to the buffer size means the name was cut short, so the buffer doubles
        // and the call repeats.
        if (length < name.size())
            return QDir::fromNativeSeparators(QString::fromWCharArray(name.data(), int(length)));
        name.resize(name.size() * 2);
    }
}

} // namespace rundir
