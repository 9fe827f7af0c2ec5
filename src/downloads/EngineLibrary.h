#pragma once

#include <QByteArray>
#include <QString>

// The download engine library the program carries (the resource :/engine/xldl.dll): the launcher
// writes it out into the run directory and binds its C functions from there.

// The library's bytes; empty only if the program was built without it.
QByteArray engineLibraryBytes();

// Writes the library to `path` atomically; a file that already holds these bytes is left alone.
// False when the bytes are missing or the write failed (the old file is then untouched).
bool writeEngineLibrary(const QString& path);

// True when the file at `path` holds exactly the carried library's bytes.
bool engineLibraryMatches(const QString& path);
