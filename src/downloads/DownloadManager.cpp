/*
 * Runs the download list as a table model over the tasks it has given to the engine. addTask
 * builds the shared params record, creates and starts a task, and appends its row. poll queries
 * each task with the shared info record and fills the row's texts from the report. A finished or
 * ended task emits a record line and is removed, and the tick stops there. The free functions in
 * downloads turn addresses, speeds and fractions into the names and texts the model shows.
 */
#include "downloads/DownloadManager.h"

#include "console/ConsoleLine.h"
#include "downloads/TaskRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace downloads {

QString downloadType(catalog::CatalogKind kind)
{
    switch (kind) {
    case catalog::CatalogKind::Mods:
        return QStringLiteral("服务器模组");
    case catalog::CatalogKind::Plugins:
        return QStringLiteral("服务器插件");
    case catalog::CatalogKind::Languages:
        return QStringLiteral("语言文件");
    case catalog::CatalogKind::Cores:
        return QStringLiteral("服务器核心");
    }
    return {};
}

QString fileNameFor(const QString& address, catalog::CatalogKind kind)
{
    // With no '/', lastIndexOf gives -1 and the whole address is the name.
    QString name = address.mid(address.lastIndexOf(QLatin1Char('/')) + 1);
    if (kind == catalog::CatalogKind::Languages) {
        // The last four characters are dropped whatever they are, so a name of four characters or
        // fewer becomes just ".lang".
        name.chop(4);
        name += QStringLiteral(".lang");
    }
    return name;
}

QString rewriteCoreAddress(const QString& address, const QString& mirrorHost, const QString& cdnHost)
{
    QString rewritten = address;
    rewritten.remove(QStringLiteral("?action="));
    rewritten.replace(QStringLiteral("&type="), QStringLiteral("/server/"));
    rewritten.replace(QStringLiteral("&file="), QStringLiteral("/"));
    rewritten.replace(QStringLiteral("http://") + mirrorHost + QLatin1Char('/'),
                      QStringLiteral("https://") + cdnHost + QStringLiteral(":4443/"));
    return rewritten;
}

QString progressText(double fraction)
{
    // std::round takes halves away from zero.
    const double hundredths = std::round(fraction * 10000.0);
    return QString::number(hundredths / 100.0, 'f', 2) + QStringLiteral(" %");
}

QString speedText(qint64 bytesPerSecond)
{
    // A negative speed counts as 0, and integer division truncates: 1536 gives "1 KB/s", 1048575
    // gives "1023 KB/s", and 1572864 gives "1 MB/s".
    const qint64 s = std::max<qint64>(0, bytesPerSecond);
    if (s < 1024 * 1024)
        return QString::number(s / 1024) + QStringLiteral(" KB/s");
    return QString::number(s / (1024 * 1024)) + QStringLiteral(" MB/s");
}

bool isParsing(qint64 bytesPerSecond)
{
    // True for anything under 1024 bytes a second, negative speeds included.
    return std::max<qint64>(0, bytesPerSecond) / 1024 == 0;
}

QString stateText(qint64 bytesPerSecond)
{
    return isParsing(bytesPerSecond) ? ParsingState : QStringLiteral("下载中");
}

QString recordLine(const QDateTime& when, const QString& rest)
{
    const QDate date = when.date();
    // Month and day are written without zero padding.
    return QStringLiteral("%1/%2/%3 ").arg(date.year()).arg(date.month()).arg(date.day()) +
           clockText(when.time()) + rest;
}

int removeUnfinishedFiles(const QString& saveFolder, const QString& fileName)
{
    QString base = fileName;
    // Only the last component is kept, after either separator: "a/b\c.jar" gives "c.jar", which
    // then removes "c.jar.td" and "c.jar.cfg".
    base = base.mid(std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\'))) + 1);
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return 0;
    int removed = 0;
    for (const QString& suffix : {QStringLiteral(".td"), QStringLiteral(".cfg")}) {
        const QString path = QDir(saveFolder).filePath(base + suffix);
        const QFileInfo info(path);
        // A link is removed itself (its target stays); a folder of that name is left alone.
        if (!info.isSymLink() && !info.isFile())
            continue;
        // Only removals that succeed are counted, so the result is between 0 and 2.
        if (QFile::remove(path))
            ++removed;
    }
    return removed;
}

} // namespace downloads

DownloadManager::DownloadManager(Engine& engine, const QString& saveFolder, QObject* parent)
    : QAbstractTableModel(parent), m_engine(engine), m_saveFolder(saveFolder),
      m_params(taskrecords::makeTaskParams()), m_info(taskrecords::makeTaskInfo())
{
}

bool DownloadManager::addTask(const QString& address, const QString& fileName, const QString& type)
{
    taskrecords::TaskParamsInput input;
    input.address = address;
    input.fileName = fileName;
    // The folder is handed on with a trailing '/', whichever way it was given.
    input.saveFolder =
        m_saveFolder.endsWith(QLatin1Char('/')) ? m_saveFolder : m_saveFolder + QLatin1Char('/');
    input.isOnlyOriginal = 0;
    input.disableAutoRename = 1;
    input.isResume = 1;
    taskrecords::buildTaskParams(m_params, input);
    const Engine::TaskHandle handle = m_engine.createTask(m_params);
    // Without a handle no row is inserted, so rows and engine tasks stay one to one.
    if (!handle)
        return false;
    Task task;
    task.handle = handle;
    task.type = type;
    task.texts[FileName] = fileName;
    // The insert signals wrap the append, so attached views gain the row at the end.
    beginInsertRows({}, taskCount(), taskCount());
    m_tasks.append(task);
    endInsertRows();
    m_engine.startTask(handle);
    taskrecords::buildTaskInfo(m_info);
    return true;
}

void DownloadManager::poll()
{
    const int count = taskCount();
    // Both bounds are checked, so the loop never indexes past the list.
    for (int row = 0; row < count && row < taskCount(); ++row) {
        Task& task = m_tasks[row];
        // A zero answer leaves the row as it was until the next tick.
        if (m_engine.queryTaskInfoEx(task.handle, m_info) == 0)
            continue;
        const taskrecords::TaskReport report = taskrecords::readTaskInfo(m_info);
        // The engine's name is the file's real name (it numbers a name that is taken); a task that
        // ends on its first report would otherwise be recorded under the name it was added with. No
        // name yet (the engine has not resolved it) keeps the row's.
        if (!report.fileName.isEmpty())
            task.texts[FileName] = report.fileName;
        // The task's own type, not the row's: a task that ends on its first report has no row texts yet.
        const QString named = QLatin1Char(' ') + task.type + QLatin1Char(' ') + task.texts[FileName];
        if (report.stat == taskrecords::StatFinished) {
            emit recorded(downloads::recordLine(QDateTime::currentDateTime(),
                                                named + QStringLiteral(" 已下载任务成功\r\n")));
            // Removing a row shifts the rows after it, so the tick ends here; later tasks are read
            // on the next tick.
            removeTask(row);
            return;
        }
        if (report.stat == taskrecords::StatEnded) {
            emit recorded(downloads::recordLine(QDateTime::currentDateTime(),
                                                named + QStringLiteral(" 已取消下载任务\r\n")));
            // The unfinished files are found by the engine's file name when a report gave one,
            // otherwise by the name the task was added with.
            downloads::removeUnfinishedFiles(m_saveFolder, task.texts[FileName]);
            removeTask(row);
            return;
        }
        // Filling Type here means a row shows its type only after the task's first report.
        task.texts[Type] = task.type;
        task.texts[Progress] = downloads::progressText(report.fraction);
        task.texts[Speed] = downloads::speedText(report.speed);
        task.texts[State] = downloads::stateText(report.speed);
        task.parsing = downloads::isParsing(report.speed);
        // Clamping keeps the bar within 0 to 1; reaching this line also replaces the initial -1,
        // which marks a row with no report.
        task.fraction = std::clamp(double(report.fraction), 0.0, 1.0);
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
}

void DownloadManager::removeTask(int row)
{
    beginRemoveRows({}, row, row);
    // removeAt sits between the remove signals, so views drop the same row the list loses.
    m_tasks.removeAt(row);
    endRemoveRows();
}

QString DownloadManager::text(int row, Column column) const
{
    // Rows outside the list give an empty text, not a failure.
    if (row < 0 || row >= taskCount())
        return {};
    return m_tasks[row].texts[column];
}

int DownloadManager::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : taskCount();
}

int DownloadManager::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DownloadManager::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= taskCount())
        return {};
    const Task& task = m_tasks[index.row()];
    if (role == Qt::DisplayRole)
        return task.texts[index.column()];
    // Before the first report fraction is -1, so the role stays invalid and a view can tell "no
    // report yet" from 0 %.
    if (role == FractionRole && task.fraction >= 0)
        return task.fraction;
    return {};
}

QVariant DownloadManager::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The titles follow the Column order, one per column.
    static const QStringList titles = {QStringLiteral("文件名"), QStringLiteral("下载类型"),
                                       QStringLiteral("下载速度"), QStringLiteral("下载进度"),
                                       QStringLiteral("是否完成")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles.size())
        return titles[section];
    return {};
}
