#pragma once

#include <QLoggingCategory>
#include <QString>

// Diagnostics of the platform layer at the points that fail without a word to the user (a settings
// file that could not be written, a child process that did not start). Off by default; shown with
// QT_LOGGING_RULES="velk.*=true" (or one category, e.g. "velk.files=true"). The user sees only the
// messages the behaviour gives.
Q_DECLARE_LOGGING_CATEGORY(filesLog)   // velk.files: INI and atomic writes that fail or are refused
Q_DECLARE_LOGGING_CATEGORY(processLog) // velk.process: child processes started, refused and ended

// The system's own words for the last call that failed (errno on Linux, GetLastError on Windows),
// for a diagnostic line; "refused" when the layer refused by a rule of its own and no call failed.
QString lastSystemErrorText();
