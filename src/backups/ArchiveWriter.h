#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class BackupProgress;

// Writes zip archives that are known good before they take their name: the archive is written under
// a hidden temporary name beside the final one, opened again and every entry read back with its CRC
// checked, flushed to the disk, and only then renamed. A failure at any point leaves nothing behind.
//
// Entries are read and (unless their kind is already compressed) deflated on helper threads, several
// entries at once, and handed to libzip as finished data, so compression uses every core while the
// job's thread writes. Files larger than the streaming limit are read and compressed by libzip as it
// writes instead, so memory stays bounded.
namespace backups {

struct ArchiveItem {
    QString name;       // path inside the archive, "/" separated, no trailing "/"
    QString sourcePath; // the file on disk; empty for a folder
    bool isFolder = false;
    qint64 size = 0;
    QDateTime modified;
    int permissions = 0644; // the Unix permission bits to record
};

// Already-compressed kinds (region and chunk files, jars, zips, gzip files, pictures) are stored;
// deflating them again costs time and gains nothing.
bool isStoredKind(const QString& name);

struct ArchiveOptions {
    QString comment;
    int deflateLevel = 6;
    // Files above this are streamed through libzip rather than prepared in memory.
    qint64 streamLimit = 16 * 1024 * 1024;
    // Prepared data waiting for the writer is kept below this.
    qint64 readAheadLimit = 96 * 1024 * 1024;
};

struct ArchiveResult {
    enum class Status { Written, DiskFull, WriteFailed, SourceFailed, VerifyFailed };
    Status status = Status::WriteFailed;
    QString detail;           // what failed, for the message
    QStringList changedFiles; // files that kept changing while they were read (backed up as last read)
    qint64 archiveBytes = 0;
    bool ok() const { return status == Status::Written; }
};

// Writes `items` (in order) to `finalPath`, which must not exist yet. Progress counts every byte
// twice: once written and once checked.
ArchiveResult writeVerifiedArchive(const QList<ArchiveItem>& items, const QString& finalPath,
                                   const ArchiveOptions& options, BackupProgress& progress);

// The hidden name an archive is written under before it is checked; left-overs of a job that was
// killed carry it and can be removed.
QString temporaryArchivePath(const QString& finalPath);
bool isTemporaryArchiveName(const QString& fileName);

} // namespace backups
