#include "platform/ThreadPriority.h"

#include <windows.h>

void lowerCurrentThreadPriority()
{
    // Two steps below normal: the scheduler serves the window's thread first whenever both are ready.
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_LOWEST);
}
