#pragma once

#include "server/CoreJavaNeed.h"
#include "server/JavaDiscovery.h"

#include <QList>

// How a Java runtime fits a server core.
enum class JavaFitVerdict {
    Fits,    // both known and the runtime in the core's range
    TooOld,  // certainly older than the core needs
    TooNew,  // newer than the core is known to run on
    Unknown, // the runtime's version or the core's need is unknown
};

JavaFitVerdict judgeJavaFit(int runtimeMajor, const CoreJavaNeed& need);

// The runtimes that fit the core, best first: the newest accepted version, 64-bit before 32-bit.
// When the core's need is unknown, every runtime with a known version counts as fitting.
QList<JavaRuntime> fittingRuntimes(const QList<JavaRuntime>& runtimes, const CoreJavaNeed& need);
