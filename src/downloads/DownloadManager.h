#pragma once

#include "downloads/Catalog.h"
#include "downloads/DownloadEngine.h"
#include "downloads/PackedRecord.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QString>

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

    int taskCount() const { return int(m_tasks.size()); }
    bool isFull() const { return taskCount() >= MaxTasks; }
    QString saveFolder() const { return m_saveFolder; }

    // Creates, starts and lists a task. False when the engine gave no task handle (nothing is
    // listed then).
    bool addTask(const QString& address, const QString& fileName, const QString& type);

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

private:
    struct Task {
        Engine::TaskHandle handle = nullptr;
        QString type;
        QString texts[ColumnCount];
        double fraction = -1.0; // no report yet
        bool parsing = false;   // shown as "解析中" in the state column
    };
    void removeTask(int row);

    Engine& m_engine;
    QString m_saveFolder;
    PackedRecord m_params;
    PackedRecord m_info;
    QList<Task> m_tasks;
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

// A record line: year/month/day, the clock, then `rest` (which starts with its blank).
QString recordLine(const QDateTime& when, const QString& rest);

// Removes the engine's two unfinished files of a task ("NAME.td" and "NAME.cfg") from the save
// folder, and nothing else: the name is cut to its last path component, names that would leave
// the folder ("", ".", "..") remove nothing, and only files (or links, which are removed, never
// followed) are removed. Returns how many were removed.
int removeUnfinishedFiles(const QString& saveFolder, const QString& fileName);

} // namespace downloads
