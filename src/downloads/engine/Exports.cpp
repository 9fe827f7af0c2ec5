#include "downloads/engine/Engine.h"
#include "downloads/engine/EngineApi.h"

namespace {

uintptr_t idOf(XlTaskHandle task)
{
    return reinterpret_cast<uintptr_t>(task);
}

// The launcher may exit (or unload the library) without XL_UnInit: the transfer thread must not run
// on into unmapped code, and the unfinished files keep their resume records.
__attribute__((destructor)) void stopEngineAtUnload()
{
    xl::Engine::instance().uninit();
}

} // namespace

int XL_Init()
{
    return xl::Engine::instance().init();
}

int XL_UnInit()
{
    return xl::Engine::instance().uninit();
}

XlTaskHandle XL_CreateTask(const void* params)
{
    if (!params)
        return nullptr;
    return reinterpret_cast<XlTaskHandle>(
        xl::Engine::instance().create(static_cast<const unsigned char*>(params)));
}

int XL_StartTask(XlTaskHandle task)
{
    return xl::Engine::instance().start(idOf(task));
}

int XL_QueryTaskInfoEx(XlTaskHandle task, void* info)
{
    if (!info)
        return 0;
    return xl::Engine::instance().query(idOf(task), static_cast<unsigned char*>(info));
}

int XL_StopTask(XlTaskHandle task)
{
    return xl::Engine::instance().stop(idOf(task));
}

int XL_DeleteTask(XlTaskHandle task)
{
    return xl::Engine::instance().remove(idOf(task));
}
