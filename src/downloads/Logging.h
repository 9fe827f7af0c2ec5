#pragma once

#include <QLoggingCategory>

// Diagnostics of the downloads, off by default (see platform/Logging.h for how to show them).
Q_DECLARE_LOGGING_CATEGORY(engineLog) // velk.engine: binding the download engine library
Q_DECLARE_LOGGING_CATEGORY(webLog)    // velk.web: catalogue requests that fail or are cut off
