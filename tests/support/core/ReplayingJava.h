#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// The Windows form of the tests' failing `java` shell scripts, which Windows cannot run: the demo
// console copied as `javaExe` (the launcher takes only a java.exe there) prints `log` and ends with
// status 1, as the server whose log it is did. The log is named through VELK_DEMO_CONSOLE_REPLAY,
// which every process the test starts inherits, by its full native path: the server runs in its own
// folder, on another drive than the fixtures under Wine. Returns the program, or nothing when the
// copy failed.
inline QString replayingJava(const QString& javaExe, const QString& log)
{
    QDir().mkpath(QFileInfo(javaExe).path());
    QFile::remove(javaExe);
    if (!QFile::copy(QStringLiteral(VELK_DEMO_CONSOLE), javaExe))
        return {};
    qputenv("VELK_DEMO_CONSOLE_REPLAY",
            QDir::toNativeSeparators(QFileInfo(log).absoluteFilePath()).toLocal8Bit());
    return javaExe;
}

#endif
