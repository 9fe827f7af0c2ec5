#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct zip;

// A jar (a zip archive) opened for reading single entries. Reads only what is asked for, so a
// 50 MB server core costs its central directory and a few small entries.
class JarFile {
public:
    explicit JarFile(const QString& path);
    ~JarFile();
    JarFile(const JarFile&) = delete;
    JarFile& operator=(const JarFile&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    bool contains(const QString& entry) const;
    // The entry's first `maxBytes` bytes; empty when it is missing or unreadable.
    QByteArray read(const QString& entry, qint64 maxBytes) const;

private:
    zip* m_zip = nullptr;
};
