#pragma once

#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Whether the system converts GB18030, which the text editor reads a file in when it is not UTF-8
// and which holds what GBK cannot (Hangul, emoji). Windows does it with code page 54936: every
// Windows has it, Wine 8 does not.
inline bool systemHasGb18030()
{
#ifdef Q_OS_WIN
    return ::IsValidCodePage(54936);
#else
    return true;
#endif
}

// Ends a test case that needs GB18030 where the system lacks it (only Wine, see systemHasGb18030).
#define SKIP_WITHOUT_GB18030()                                                                               \
    do {                                                                                                     \
        if (!systemHasGb18030())                                                                             \
            QSKIP("this system has no code page 54936 (GB18030); Wine 8 lacks it, every Windows has it");    \
    } while (false)
