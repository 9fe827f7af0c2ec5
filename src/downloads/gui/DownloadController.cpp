/*
 * Turns the download buttons into work on the download manager and the engine. An add passes the
 * five-task limit, which also counts adds still waiting on their address check, then takes the
 * selected catalogue entry and rewrites core addresses onto the configured hosts. Non-core
 * addresses get a HEAD request first; create then refuses a duplicate file name, adds the task and
 * starts the poll timer. The timer drives DownloadManager::poll, whose recorded lines land in the
 * records box. Deletion runs in a background job parented to this object, using only copied task
 * data and the engine.
 */
#include "downloads/gui/DownloadController.h"

#include "downloads/DownloadEngine.h"
#include "downloads/DownloadManager.h"
#include "downloads/DownloadSettings.h"
#include "downloads/gui/CatalogController.h"
#include "downloads/gui/WebRequests.h"
#include "threads/BackgroundJob.h"
#include "ui/MessageBoxes.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/HeaderColumns.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeView>

#include <chrono>
#include <thread>

using catalog::CatalogKind;

namespace {

// Title of the controller's general message boxes, and the title of the no-selection box for
// languages and cores.
const QString Title = QStringLiteral("资源下载");
const QString FailedText = QStringLiteral("添加下载任务失败，请重新下载");

struct PageTexts {
    QString messageTitle;
    QString noSelectionText;
    QString noSelectionTitle;
    QString fullText;
};

// Mods and plugins title their no-selection box with their own page title, while languages and
// cores use the section title. Only cores have a different full text, and a kind outside the four
// enumerators gets empty texts.
PageTexts pageTexts(CatalogKind kind)
{
    const QString busy = QStringLiteral("请等下再下载。目前有5个任务正在下载资源");
    switch (kind) {
    case CatalogKind::Mods:
        return {QStringLiteral("资源下载-模组资源"), QStringLiteral("请选择一个模组下载"),
                QStringLiteral("资源下载-模组资源"), busy};
    case CatalogKind::Plugins:
        return {QStringLiteral("资源下载-插件资源"), QStringLiteral("请选择一个插件下载"),
                QStringLiteral("资源下载-插件资源"), busy};
    case CatalogKind::Languages:
        return {QStringLiteral("资源下载-语言文件"), QStringLiteral("请选择一个语言文件下载"), Title, busy};
    case CatalogKind::Cores:
        return {QStringLiteral("资源下载-核心资源"), QStringLiteral("请选择一个核心下载"), Title,
                QStringLiteral("目前已满5个任务同时下载")};
    }
    return {};
}

} // namespace

DownloadController::DownloadController(const downloadpage::Controls& page, CatalogController& catalogue,
                                       DownloadManager& manager, Engine& engine, QObject* parent)
    : QObject(parent), m_page(page), m_catalogue(catalogue), m_manager(manager), m_engine(engine),
      m_web(new WebRequests(this))
{
    // The view shows the manager itself as its model, so a task added by addTask appears at once
    // without any copying.
    m_page.list->setModel(&m_manager);
    // The view's own header is hidden in build, so its columns are lined up under the header
    // label's text instead.
    controls::alignColumnsToHeader(m_page.list, m_page.header);
    m_page.pollTimer->setInterval(1000);
    // Polling happens only while this timer runs; create starts it and stopPolling stops it.
    connect(m_page.pollTimer, &QTimer::timeout, &m_manager, &DownloadManager::poll);
    connect(&m_manager, &DownloadManager::recorded, this, &DownloadController::appendRecord);
    connect(m_page.remove, &FlatButton::clicked, this, &DownloadController::deleteDownload);
    connect(m_page.toggleRecords, &FlatButton::clicked, this, &DownloadController::toggleDownloadRecords);
    connect(m_page.reinitialise, &FlatButton::clicked, this, &DownloadController::forceReinitialise);
}

// The delete workers are children of this object; destroying it waits for them, before the engine
// they call goes away.
DownloadController::~DownloadController() = default;

void DownloadController::addDownload(CatalogKind kind)
{
    const PageTexts texts = pageTexts(kind);
    // With 4 tasks and 1 check pending, 4 + 1 >= 5 refuses the add. Counting pending checks stops
    // two quick clicks from both passing while the first HEAD reply is still out.
    if (m_manager.taskCount() + m_pendingChecks >= DownloadManager::MaxTasks) {
        boxes::showInfoBox(texts.fullText, Title, boxes::Error);
        return;
    }
    // An empty result means nothing usable is selected on that kind's page, and the select-first
    // box is shown.
    const std::optional<CatalogController::SelectedEntry> entry = m_catalogue.entryForDownload(kind);
    if (!entry) {
        boxes::showInfoBox(texts.noSelectionText, texts.noSelectionTitle, boxes::SelectFirst);
        return;
    }
    // Only core addresses are moved to the mirror and CDN hosts; the other kinds use the catalogue
    // address as it stands.
    const QString address =
        kind == CatalogKind::Cores
            ? downloads::rewriteCoreAddress(entry->address, downloadsettings::coreMirrorHost(),
                                            downloadsettings::cdnHost())
            : entry->address;
    // The name comes from the final address, and create compares this same name against the names
    // already listed.
    const QString fileName = downloads::fileNameFor(address, kind);
    // The address comes from the catalogue host: only a web address is handed to the engine.
    if (!catalog::isWebAddress(address)) {
        boxes::showInfoBox(FailedText, texts.messageTitle, boxes::Error);
        return;
    }
    // Cores skip the HEAD check and are created straight away.
    if (kind == CatalogKind::Cores) {
        create(kind, address, fileName);
        return;
    }
    // The slot is reserved before the request goes out and released first thing in the reply,
    // whatever the status.
    ++m_pendingChecks;
    m_web->head(address, [this, kind, address, fileName, texts](int status) {
        --m_pendingChecks;
        // Any status other than exactly 200 counts as a failed address, and no task is created.
        if (status != 200) {
            boxes::showInfoBox(FailedText, texts.messageTitle, boxes::Error);
            return;
        }
        create(kind, address, fileName);
    });
}

void DownloadController::create(CatalogKind kind, const QString& address, const QString& fileName)
{
    const PageTexts texts = pageTexts(kind);
    // Two tasks of one name would share the engine's unfinished files, and removing one task's
    // files would remove the other's.
    for (int row = 0; row < m_manager.taskCount(); ++row) {
        // This is an exact text match on the file-name column of each listed task.
        if (m_manager.text(row, DownloadManager::FileName) == fileName) {
            boxes::showInfoBox(QStringLiteral("该文件正在下载中，请勿重复添加"), texts.messageTitle,
                               boxes::SelectFirst);
            return;
        }
    }
    // A refusal from the engine points the user to forced initialisation, which re-runs unInit and
    // init.
    if (!m_manager.addTask(address, fileName, downloads::downloadType(kind))) {
        boxes::showInfoBox(QStringLiteral("下载引擎未能创建下载任务，请点击“强制初始化”后重试"),
                           texts.messageTitle, boxes::Error);
        return;
    }
    // Starting an active QTimer restarts its interval, so the check keeps repeated adds from
    // pushing the next poll back.
    if (!m_page.pollTimer->isActive())
        m_page.pollTimer->start();
    boxes::showInfoBox(QStringLiteral("添加下载任务成功"), texts.messageTitle, boxes::Success);
}

void DownloadController::deleteDownload()
{
    // The list allows one selected row only, so first() is the chosen task.
    const QModelIndexList selected = m_page.list->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        boxes::showInfoBox(QStringLiteral("请选择一个下载任务"), Title, boxes::SelectFirst);
        return;
    }
    const int row = selected.first().row();
    // A task the manager reports as parsing is refused and left untouched.
    if (m_manager.isParsing(row)) {
        boxes::showInfoBox(QStringLiteral("解析中的任务无法删除"), Title, boxes::SelectFirst);
        return;
    }
    // The worker gets copies of the handle, folder and name plus the engine pointer, and never
    // touches the manager or the row.
    Engine* engine = &m_engine;
    const Engine::TaskHandle handle = m_manager.handle(row);
    const QString folder = m_manager.saveFolder();
    const QString fileName = m_manager.text(row, DownloadManager::FileName);
    // The task stays listed: the next poll that finds it ended records it and removes it.
    threads::runInBackground(
        this,
        [engine, handle, folder, fileName] {
            // The short-circuit skips deleteTask when stopTask does not return 1. Either failure
            // leaves the files in place and yields false.
            if (engine->stopTask(handle) != 1 || engine->deleteTask(handle) != 1)
                return false;
            // Pauses 100 ms after the engine deletes the task, then removes that name's unfinished
            // files from the save folder.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            downloads::removeUnfinishedFiles(folder, fileName);
            return true;
        },
        [this](bool) { emit deleteWorkerDone(); });
}

void DownloadController::toggleDownloadRecords()
{
    FlatButton* button = m_page.toggleRecords;
    m_recordsShown = !m_recordsShown;
    // The records box covers the same rectangle as the list, so show() followed by raise() puts it
    // in front of the list.
    if (m_recordsShown) {
        controls::setTag(button, downloadpage::RecordsShown);
        m_page.header->setText(downloadpage::RecordsHeaderText);
        m_page.records->show();
        m_page.records->raise();
        button->setText(QStringLiteral("隐藏下载记录"));
        return;
    }
    m_page.header->setText(downloadpage::HeaderText);
    controls::setTag(button, downloadpage::RecordsHidden);
    m_page.records->hide();
    button->setText(QStringLiteral("查看下载记录"));
}

void DownloadController::forceReinitialise()
{
    // An engine that never reports itself uninitialised would hold the window for ever: the tries
    // are bounded, and the engine is initialised again either way.
    for (int attempt = 0; attempt < MaxUnInitAttempts; ++attempt)
        if (m_engine.unInit() == 1)
            break;
    // The record is written before init runs, whether or not any unInit returned 1.
    appendRecord(
        downloads::recordLine(QDateTime::currentDateTime(), QStringLiteral(" 已执行强制初始化命令\r\n")));
    m_engine.init();
}

void DownloadController::stopPolling()
{
    // Called in the shutdown step before the engine is uninitialised, so no poll reaches the
    // engine after that.
    m_page.pollTimer->stop();
}

void DownloadController::appendRecord(const QString& line)
{
    QString text = line;
    // Record lines end in "\r\n" and are reduced to a single "\n" before insertion.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // textCursor() returns a copy, so moving it to the end appends text without moving the user's
    // own cursor or selection.
    QTextCursor cursor = m_page.records->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}
