/*
 * Keeps named fields in one contiguous byte block: addField appends a zeroed slice and records its
 * name's CRC-32, offset and size, and every getter and setter finds the field by that CRC-32
 * before reading or writing little-endian bytes at its offset. The numeric accessors go through
 * findSized, so they only touch 4-byte fields. Writing text needs a field of at least 2 bytes.
 */
#include "downloads/PackedRecord.h"

#include <QtEndian>

#include <array>
#include <cstring>

quint32 crc32(const QByteArray& bytes)
{
    // The 256-entry lookup table is built on the first call and then reused.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // The register starts as all ones and is inverted at the end, so an empty input gives 0.
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool PackedRecord::addField(const QByteArray& name, int size)
{
    // A size of zero or less is refused. Duplicates are judged by CRC-32, so two different names
    // with equal checksums also count as the same field.
    if (size <= 0 || find(name))
        return false;
    // The offset is the block's current size, so fields sit back to back: adding 4 and then 64
    // bytes gives offsets 0 and 4 and a 68-byte block.
    m_fields.append({crc32(name), int(m_bytes.size()), size});
    m_bytes.append(QByteArray(size, '\0'));
    return true;
}

const PackedRecord::Field* PackedRecord::find(const QByteArray& name) const
{
    const quint32 crc = crc32(name);
    // A linear scan that returns the first match; addField keeps any later one from being added.
    for (const Field& field : m_fields)
        if (field.crc == crc)
            return &field;
    return nullptr;
}

const PackedRecord::Field* PackedRecord::findSized(const QByteArray& name, int size) const
{
    const Field* field = find(name);
    // A field found under another size counts as absent, so int32 on a 64-byte text field reports
    // nothing.
    return field && field->size == size ? field : nullptr;
}

int PackedRecord::offsetOf(const QByteArray& name) const
{
    const Field* field = find(name);
    return field ? field->offset : -1;
}

int PackedRecord::sizeOf(const QByteArray& name) const
{
    const Field* field = find(name);
    return field ? field->size : -1;
}

void PackedRecord::clear()
{
    // The field layout stays; only the contents are zeroed.
    m_bytes.fill('\0');
}

bool PackedRecord::setInt32(const QByteArray& name, qint32 value)
{
    const Field* field = findSized(name, 4);
    if (!field)
        return false;
    qToLittleEndian(value, m_bytes.data() + field->offset);
    return true;
}

bool PackedRecord::setFloat(const QByteArray& name, float value)
{
    const Field* field = findSized(name, 4);
    if (!field)
        return false;
    quint32 bits = 0;
    // Copies the float's bit pattern into an integer so it can be stored little-endian like an
    // int.
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, m_bytes.data() + field->offset);
    return true;
}

bool PackedRecord::setText(const QByteArray& name, const QString& text)
{
    const Field* field = find(name);
    if (!field || field->size < 2)
        return false;
    char* start = m_bytes.data() + field->offset;
    // Zeroing the whole field first keeps the tail of a longer earlier text from surviving past
    // the new terminator.
    std::memset(start, 0, size_t(field->size));
    // One UTF-16 unit is kept for the NUL: a 10-byte or 11-byte field holds 4 units plus the
    // terminator.
    const qsizetype units = std::min<qsizetype>(text.size(), field->size / 2 - 1);
    for (qsizetype i = 0; i < units; ++i)
        qToLittleEndian(text.at(i).unicode(), start + 2 * i);
    return true;
}

qint32 PackedRecord::int32(const QByteArray& name) const
{
    const Field* field = findSized(name, 4);
    // An unknown or wrongly sized field reads as 0, the same as a stored zero.
    return field ? qFromLittleEndian<qint32>(m_bytes.constData() + field->offset) : 0;
}

float PackedRecord::floatValue(const QByteArray& name) const
{
    const Field* field = findSized(name, 4);
    if (!field)
        return 0.0f;
    const quint32 bits = qFromLittleEndian<quint32>(m_bytes.constData() + field->offset);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QString PackedRecord::text(const QByteArray& name) const
{
    const Field* field = find(name);
    if (!field)
        return {};
    QString text;
    // Only whole 2-byte units are read; an odd trailing byte is ignored.
    for (int i = 0; i + 1 < field->size; i += 2) {
        const char16_t unit = qFromLittleEndian<char16_t>(m_bytes.constData() + field->offset + i);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}
