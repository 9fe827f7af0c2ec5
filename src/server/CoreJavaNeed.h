#pragma once

#include <QString>

// The Java a server core runs on, read from its jar without running it.
struct CoreJavaNeed {
    int minimum = 0; // the oldest Java feature release it runs on; 0 when unknown
    int maximum = 0; // the newest; 0 when there is no known limit (old Forge and LaunchWrapper: 8)

    bool known() const { return minimum > 0 || maximum > 0; }
    friend bool operator==(const CoreJavaNeed&, const CoreJavaNeed&) = default;
};

// Reads the class version of the manifest's Main-Class (Java = class version - 44) and the game's
// own record, `java_version` of a version.json inside the jar; old Forge and LaunchWrapper cores
// need Java 8. Unknown (all zero) for a file that is not a readable jar.
CoreJavaNeed readCoreJavaNeed(const QString& jarPath);

// "Java 17 及以上", "Java 8", "Java 11 及以下"; empty when unknown.
QString coreJavaNeedText(const CoreJavaNeed& need);
