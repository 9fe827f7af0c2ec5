/*
 * Defines both download logging categories; only warnings and worse show by default.
 */
#include "downloads/Logging.h"

Q_LOGGING_CATEGORY(engineLog, "velk.engine", QtWarningMsg)
Q_LOGGING_CATEGORY(webLog, "velk.web", QtWarningMsg)
