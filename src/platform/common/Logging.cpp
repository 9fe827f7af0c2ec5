#include "platform/Logging.h"

// QtWarningMsg as the default threshold: the messages are info, so none shows unless a rule asks.
Q_LOGGING_CATEGORY(filesLog, "velk.files", QtWarningMsg)
Q_LOGGING_CATEGORY(processLog, "velk.process", QtWarningMsg)
