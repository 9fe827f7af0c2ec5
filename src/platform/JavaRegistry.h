#pragma once

#include <QString>

#include <optional>

// Where the system itself records its Java runtimes, and what the Java program is called.
namespace javaregistry {

// "java" on Linux, "java.exe" on Windows.
QString programFileName();

struct RegisteredJava {
    QString version; // the key's "CurrentVersion"
    QString home;    // the runtime's home folder ("JavaHome"), without a trailing separator
    bool sixtyFourBitView = false;
};

// The current runtime of the registry key "SOFTWARE\JavaSoft\Java Runtime Environment" under
// HKEY_LOCAL_MACHINE, read through the 64-bit view and then the default view; the keys of Java 9
// and later ("JRE", "JDK") when the old one holds nothing. Nothing on Linux, which has no registry.
std::optional<RegisteredJava> registeredJava();

} // namespace javaregistry
