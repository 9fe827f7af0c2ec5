#pragma once

#include "platform/JavaLocations.h"

#include <QList>
#include <QString>

// The Java runtime installed on the machine, as the launch settings use it.
struct JavaInfo {
    // The runtime's version ("17.0.8", "1.8.0_201"); empty when nothing was found or the runtime
    // did not say.
    QString version;
    // The folder of the java program, with a trailing "/"; empty when nothing was found.
    QString binFolder;
    // "x64" for a 64-bit java program, otherwise "x86" (also when nothing was found).
    QString bitness = QStringLiteral("x86");

    friend bool operator==(const JavaInfo&, const JavaInfo&) = default;
};

// One Java runtime on the machine, described for choosing among several.
struct JavaRuntime {
    QString program; // the java program's path
    QString version; // "17.0.8", "1.8.0_201"; empty when the runtime did not say
    QString vendor;  // "Eclipse Adoptium", "Debian"; empty when unknown
    bool is64Bit = false;

    // The feature release: 8 for "1.8.0_201", 17 for "17.0.8"; 0 when unknown.
    int major() const;
    QString bitnessText() const { return is64Bit ? QStringLiteral("64位") : QStringLiteral("32位"); }

    friend bool operator==(const JavaRuntime&, const JavaRuntime&) = default;
};

// The feature release of a version text: 8 for "1.8.0_201" and "8u402", 17 for "17.0.8", 21 for
// "21"; 0 when the text does not start with a number.
int javaMajorVersion(const QString& version);

// The places of the running launcher (JAVA_HOME, PATH and the system's usual folders).
JavaSearchPlaces currentJavaSearchPlaces();

// The first runtime found (JAVA_HOME, then PATH, then the runtimes' folders). Nothing is cached:
// each call looks again, so a runtime installed while the launcher runs is found. May run
// `java -version` (a few seconds at most): never on the user-interface thread.
JavaInfo discoverJava();
JavaInfo discoverJava(const JavaSearchPlaces& places);

// Every runtime found, in the order of javalocations::findJavaPrograms. May run each runtime that
// has no release file (a few seconds at most each): never on the user-interface thread.
QList<JavaRuntime> discoverJavaRuntimes();
QList<JavaRuntime> discoverJavaRuntimes(const JavaSearchPlaces& places);

// A runtime described from its `release` file or, failing that, from what
// `java -XshowSettings:properties -version` prints (the first line of `java -version` for a Java 6
// that knows no -XshowSettings); bitness from the program file. May run the program.
JavaRuntime describeJavaRuntime(const QString& javaProgram);

// The version a runtime states; empty when it does not say.
QString javaVersionOf(const QString& javaProgram);

// True for a path that may name the Java program: its file name is exactly "java", or its last eight
// characters are exactly "java.exe" (case matters).
bool isJavaProgramPath(const QString& path);
