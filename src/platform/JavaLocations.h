#pragma once

#include <QString>
#include <QStringList>

// Where Java runtimes are installed on this system. The places are values so that tests can point
// the search at fake runtimes.
struct JavaSearchPlaces {
    QString javaHome;                                 // the JAVA_HOME value
    QString path;                                     // the PATH value, in the system's list form
    QString jvmRoot = QStringLiteral("/usr/lib/jvm"); // the distribution's runtimes, one per folder
    // Further folders holding one runtime per sub-folder: /opt and /opt/java (hand-unpacked JDKs),
    // SDKMAN's candidates, IntelliJ's ~/.jdks. Empty unless taken from the system.
    QStringList otherRoots;
    // The runtimes' homes the system records itself (the registry on Windows), searched after
    // JAVA_HOME.
    QStringList registeredHomes;
};

namespace javalocations {

// The places of the running launcher: its JAVA_HOME and PATH, and the system's usual folders.
JavaSearchPlaces currentPlaces();

// Every Java program found in `places`, each real file once, in this order: JAVA_HOME's, the
// registered runtimes', the first
// `java` on PATH (resolved through its links to the real file), then the runtimes under jvmRoot and
// the other roots, by folder name. Only files that exist and may be executed.
QStringList findJavaPrograms(const JavaSearchPlaces& places);

} // namespace javalocations
