/*
 * Wraps a libzip archive opened read-only; a failed open leaves m_zip null, and every method then
 * returns false or empty without touching the archive.
 */
#include "server/JarFile.h"

#include "platform/NativePath.h"

#include <zip.h>

JarFile::JarFile(const QString& path)
{
    int error = 0;
    m_zip = zip_open(nativepath::toZipPath(path).constData(), ZIP_RDONLY, &error);
}

JarFile::~JarFile()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool JarFile::contains(const QString& entry) const
{
    return m_zip && zip_name_locate(m_zip, entry.toUtf8().constData(), 0) >= 0;
}

QByteArray JarFile::read(const QString& entry, qint64 maxBytes) const
{
    if (!m_zip || maxBytes <= 0)
        return {};
    zip_file_t* file = zip_fopen(m_zip, entry.toUtf8().constData(), 0);
    if (!file)
        return {};
    // The buffer starts at the cap and is cut to what was read, since zip_fread may return fewer
    // bytes per call; an error keeps the bytes read before it.
    QByteArray bytes(maxBytes, Qt::Uninitialized);
    qint64 total = 0;
    while (total < maxBytes) {
        const zip_int64_t n = zip_fread(file, bytes.data() + total, zip_uint64_t(maxBytes - total));
        if (n <= 0)
            break;
        total += n;
    }
    zip_fclose(file);
    bytes.truncate(total);
    return bytes;
}
