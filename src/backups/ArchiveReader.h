#pragma once

#include <QList>
#include <QString>

class BackupProgress;

// Reading archives back: their comment, a check of every entry before anything is written, and the
// extraction into a fresh folder.
namespace backups {

struct ArchiveEntry {
    QString name; // as stored, without a trailing "/"
    bool isFolder = false;
    qint64 size = 0;
    int permissions = 0;
};

struct ArchiveContents {
    QString refusal; // why the archive cannot be restored; empty when it can
    QList<ArchiveEntry> entries;
    QString comment;
    bool ok() const { return refusal.isEmpty(); }
};

// Why an entry name may not be extracted: one that would leave the folder it is extracted into (an
// absolute path, a drive, a ".." part, a backslash that Windows reads as a separator), or names
// nothing. Empty when it is safe.
QString unsafeNameReason(const QString& name);

// Opens the archive and checks every entry: names that stay inside, no links, no encryption, only
// stored or deflated data. A damaged or truncated archive is refused.
ArchiveContents inspectArchive(const QString& path);

// The archive's comment; empty when it cannot be opened.
QString readArchiveComment(const QString& path);

// Extracts a checked archive into `folder`, which must be new and empty, reading every entry to its
// end so that libzip checks its CRC. Empty on success, else what went wrong (the folder then holds
// whatever was written and is the caller's to remove).
QString extractArchive(const QString& path, const ArchiveContents& contents, const QString& folder,
                       BackupProgress& progress);

} // namespace backups
