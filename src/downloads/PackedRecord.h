#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A zero-filled byte block of fixed size whose fields follow each other without a gap, addressed by
// name. A field is found by the CRC-32 of its name; the first field with a CRC-32 wins and a later
// field whose name has the same CRC-32 is not added. Numbers are little-endian; texts are UTF-16LE,
// written from the field's start and always NUL-terminated (a longer text is cut so that the
// terminator still fits: the engine reads up to the NUL, never past the field).
class PackedRecord {
public:
    // Appends a field of `size` bytes after the last one. False when a field with the same name
    // CRC-32 exists (the record is left as it was).
    bool addField(const QByteArray& name, int size);

    int size() const { return int(m_bytes.size()); }
    // The field's offset and size, or -1 for a name the record does not hold.
    int offsetOf(const QByteArray& name) const;
    int sizeOf(const QByteArray& name) const;

    // Zero-fills the whole block.
    void clear();

    // Setters return false for an unknown field or one of another size.
    bool setInt32(const QByteArray& name, qint32 value);
    bool setFloat(const QByteArray& name, float value);
    bool setText(const QByteArray& name, const QString& text);

    qint32 int32(const QByteArray& name) const;
    float floatValue(const QByteArray& name) const;
    // The text up to its NUL, or the whole field when it holds none.
    QString text(const QByteArray& name) const;

    char* data() { return m_bytes.data(); }
    const QByteArray& bytes() const { return m_bytes; }

private:
    struct Field {
        quint32 crc;
        int offset;
        int size;
    };
    const Field* find(const QByteArray& name) const;
    const Field* findSized(const QByteArray& name, int size) const;

    QList<Field> m_fields;
    QByteArray m_bytes;
};

// The standard CRC-32 (the one of zip and PNG) of `bytes`, started from 0.
quint32 crc32(const QByteArray& bytes);
