/*
 * Wraps the engine library behind the Engine interface and binds its seven exported functions on
 * first use. bound is the single gate: under the mutex it loads the library, resolves every name
 * and publishes the table only when all of them resolved. Each forwarding method goes through
 * bound and answers 0 or no handle when the library is unusable. unload uninitialises and unmaps
 * the library, so the next call binds it from scratch.
 */
#include "downloads/DownloadEngine.h"

#include "downloads/Logging.h"
#include "downloads/TaskRecords.h"

DownloadEngine::DownloadEngine(const QString& libraryPath) : m_library(libraryPath)
{
    // The file is named xldl.dll; QLibrary must not look for libxldl.dll.so instead.
    m_library.setFileName(libraryPath);
}

DownloadEngine::~DownloadEngine()
{
    unload();
}

const DownloadEngine::Functions* DownloadEngine::bound()
{
    // Binding holds the lock throughout, so two threads calling at once load and resolve the
    // library only once.
    std::lock_guard lock(m_mutex);
    if (m_bound)
        return &m_functions;
    // A library that is already mapped is not loaded a second time.
    if (!m_library.isLoaded() && !m_library.load()) {
        qCInfo(engineLog) << "engine not loaded:" << m_library.errorString();
        return nullptr;
    }
    // Names resolve into a local table, and m_functions is written only when all seven were found,
    // so no caller ever sees a partly filled table.
    Functions f;
    f.init = reinterpret_cast<int (*)()>(m_library.resolve("XL_Init"));
    f.unInit = reinterpret_cast<int (*)()>(m_library.resolve("XL_UnInit"));
    f.createTask = reinterpret_cast<void* (*)(void*)>(m_library.resolve("XL_CreateTask"));
    f.startTask = reinterpret_cast<int (*)(void*)>(m_library.resolve("XL_StartTask"));
    f.queryTaskInfoEx = reinterpret_cast<int (*)(void*, void*)>(m_library.resolve("XL_QueryTaskInfoEx"));
    f.stopTask = reinterpret_cast<int (*)(void*)>(m_library.resolve("XL_StopTask"));
    f.deleteTask = reinterpret_cast<int (*)(void*)>(m_library.resolve("XL_DeleteTask"));
    if (!f.init || !f.unInit || !f.createTask || !f.startTask || !f.queryTaskInfoEx || !f.stopTask ||
        !f.deleteTask) {
        qCInfo(engineLog) << "engine lacks a function:" << m_library.fileName();
        // A library missing any function is unmapped; m_bound stays false, so the next call loads
        // and resolves it again.
        m_library.unload();
        return nullptr;
    }
    m_functions = f;
    m_bound = true;
    qCInfo(engineLog) << "engine bound:" << m_library.fileName();
    return &m_functions;
}

bool DownloadEngine::available()
{
    return bound() != nullptr;
}

void DownloadEngine::unload()
{
    std::lock_guard lock(m_mutex);
    // The engine's threads run code of the library: they are stopped before it is unmapped.
    if (m_bound)
        m_functions.unInit();
    // Unmapping happens after unInit because the uninitialising function itself lives in the
    // library.
    if (m_library.isLoaded())
        m_library.unload();
    m_bound = false;
    // Clearing the table means a later call cannot reach a function of the unmapped library.
    m_functions = {};
}

int DownloadEngine::init()
{
    const Functions* f = bound();
    return f ? f->init() : 0;
}

int DownloadEngine::unInit()
{
    const Functions* f = bound();
    return f ? f->unInit() : 0;
}

Engine::TaskHandle DownloadEngine::createTask(PackedRecord& params)
{
    const Functions* f = bound();
    // A params record of any other size is refused with no handle before the library is given its
    // buffer.
    if (!f || params.size() != taskrecords::TaskParamsSize)
        return nullptr;
    return f->createTask(params.data());
}

int DownloadEngine::startTask(TaskHandle task)
{
    const Functions* f = bound();
    return f ? f->startTask(task) : 0;
}

int DownloadEngine::queryTaskInfoEx(TaskHandle task, PackedRecord& info)
{
    const Functions* f = bound();
    // An info record of the wrong size gives 0, which callers read as no report this time.
    if (!f || info.size() != taskrecords::TaskInfoSize)
        return 0;
    return f->queryTaskInfoEx(task, info.data());
}

int DownloadEngine::stopTask(TaskHandle task)
{
    const Functions* f = bound();
    return f ? f->stopTask(task) : 0;
}

int DownloadEngine::deleteTask(TaskHandle task)
{
    const Functions* f = bound();
    return f ? f->deleteTask(task) : 0;
}
