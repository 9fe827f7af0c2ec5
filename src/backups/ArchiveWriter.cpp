/*
 * Builds a zip archive from a list of items under a temporary name, reads it back, syncs it and
 * renames it into place. Each file item gets a slot in a Pipeline whose helper threads read, CRC
 * and deflate files ahead of the writer. An EntrySource per file is the libzip source: when
 * zip_close pulls entries in archive order, it waits for its slot's prepared data, hands it over,
 * then releases the slot so helpers may read further. verifyArchive then reopens the finished file
 * on several threads, and every failure path goes through failed, which deletes the temporary
 * file.
 */
#include "backups/ArchiveWriter.h"

#include "backups/BackupProgress.h"
#include "platform/FileSync.h"
#include "platform/FileTransfer.h"
#include "platform/NativePath.h"
#include "platform/ThreadName.h"
#include "platform/ThreadPriority.h"
#include "threads/BackgroundJob.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace backups {
namespace {

// A file that is still being written when it is read is read again, this many times at most.
constexpr int StableReadAttempts = 3;
// Unix file-type bits in octal, ORed with the permission bits and shifted into the top 16 bits of
// an entry's external attributes; a 0644 file records (0100000 | 0644) << 16.
constexpr zip_uint32_t UnixFile = 0100000;
constexpr zip_uint32_t UnixFolder = 0040000;

// One file's data as the writer will take it: deflated or stored bytes with the CRC of the original.
struct Prepared {
    QByteArray data;
    quint32 crc = 0;
    qint64 size = 0;
    bool deflated = false;
    bool streamed = false; // too large to hold: the writer reads it itself
    QString failure;       // why the file could not be read; empty when it was
    bool changed = false;  // it kept changing while it was read
};

// Compresses a whole buffer in one deflate call: the output is sized by deflateBound for the worst
// case, so Z_FINISH can reach Z_STREAM_END at once, and *ok is false when init or that call fails.
// The result is trimmed to the bytes actually produced.
QByteArray deflateRaw(const QByteArray& raw, int level, bool* ok)
{
    z_stream stream{};
    // Negative window bits: raw deflate data, as a zip entry holds it (no zlib header or trailer).
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        *ok = false;
        return {};
    }
    QByteArray out;
    out.resize(qsizetype(deflateBound(&stream, uLong(raw.size()))));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    stream.avail_in = uInt(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    *ok = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Two looks at a file count as the same state when size and modification time match; a rewrite
// that keeps both goes unseen.
bool sameState(const QFileInfo& a, const QFileInfo& b)
{
    return a.size() == b.size() && a.lastModified() == b.lastModified();
}

// Reads a whole file; a file whose size or time changed while it was read is read again, so what is
// archived is one state of the file as far as the file system can tell.
Prepared prepare(const ArchiveItem& item, const ArchiveOptions& options)
{
    Prepared p;
    // Files above the stream limit are not read here; the writer's source opens them itself, so
    // the result carries no data, CRC or size.
    if (item.size > options.streamLimit) {
        p.streamed = true;
        return p;
    }
    QByteArray raw;
    bool stable = false;
    // Each attempt reads the whole file between two stat snapshots; after StableReadAttempts
    // unstable reads the last read is kept and flagged as changed rather than failing. An open or
    // read error ends at once with its message.
    for (int attempt = 0; attempt < StableReadAttempts && !stable; ++attempt) {
        const QFileInfo before(item.sourcePath);
        QFile file(item.sourcePath);
        if (!file.open(QIODevice::ReadOnly)) {
            p.failure = file.errorString();
            return p;
        }
        raw = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            p.failure = file.errorString();
            return p;
        }
        const QFileInfo after(item.sourcePath);
        // Stable also needs the bytes read to equal the size seen afterwards, catching a file that
        // grew or shrank during the read.
        stable = sameState(before, after) && raw.size() == after.size();
    }
    p.changed = !stable;
    p.size = raw.size();
    // The CRC is of the original bytes, which is what the zip entry records even when its data is
    // deflated.
    p.crc = quint32(crc32_z(0, reinterpret_cast<const Bytef*>(raw.constData()), size_t(raw.size())));
    // Already-compressed kinds keep their raw bytes with deflated false, so the entry is stored.
    if (isStoredKind(item.name)) {
        p.data = std::move(raw);
        return p;
    }
    bool ok = false;
    p.data = deflateRaw(raw, options.deflateLevel, &ok);
    // deflated is set even when compression failed; the failure text then fails the entry in the
    // source's STAT.
    p.deflated = true;
    if (!ok)
        p.failure = QStringLiteral("压缩失败");
    return p;
}

// Files are prepared in archive order by the helpers, a bounded amount ahead of the writer, which
// takes them in the same order.
class Pipeline {
public:
    // fileItems holds the indices into items of the non-folder items, in order; slot n is the n-th
    // of them. items is held by reference and must outlive the pipeline, while options is copied.
    Pipeline(const QList<ArchiveItem>& items, std::vector<int> fileItems, const ArchiveOptions& options)
        : m_items(items), m_fileItems(std::move(fileItems)), m_options(options), m_ready(m_fileItems.size()),
          m_sizes(m_fileItems.size())
    {
    }

    // Loop run by each helper thread: claim the next slot under the lock, prepare it outside the
    // lock so helpers read and compress in parallel, then publish it and wake the writer. Streamed
    // files add 0 to the read-ahead count since their data is not held.
    void work()
    {
        for (;;) {
            size_t slot = 0;
            qint64 size = 0;
            {
                std::unique_lock lock(m_mutex);
                // Always one file may be prepared, however large, so the writer never waits for ever.
                m_changed.wait(lock, [this] {
                    // A helper proceeds when stopped or nothing is left (to return), when every
                    // claimed slot has been released, or when held data is under the limit. The
                    // check comes before the claim: with 16 MiB files and a 96 MiB limit, claims
                    // happen at 0, 16, ... 80 MiB, six files, then helpers wait.
                    return m_stopped || m_claimed >= m_fileItems.size() || m_claimed == m_consumed ||
                           m_bytesAhead < m_options.readAheadLimit;
                });
                if (m_stopped || m_claimed >= m_fileItems.size())
                    return;
                // Slots are claimed in increasing order, the same order in which zip_close asks
                // for entries.
                slot = m_claimed++;
                const ArchiveItem& item = m_items[m_fileItems[slot]];
                size = item.size > m_options.streamLimit ? 0 : item.size;
                m_bytesAhead += size;
            }
            auto prepared = std::make_shared<Prepared>(prepare(m_items[m_fileItems[slot]], m_options));
            std::lock_guard lock(m_mutex);
            m_ready[slot] = std::move(prepared);
            m_sizes[slot] = size;
            m_changed.notify_all();
        }
    }

    // The prepared file of `slot`, once a helper has it; nothing when the pipeline was stopped.
    std::shared_ptr<Prepared> waitFor(size_t slot)
    {
        std::unique_lock lock(m_mutex);
        // Returns null only when stopped before this slot was published; a slot published before
        // the stop is still returned.
        m_changed.wait(lock, [&] { return m_stopped || m_ready[slot]; });
        return m_ready[slot];
    }

    // Called both when libzip closes the entry and when its source is destroyed; the null check
    // makes the second call do nothing. Releasing subtracts the slot's counted bytes, drops the
    // data and marks slots up to this one consumed, which can let a waiting helper claim more.
    void release(size_t slot)
    {
        std::lock_guard lock(m_mutex);
        if (!m_ready[slot])
            return;
        m_bytesAhead -= m_sizes[slot];
        m_ready[slot].reset();
        m_consumed = slot + 1;
        m_changed.notify_all();
    }

    // Wakes every waiter: helpers blocked on the read-ahead limit return from work, and a writer
    // in waitFor gets null unless its slot was already published.
    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }

    // Only the first failure reported by any source is kept, as name plus reason; later ones are
    // ignored.
    void noteFailure(const QString& name, const QString& why)
    {
        std::lock_guard lock(m_mutex);
        if (m_failure.isEmpty())
            m_failure = name + QStringLiteral("（") + why + QStringLiteral("）");
    }
    void noteChanged(const QString& name)
    {
        std::lock_guard lock(m_mutex);
        m_changedFiles.append(name);
    }
    QString failure() const
    {
        std::lock_guard lock(m_mutex);
        return m_failure;
    }
    QStringList changedFiles() const
    {
        std::lock_guard lock(m_mutex);
        return m_changedFiles;
    }

    const ArchiveOptions& options() const { return m_options; }

private:
    const QList<ArchiveItem>& m_items;
    const std::vector<int> m_fileItems;
    const ArchiveOptions m_options;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // One entry per slot: null until a helper publishes it and again after release.
    std::vector<std::shared_ptr<Prepared>> m_ready;
    // Bytes counted against readAheadLimit for each published slot, so release subtracts exactly
    // what the claim added.
    std::vector<qint64> m_sizes;
    // Next slot a helper will take; equals the file count once all are taken.
    size_t m_claimed = 0;
    // One past the last released slot.
    size_t m_consumed = 0;
    // Sum over claimed, unreleased slots of their in-memory sizes.
    qint64 m_bytesAhead = 0;
    bool m_stopped = false;
    QString m_failure;
    QStringList m_changedFiles;
};

// The libzip source of one file entry: prepared data handed over as it is (libzip writes deflated
// data without touching it when the source says it is deflated and gives its CRC and sizes), or,
// for a streamed file, the file read as libzip asks.
class EntrySource {
public:
    // One is created per file entry and passes to libzip through zip_source_function; libzip's
    // FREE command deletes it.
    EntrySource(Pipeline& pipeline, size_t slot, const ArchiveItem& item, BackupProgress& progress)
        : m_pipeline(pipeline), m_slot(slot), m_item(item), m_progress(progress)
    {
        zip_error_init(&m_error);
    }
    // Releasing here as well covers a source freed without having been closed, so its slot's bytes
    // do not stay counted.
    ~EntrySource()
    {
        zip_error_fini(&m_error);
        m_pipeline.release(m_slot);
    }

    // Static trampoline that libzip calls with the state pointer given at creation.
    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<EntrySource*>(state)->handle(data, length, command);
    }

private:
    // Records the libzip error for ERROR queries and reports the reason to the pipeline; -1 tells
    // libzip the command failed.
    zip_int64_t fail(int zipError, const QString& why)
    {
        zip_error_set(&m_error, zipError, 0);
        m_pipeline.noteFailure(m_item.name, why);
        return -1;
    }

    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_SUPPORTS:
            // Advertises only the commands handled below; any other gets ZIP_ER_OPNOTSUPP.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        case ZIP_SOURCE_STAT:
            return stat(static_cast<zip_stat_t*>(data), length);
        case ZIP_SOURCE_OPEN:
            // The prepared data is fetched in STAT, not here; only a streamed file opens its
            // source file at OPEN.
            m_offset = 0;
            if (m_prepared && m_prepared->streamed) {
                m_stream = std::make_unique<QFile>(m_item.sourcePath);
                if (!m_stream->open(QIODevice::ReadOnly))
                    return fail(ZIP_ER_OPEN, m_stream->errorString());
            }
            return 0;
        case ZIP_SOURCE_READ:
            return read(static_cast<char*>(data), length);
        case ZIP_SOURCE_CLOSE:
            // CLOSE drops the data at once and releases the slot so helpers can read further ahead
            // while later entries are written.
            m_stream.reset();
            m_prepared.reset();
            m_pipeline.release(m_slot);
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_error, data, length);
        case ZIP_SOURCE_FREE:
            // FREE is the last command libzip sends; after delete this nothing of the object may
            // be touched.
            delete this;
            return 0;
        default:
            zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    // The first STAT blocks the writer thread until a helper has this slot, builds the stat once
    // and caches it; later STAT calls return the cache. A preparation failure or a stopped
    // pipeline fails the STAT, which makes zip_close fail.
    zip_int64_t stat(zip_stat_t* out, zip_uint64_t length)
    {
        if (length < sizeof(zip_stat_t)) {
            zip_error_set(&m_error, ZIP_ER_INVAL, 0);
            return -1;
        }
        if (!m_haveStat) {
            m_progress.setCurrentFile(m_item.name);
            m_prepared = m_pipeline.waitFor(m_slot);
            if (!m_prepared)
                return fail(ZIP_ER_CANCELLED, QStringLiteral("已取消"));
            if (!m_prepared->failure.isEmpty())
                return fail(ZIP_ER_READ, m_prepared->failure);
            // Noted under the m_haveStat guard, so a file is listed once however often libzip
            // asks.
            if (m_prepared->changed)
                m_pipeline.noteChanged(m_item.name);
            zip_stat_init(&m_stat);
            if (m_prepared->streamed) {
                // Raw file data; libzip compresses it (or not) and works out its size and CRC.
                m_stat.valid = ZIP_STAT_COMP_METHOD;
                m_stat.comp_method = ZIP_CM_STORE;
            } else {
                // Giving size, compressed size, CRC and method lets libzip take the bytes as
                // finished data; for a stored kind the method is STORE and both sizes are equal.
                m_stat.valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
                m_stat.size = zip_uint64_t(m_prepared->size);
                m_stat.comp_size = zip_uint64_t(m_prepared->data.size());
                m_stat.comp_method = m_prepared->deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
                m_stat.crc = m_prepared->crc;
            }
            m_haveStat = true;
        }
        *out = m_stat;
        return sizeof(zip_stat_t);
    }

    zip_int64_t read(char* data, zip_uint64_t length)
    {
        // READ depends on STAT having run first, since that is where m_prepared is filled.
        if (!m_prepared)
            return fail(ZIP_ER_INTERNAL, QStringLiteral("读取顺序错误"));
        if (m_prepared->streamed) {
            // QFile::read returns 0 at end of file, which ends the entry for libzip; each chunk
            // counts towards progress as it is read.
            const qint64 n = m_stream->read(data, qint64(length));
            if (n < 0)
                return fail(ZIP_ER_READ, m_stream->errorString());
            m_progress.addDone(n);
            return n;
        }
        // Copies from where the previous READ stopped; once all bytes are handed over n is 0,
        // ending the entry.
        const qint64 left = m_prepared->data.size() - m_offset;
        const qint64 n = qMin<qint64>(left, qint64(length));
        std::memcpy(data, m_prepared->data.constData() + m_offset, size_t(n));
        m_offset += n;
        // Progress follows the original bytes, not the compressed ones.
        if (m_offset == m_prepared->data.size() && !m_reported) {
            // Reported once, with the original size: a 10 MiB file deflated to 3 MiB adds 10 MiB
            // when its last compressed byte has been read.
            m_reported = true;
            m_progress.addDone(m_prepared->size);
        }
        return n;
    }

    Pipeline& m_pipeline;
    const size_t m_slot;
    const ArchiveItem& m_item;
    BackupProgress& m_progress;
    zip_error_t m_error;
    zip_stat_t m_stat{};
    bool m_haveStat = false;
    std::shared_ptr<Prepared> m_prepared;
    std::unique_ptr<QFile> m_stream;
    qint64 m_offset = 0;
    bool m_reported = false;
};

// Turns a libzip error code into its message through a temporary error object.
QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Reads every entry back (libzip checks each CRC at the entry's end) on all cores, and compares the
// names with what was meant to be written.
bool verifyArchive(const QString& path, const QList<ArchiveItem>& items, BackupProgress& progress,
                   QString* detail)
{
    const QByteArray native = nativepath::toZipPath(path);
    int error = 0;
    // ZIP_CHECKCONS makes the open also check the archive's consistency before any entry is read.
    zip_t* archive = zip_open(native.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        *detail = zipErrorText(error);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // Entries must match items one for one and in order, folders with their trailing "/"; the
    // reading below indexes items by entry number and depends on this.
    bool namesMatch = count == items.size();
    for (zip_int64_t i = 0; namesMatch && i < count; ++i) {
        const ArchiveItem& item = items[int(i)];
        const char* name = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        namesMatch =
            name && QString::fromUtf8(name) == item.name + (item.isFolder ? QStringLiteral("/") : QString());
    }
    zip_discard(archive);
    if (!namesMatch) {
        *detail = QStringLiteral("条目与文件列表不一致");
        return false;
    }

    std::mutex mutex;
    QString failure;
    const int helpers = threads::helperCount();
    // Each helper opens its own handle and reads every helpers-th entry from its index: with 4
    // helpers, helper 1 reads entries 1, 5, 9 and so on.
    threads::WorkerGroup group(helpers, [&](int index) {
        nameCurrentThread("velk-verify");
        lowerCurrentThreadPriority();
        int openError = 0;
        zip_t* reader = zip_open(native.constData(), ZIP_RDONLY, &openError);
        if (!reader) {
            std::lock_guard lock(mutex);
            failure = zipErrorText(openError);
            return;
        }
        std::vector<char> buffer(1 << 20);
        for (zip_int64_t i = index; i < count; i += helpers) {
            // Folders have no data to check.
            if (items[int(i)].isFolder)
                continue;
            {
                // Once any helper has recorded a failure, the others stop at their next entry.
                std::lock_guard lock(mutex);
                if (!failure.isEmpty())
                    break;
            }
            zip_file_t* file = zip_fopen_index(reader, zip_uint64_t(i), 0);
            // n starts at 1 when the entry opened so the read loop runs, and at -1 when it did not
            // so the failure branch is taken; a read error, including a CRC mismatch at the end,
            // leaves n negative.
            zip_int64_t n = file ? 1 : -1;
            while (file && (n = zip_fread(file, buffer.data(), buffer.size())) > 0)
                progress.addDone(n);
            if (n < 0) {
                std::lock_guard lock(mutex);
                // A later failure replaces an earlier one; the text holds the entry name and
                // libzip's archive and file errors.
                failure =
                    items[int(i)].name + QStringLiteral("：") + QString::fromUtf8(zip_strerror(reader)) +
                    (file ? QStringLiteral(" ") + QString::fromUtf8(zip_file_strerror(file)) : QString());
            }
            if (file)
                zip_fclose(file);
        }
        zip_discard(reader);
    });
    group.join();
    *detail = failure;
    return failure.isEmpty();
}

// Every failure path ends here: the temporary file is removed and the result carries only status
// and detail.
ArchiveResult failed(ArchiveResult::Status status, const QString& detail, const QString& partPath)
{
    QFile::remove(partPath);
    ArchiveResult result;
    result.status = status;
    result.detail = detail;
    return result;
}

} // namespace

// Matches by suffix ignoring case, so r.0.0.MCA counts as stored.
bool isStoredKind(const QString& name)
{
    static const QStringList stored = {QStringLiteral(".mca"), QStringLiteral(".mcc"),
                                       QStringLiteral(".jar"), QStringLiteral(".zip"),
                                       QStringLiteral(".gz"),  QStringLiteral(".png")};
    for (const QString& suffix : stored)
        if (name.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    return false;
}

QString temporaryArchivePath(const QString& finalPath)
{
    const QFileInfo info(finalPath);
    // Hidden sibling of the final file: /backups/a.zip becomes /backups/.a.zip.part.
    return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
}

bool isTemporaryArchiveName(const QString& fileName)
{
    // Recognises names by a leading "." and the ".zip.part" text, as temporaryArchivePath builds
    // them for ".zip" finals.
    return fileName.startsWith(QLatin1Char('.')) && fileName.contains(QStringLiteral(".zip.part"));
}

ArchiveResult writeVerifiedArchive(const QList<ArchiveItem>& items, const QString& finalPath,
                                   const ArchiveOptions& options, BackupProgress& progress)
{
    const QString partPath = temporaryArchivePath(finalPath);
    // A left-over from an earlier run is removed first, since the archive is then created with
    // ZIP_EXCL and would fail on it.
    QFile::remove(partPath);
    std::vector<int> fileItems;
    for (int i = 0; i < items.size(); ++i) {
        if (!items[i].isFolder) {
            fileItems.push_back(i);
            // Each file counts twice, once as it is written and once as verifyArchive reads it.
            progress.addTotal(2 * items[i].size);
        }
    }

    int openError = 0;
    zip_t* archive = zip_open(nativepath::toZipPath(partPath).constData(), ZIP_CREATE | ZIP_EXCL, &openError);
    if (!archive)
        return failed(ArchiveResult::Status::WriteFailed, zipErrorText(openError), partPath);

    // Helpers are not started yet; libzip pulls data from sources only inside zip_close, so until
    // then this loop only registers entries.
    Pipeline pipeline(items, fileItems, options);
    size_t slot = 0;
    for (const ArchiveItem& item : items) {
        const QByteArray name = item.name.toUtf8();
        zip_int64_t index = -1;
        if (item.isFolder) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
            if (index >= 0)
                zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                 (UnixFolder | zip_uint32_t(item.permissions & 0777)) << 16);
        } else {
            // Slots are numbered in the order of fileItems, so slot n matches the pipeline's n-th
            // file.
            auto* state = new EntrySource(pipeline, slot++, item, progress);
            zip_source_t* source = zip_source_function(archive, &EntrySource::callback, state);
            if (!source) {
                // When libzip did not take the state it is deleted here; once a source exists,
                // zip_source_free on a failed add frees the state through FREE.
                delete state;
            } else {
                index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
                if (index < 0)
                    zip_source_free(source);
            }
            if (index >= 0) {
                // Stored kinds are requested as STORE and others as DEFLATE at the configured
                // level, matching what prepare produced for files held in memory.
                zip_set_file_compression(archive, zip_uint64_t(index),
                                         isStoredKind(item.name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                         zip_uint32_t(options.deflateLevel));
                zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                 (UnixFile | zip_uint32_t(item.permissions & 0777)) << 16);
            }
        }
        // The modification time is set only when the item has a valid one.
        if (index >= 0 && item.modified.isValid())
            zip_file_set_mtime(archive, zip_uint64_t(index), time_t(item.modified.toSecsSinceEpoch()), 0);
        // Any entry that cannot be added discards the whole archive and removes the temporary
        // file.
        if (index < 0) {
            const QString why = QString::fromUtf8(zip_strerror(archive));
            zip_discard(archive);
            return failed(ArchiveResult::Status::WriteFailed, item.name + QStringLiteral("：") + why,
                          partPath);
        }
    }
    if (!options.comment.isEmpty()) {
        const QByteArray comment = options.comment.toUtf8();
        // The comment is cut to the 65535 bytes a zip comment can hold.
        zip_set_archive_comment(archive, comment.constData(), zip_uint16_t(qMin(comment.size(), 65535)));
    }

    int closeStatus = 0;
    int systemError = 0;
    QString closeError;
    {
        // Helpers run only around zip_close on this thread, which drives every EntrySource in
        // entry order.
        threads::WorkerGroup helpers(threads::helperCount(), [&pipeline](int) {
            nameCurrentThread("velk-compress");
            lowerCurrentThreadPriority();
            pipeline.work();
        });
        closeStatus = zip_close(archive);
        if (closeStatus != 0) {
            // The system error is kept so a full disk can be told apart from other write errors.
            systemError = zip_error_code_system(zip_get_error(archive));
            closeError = QString::fromUtf8(zip_strerror(archive));
        }
        // Stop wakes any helper still waiting on the read-ahead limit, as after a failed close, so
        // work returns in every helper.
        pipeline.stop();
    }
    if (closeStatus != 0) {
        // A failed zip_close leaves the archive open, so it is discarded here.
        zip_discard(archive);
        const QString sourceFailure = pipeline.failure();
        // A full disk is reported first, then the first reason a source gave, and only then
        // libzip's own message.
        if (systemError == ENOSPC)
            return failed(ArchiveResult::Status::DiskFull, closeError, partPath);
        if (!sourceFailure.isEmpty())
            return failed(ArchiveResult::Status::SourceFailed, sourceFailure, partPath);
        return failed(ArchiveResult::Status::WriteFailed, closeError, partPath);
    }

    QString detail;
    // Only an archive that reads back completely is synced and renamed, and the sync comes first
    // so the data is flushed before it takes the final name.
    if (!verifyArchive(partPath, items, progress, &detail))
        return failed(ArchiveResult::Status::VerifyFailed, detail, partPath);
    if (!filesync::syncFile(partPath))
        return failed(ArchiveResult::Status::WriteFailed, QStringLiteral("无法写入磁盘"), partPath);
    if (!filetransfer::renameWithoutReplacing(partPath, finalPath))
        return failed(ArchiveResult::Status::WriteFailed, QStringLiteral("无法改名为 ") + finalPath,
                      partPath);
    // The folder is synced so the rename itself reaches the disk.
    filesync::syncFolder(QFileInfo(finalPath).path());

    ArchiveResult result;
    result.status = ArchiveResult::Status::Written;
    // Files that kept changing are reported even on success; they are archived as last read.
    result.changedFiles = pipeline.changedFiles();
    result.archiveBytes = QFileInfo(finalPath).size();
    return result;
}

} // namespace backups
