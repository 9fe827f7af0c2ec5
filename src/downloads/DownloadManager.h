#pragma once

#include "downloads/Catalog.h"
#include "downloads/DownloadEngine.h"
#include "downloads/PackedRecord.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The download manager: at most five tasks in the engine, each with one row of the download list
// (this model: 文件名, 下载类型, 下载速度, 下载进度, 是否完成), polled once a second, and a record line
// when a task finishes or ends otherwise.
class DownloadManager : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int MaxTasks = 5;
    enum Column { FileName, Type, Speed, Progress, State, ColumnCount };
    // The progress as a fraction (0 to 1) for the row's progress bar, or an invalid value before
    // the task's first report.
    static constexpr int FractionRole = Qt::UserRole + 1;

    // `saveFolder` is the folder every download is saved into (the desktop).
    DownloadManager(Engine& engine, const QString& saveFolder, QObject* parent = nullptr);

    // The rows: the tasks in the engine and the finished downloads kept for installing.
    int taskCount() const { return int(m_tasks.size()); }
    // The tasks still in the engine, which the limit of five counts.
    int activeTaskCount() const;
    bool isFull() const { return activeTaskCount() >= MaxTasks; }
    QString saveFolder() const { return m_saveFolder; }

    // A download from a live source: what it is, and the checksum its source published (empty when
    // the source gives none). Such a task keeps its row once finished, so it can be installed.
    struct LiveDownload {
        catalog::CatalogKind kind = catalog::CatalogKind::Plugins;
        QString algorithm; // sha256, sha512, sha1 or md5
        QString hex;
    };

    // Creates, starts and lists a task. False when the engine gave no task handle (nothing is
    // listed then).
    bool addTask(const QString& address, const QString& fileName, const QString& type,
                 const std::optional<LiveDownload>& live = std::nullopt);

    // A finished live download: its kind and the file on the desktop. Nothing for other rows.
    struct FinishedFile {
        catalog::CatalogKind kind;
        QString path;
        bool verified = false; // its checksum matched
    };
    std::optional<FinishedFile> finishedFile(int row) const;
    // The row is a live download that has left the engine (being checked, or done).
    bool isFinished(int row) const { return row >= 0 && row < taskCount() && m_tasks[row].finished; }
    // Takes a finished live download off the list (its file stays).
    void removeFinished(int row);

    // One tick of the poll timer: fills the rows of the tasks in progress; the first task found
    // finished or ended is recorded, its unfinished files are removed (when it ended) and it leaves
    // the list, which ends the tick.
    void poll();

    Engine::TaskHandle handle(int row) const { return m_tasks.value(row).handle; }
    QString text(int row, Column column) const;
    // The row's last report was under 1 KB/s: the engine is still resolving the task ("解析中").
    bool isParsing(int row) const { return row >= 0 && row < taskCount() && m_tasks[row].parsing; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A line for the download records, with its "\r\n".
    void recorded(const QString& line);
    // A finished download did not match its checksum; it has been deleted and left the list.
    void verificationFailed(const QString& fileName);
    // A finished download matched its checksum (or had none to match) and waits to be installed.
    void downloadReady(int row);

private:
    struct Task {
        int id = 0;
        Engine::TaskHandle handle = nullptr;
        QString type;
        QString texts[ColumnCount];
        double fraction = -1.0; // no report yet
        bool parsing = false;   // shown as "解析中" in the state column
        std::optional<LiveDownload> live;
        bool finished = false; // out of the engine, kept as a row
        bool verified = false;
    };
    void removeTask(int row);
    void finishLive(int row);
    void verified(int id, bool matches);
    int rowOf(int id) const;

    Engine& m_engine;
    QString m_saveFolder;
    PackedRecord m_params;
    PackedRecord m_info;
    QList<Task> m_tasks;
    int m_nextId = 1;
};

// The pieces of the manager's behaviour that are plain functions of their input.
namespace downloads {

// The DownloadType of a catalogue page.
QString downloadType(catalog::CatalogKind kind);

// The file name a download is saved under: what follows the address's last "/", and for a language
// file that part without its last four characters, with ".lang" (…/zh_tw.txt gives zh_tw.lang).
QString fileNameFor(const QString& address, catalog::CatalogKind kind);

// The core mirror's query form turned into the CDN path: "?action=" removed, "&type=" to
// "/server/", "&file=" to "/", then the prefix "http://MIRROR/" to "https://CDN:4443/".
QString rewriteCoreAddress(const QString& address, const QString& mirrorHost, const QString& cdnHost);

// "37.50 %": the fraction × 100 with two decimals, halves away from zero.
QString progressText(double fraction);
// "1 KB/s" below 1 MiB/s, whole MB/s above.
QString speedText(qint64 bytesPerSecond);
// Under 1 KB/s: the engine is still resolving the task.
bool isParsing(qint64 bytesPerSecond);
// "解析中" while parsing, else "下载中".
QString stateText(qint64 bytesPerSecond);
inline const QString ParsingState = QStringLiteral("解析中");
// A finished live download: being hashed, matched its checksum, or had no checksum to match.
inline const QString VerifyingState = QStringLiteral("校验中");
inline const QString VerifiedState = QStringLiteral("已校验");
inline const QString FinishedState = QStringLiteral("已完成");
inline const QString VerificationFailedText = QStringLiteral("文件校验失败，已删除，请重新下载");

// Whether the file's bytes hash to `hex` under `algorithm` (sha256, sha512, sha1, md5); false also
// for a file that cannot be read or an algorithm not known. Reads the whole file: call it off the
// user-interface thread.
bool fileMatchesChecksum(const QString& path, const QString& algorithm, const QString& hex);

// A record line: year/month/day, the clock, then `rest` (which starts with its blank).
QString recordLine(const QDateTime& when, const QString& rest);

// Removes the engine's two unfinished files of a task ("NAME.td" and "NAME.cfg") from the save
// folder, and nothing else: the name is cut to its last path component, names that would leave
// the folder ("", ".", "..") remove nothing, and only files (or links, which are removed, never
// followed) are removed. Returns how many were removed.
int removeUnfinishedFiles(const QString& saveFolder, const QString& fileName);

} // namespace downloads
