#include "downloads/DownloadManager.h"

#include "console/ConsoleLine.h"
#include "downloads/TaskRecords.h"
#include "threads/BackgroundJob.h"

#include <QCryptographicHash>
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
    QString name = address.mid(address.lastIndexOf(QLatin1Char('/')) + 1);
    if (kind == catalog::CatalogKind::Languages) {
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
    const qint64 s = std::max<qint64>(0, bytesPerSecond);
    if (s < 1024 * 1024)
        return QString::number(s / 1024) + QStringLiteral(" KB/s");
    return QString::number(s / (1024 * 1024)) + QStringLiteral(" MB/s");
}

bool isParsing(qint64 bytesPerSecond)
{
    return std::max<qint64>(0, bytesPerSecond) / 1024 == 0;
}

QString stateText(qint64 bytesPerSecond)
{
    return isParsing(bytesPerSecond) ? ParsingState : QStringLiteral("下载中");
}

QString recordLine(const QDateTime& when, const QString& rest)
{
    const QDate date = when.date();
    return QStringLiteral("%1/%2/%3 ").arg(date.year()).arg(date.month()).arg(date.day()) +
           clockText(when.time()) + rest;
}

int removeUnfinishedFiles(const QString& saveFolder, const QString& fileName)
{
    QString base = fileName;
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
        if (QFile::remove(path))
            ++removed;
    }
    return removed;
}

bool fileMatchesChecksum(const QString& path, const QString& algorithm, const QString& hex)
{
    static const QHash<QString, QCryptographicHash::Algorithm> algorithms = {
        {QStringLiteral("sha256"), QCryptographicHash::Sha256},
        {QStringLiteral("sha512"), QCryptographicHash::Sha512},
        {QStringLiteral("sha1"), QCryptographicHash::Sha1},
        {QStringLiteral("md5"), QCryptographicHash::Md5},
    };
    const auto found = algorithms.constFind(algorithm.toLower());
    if (found == algorithms.constEnd() || hex.isEmpty())
        return false;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(*found);
    if (!hash.addData(&file))
        return false;
    return hash.result().toHex() == hex.toLower().toLatin1();
}

} // namespace downloads

DownloadManager::DownloadManager(Engine& engine, const QString& saveFolder, QObject* parent)
    : QAbstractTableModel(parent), m_engine(engine), m_saveFolder(saveFolder),
      m_params(taskrecords::makeTaskParams()), m_info(taskrecords::makeTaskInfo())
{
}

int DownloadManager::activeTaskCount() const
{
    return int(
        std::count_if(m_tasks.begin(), m_tasks.end(), [](const Task& task) { return !task.finished; }));
}

bool DownloadManager::addTask(const QString& address, const QString& fileName, const QString& type,
                              const std::optional<LiveDownload>& live)
{
    taskrecords::TaskParamsInput input;
    input.address = address;
    input.fileName = fileName;
    input.saveFolder =
        m_saveFolder.endsWith(QLatin1Char('/')) ? m_saveFolder : m_saveFolder + QLatin1Char('/');
    input.isOnlyOriginal = 0;
    input.disableAutoRename = 1;
    input.isResume = 1;
    taskrecords::buildTaskParams(m_params, input);
    const Engine::TaskHandle handle = m_engine.createTask(m_params);
    if (!handle)
        return false;
    Task task;
    task.id = m_nextId++;
    task.handle = handle;
    task.type = type;
    task.live = live;
    task.texts[FileName] = fileName;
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
    for (int row = 0; row < count && row < taskCount(); ++row) {
        Task& task = m_tasks[row];
        if (task.finished || m_engine.queryTaskInfoEx(task.handle, m_info) == 0)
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
            if (task.live)
                finishLive(row);
            else
                removeTask(row);
            return;
        }
        if (report.stat == taskrecords::StatEnded) {
            emit recorded(downloads::recordLine(QDateTime::currentDateTime(),
                                                named + QStringLiteral(" 已取消下载任务\r\n")));
            downloads::removeUnfinishedFiles(m_saveFolder, task.texts[FileName]);
            removeTask(row);
            return;
        }
        task.texts[Type] = task.type;
        task.texts[Progress] = downloads::progressText(report.fraction);
        task.texts[Speed] = downloads::speedText(report.speed);
        task.texts[State] = downloads::stateText(report.speed);
        task.parsing = downloads::isParsing(report.speed);
        task.fraction = std::clamp(double(report.fraction), 0.0, 1.0);
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
}

void DownloadManager::finishLive(int row)
{
    Task& task = m_tasks[row];
    task.finished = true;
    task.parsing = false;
    task.handle = nullptr;
    task.fraction = 1.0;
    task.texts[Type] = task.type;
    task.texts[Progress] = downloads::progressText(1.0);
    task.texts[Speed].clear();
    const QString path = QDir(m_saveFolder).filePath(task.texts[FileName]);
    if (task.live->hex.isEmpty()) {
        task.texts[State] = downloads::FinishedState;
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        emit downloadReady(row);
        return;
    }
    task.texts[State] = downloads::VerifyingState;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    // A core is tens of MiB: hashed off the window's thread.
    const int id = task.id;
    threads::runInBackground(
        this,
        [path, algorithm = task.live->algorithm, hex = task.live->hex] {
            return downloads::fileMatchesChecksum(path, algorithm, hex);
        },
        [this, id](bool matches) { verified(id, matches); });
}

void DownloadManager::verified(int id, bool matches)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    Task& task = m_tasks[row];
    if (matches) {
        task.verified = true;
        task.texts[State] = downloads::VerifiedState;
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        emit downloadReady(row);
        return;
    }
    // A file that is not what its source published is never left to be installed.
    const QString fileName = task.texts[FileName];
    const QString base = QFileInfo(fileName).fileName();
    const QString path = QDir(m_saveFolder).filePath(base);
    if (!base.isEmpty() && (QFileInfo(path).isFile() || QFileInfo(path).isSymLink()))
        QFile::remove(path);
    downloads::removeUnfinishedFiles(m_saveFolder, fileName);
    emit recorded(downloads::recordLine(QDateTime::currentDateTime(),
                                        QLatin1Char(' ') + task.type + QLatin1Char(' ') + fileName +
                                            QStringLiteral(" 文件校验失败，已删除\r\n")));
    removeTask(row);
    emit verificationFailed(fileName);
}

int DownloadManager::rowOf(int id) const
{
    for (int row = 0; row < taskCount(); ++row)
        if (m_tasks[row].id == id)
            return row;
    return -1;
}

std::optional<DownloadManager::FinishedFile> DownloadManager::finishedFile(int row) const
{
    if (row < 0 || row >= taskCount())
        return std::nullopt;
    const Task& task = m_tasks[row];
    if (!task.finished || !task.live || task.texts[State] == downloads::VerifyingState)
        return std::nullopt;
    return FinishedFile{task.live->kind,
                        QDir(m_saveFolder).filePath(QFileInfo(task.texts[FileName]).fileName()),
                        task.verified};
}

void DownloadManager::removeFinished(int row)
{
    if (row >= 0 && row < taskCount() && m_tasks[row].finished)
        removeTask(row);
}

void DownloadManager::removeTask(int row)
{
    beginRemoveRows({}, row, row);
    m_tasks.removeAt(row);
    endRemoveRows();
}

QString DownloadManager::text(int row, Column column) const
{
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
    if (role == FractionRole && task.fraction >= 0)
        return task.fraction;
    return {};
}

QVariant DownloadManager::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList titles = {QStringLiteral("文件名"), QStringLiteral("下载类型"),
                                       QStringLiteral("下载速度"), QStringLiteral("下载进度"),
                                       QStringLiteral("是否完成")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles.size())
        return titles[section];
    return {};
}
