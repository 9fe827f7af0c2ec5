#include "platform/AtomicFile.h"

#include "platform/Logging.h"
#include "platform/RunDirectory.h"
#include "platform/windows/PathChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

using pathchecks::attributesOf;
using pathchecks::cleanAbsolute;
using pathchecks::isInside;
using pathchecks::isLink;
using pathchecks::native;
using pathchecks::realPath;

// The file a rewrite of `path` really replaces. Under the run directory a link or junction is
// followed only while its target stays inside; one that leaves it (also a dangling one) is itself
// the entry replaced, so nothing outside is touched. False when the path's own folder is missing or,
// under the run directory, really lies outside it.
bool resolveWriteTarget(const QString& path, QString* target)
{
    const QString runRoot = rundir::path();
    QString realRoot;
    const bool haveRoot = realPath(runRoot, &realRoot);
    const QString clean = cleanAbsolute(path);
    const QFileInfo info(clean);
    QString realFolder;
    if (!realPath(info.path(), &realFolder))
        return false;
    const bool underRun = isInside(runRoot, clean) || (haveRoot && isInside(realRoot, realFolder));
    if (underRun && (!haveRoot || !isInside(realRoot, realFolder)))
        return false;
    const QString named = realFolder + QLatin1Char('/') + info.fileName();
    if (!isLink(attributesOf(named))) {
        *target = named;
        return true;
    }
    QString linked;
    if (realPath(named, &linked) && (!underRun || isInside(realRoot, linked))) {
        *target = linked;
        return true;
    }
    if (!underRun)
        return false; // a dangling link elsewhere is not ours to replace
    *target = named;
    return true;
}

HANDLE openForWriting(const QString& path, DWORD disposition)
{
    return ::CreateFileW(native(path).c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

bool writeAll(HANDLE file, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<qsizetype>(left, 1 << 30));
        if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

bool holdsExactly(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll() == bytes;
}

bool rewriteFile(const QString& path, const QByteArray& bytes)
{
    QString target;
    if (!resolveWriteTarget(path, &target))
        return false;
    const DWORD attributes = attributesOf(target);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) && !isLink(attributes))
        return false;
    const bool regular = exists && !isLink(attributes);
    if (regular && QFileInfo(target).size() == bytes.size() && holdsExactly(target, bytes))
        return true;
    // The replacement would go through a read-only file too; its owner made it read-only to keep it.
    if (regular && (attributes & FILE_ATTRIBUTE_READONLY))
        return false;

    const QFileInfo info(target);
    QString temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".new-") +
               QString::number(QRandomGenerator::global()->generate(), 36);
        file = openForWriting(temp, CREATE_NEW);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // Each step is checked: a full disk fails the write or the flush.
    bool ok = writeAll(file, bytes) && ::FlushFileBuffers(file);
    ok = ::CloseHandle(file) && ok;
    // MoveFileExW replaces a link itself, never its target, and with write-through returns only once
    // the rename is on disk.
    ok = ok && ::MoveFileExW(native(temp).c_str(), native(target).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        ::DeleteFileW(native(temp).c_str());
        return false;
    }
    return true;
}

bool appendBytes(const QString& path, const QByteArray& bytes, const QByteArray& separator)
{
    QString target;
    if (!resolveWriteTarget(path, &target))
        return false;
    // The resolved target is a link only when that link leaves the run directory: refused.
    if (isLink(attributesOf(target)))
        return false;
    const HANDLE file = ::CreateFileW(native(target).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size)) {
        ::CloseHandle(file);
        return false;
    }
    LARGE_INTEGER end{};
    bool ok = ::SetFilePointerEx(file, end, nullptr, FILE_END) &&
              writeAll(file, size.QuadPart > 0 ? separator + bytes : bytes) && ::FlushFileBuffers(file);
    if (!ok) {
        // Cuts a partial write back off; should even that fail, the file keeps it.
        if (::SetFilePointerEx(file, size, nullptr, FILE_BEGIN))
            ::SetEndOfFile(file);
    }
    ok = ::CloseHandle(file) && ok;
    return ok;
}

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    ::SetLastError(0);
    if (rewriteFile(path, bytes))
        return true;
    qCInfo(filesLog) << "rewrite failed, the old file is kept:" << path << lastSystemErrorText();
    return false;
}

bool appendToFile(const QString& path, const QByteArray& bytes, const QByteArray& separator)
{
    ::SetLastError(0);
    if (appendBytes(path, bytes, separator))
        return true;
    qCInfo(filesLog) << "append failed:" << path << lastSystemErrorText();
    return false;
}

FileRead readFile(const QString& path, qint64 maxBytes)
{
    FileRead result;
    const HANDLE file = ::CreateFileW(native(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        result.status = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadStatus::Missing
                                                                                       : ReadStatus::Failed;
        return result;
    }
    // Only a file on disk: a pipe or device in its place could hang the caller.
    LARGE_INTEGER size{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size)) {
        ::CloseHandle(file);
        return result;
    }
    if (size.QuadPart > maxBytes) {
        ::CloseHandle(file);
        result.status = ReadStatus::TooLarge;
        return result;
    }
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(size.QuadPart));
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            ::CloseHandle(file);
            return result;
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
        if (bytes.size() > maxBytes) { // the file grew while being read
            ::CloseHandle(file);
            result.status = ReadStatus::TooLarge;
            return result;
        }
    }
    ::CloseHandle(file);
    result.status = ReadStatus::Read;
    result.bytes = bytes;
    return result;
}

QByteArray readWholeFile(const QString& path)
{
    return readFile(path).bytes;
}

bool makeFolders(const QString& folder)
{
    const QString wanted = cleanAbsolute(folder);
    const QString runRoot = rundir::path();
    if (!isInside(runRoot, wanted))
        return QDir().mkpath(wanted);
    if (!QFileInfo::exists(runRoot) && !QDir().mkpath(runRoot))
        return false;
    QString realRoot;
    if (!realPath(runRoot, &realRoot))
        return false;
    QString current = runRoot;
    const QStringList parts = wanted.mid(runRoot.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        if (attributesOf(current) == INVALID_FILE_ATTRIBUTES) {
            if (!::CreateDirectoryW(native(current).c_str(), nullptr) &&
                ::GetLastError() != ERROR_ALREADY_EXISTS)
                return false;
            continue;
        }
        QString real;
        if (!realPath(current, &real) || !isInside(realRoot, real) || !QFileInfo(real).isDir())
            return false;
    }
    return true;
}
