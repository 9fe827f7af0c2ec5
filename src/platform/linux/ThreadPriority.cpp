#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

void lowerCurrentThreadPriority()
{
    // On Linux the nice value belongs to the thread (its task id), not to the whole process. Ten
    // steps down gives the thread about a tenth of the weight of a normal one when they compete.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
}
