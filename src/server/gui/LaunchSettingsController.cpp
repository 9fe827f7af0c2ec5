/*
 * Gives the launch settings page its behaviour once its controls are built. Button clicks go to
 * the handlers wired in connectControls. Java and free-memory lookups go through lookUpJava, which
 * runs the search in the background, calls back with the result and records each purpose in
 * m_pending so buttons can refuse a second run. The memory question and its OK answer each do
 * their own lookup; the answer arrives through a confirm action matched on MemoryTitle. The
 * extra-arguments rule runs on every edit, the autosave rule half a second after the last edit.
 */
#include "server/gui/LaunchSettingsController.h"

#include "platform/CodePage.h"
#include "platform/RunDirectory.h"
#include "platform/Shell.h"
#include "platform/SystemInfo.h"
#include "server/LaunchSettings.h"
#include "server/gui/ExtraArgsWindow.h"
#include "settings/Settings.h"
#include "threads/BackgroundJob.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBoxes.h"
#include "ui/Theme.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/FrameBox.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

const QString MemoryTitle = QStringLiteral("分配内存计算提示");
const QString InstallTitle = QStringLiteral("安装核心");
const QString ExportTitle = QStringLiteral("导出Cmd格式");
const QString DropDownClosed = QStringLiteral("关闭");
const QString DropDownOpen = QStringLiteral("开启");
const QPoint DropDownPosition(16, 224);
// Delay after the last autosave edit before its rule is applied.
constexpr int AutosaveRuleDelayMs = 500;

QString serverFolder()
{
    return rundir::join(QStringLiteral("panel/server"));
}

} // namespace

LaunchSettingsController::LaunchSettingsController(const launchsettingspage::Controls& page, QObject* parent)
    : QObject(parent), m_page(page)
{
    // Single-shot and restarted by each autosave edit, so typing 1, 2, 0 quickly applies the rule
    // once, 500 ms after the 0.
    m_autosaveTimer = new QTimer(this);
    m_autosaveTimer->setSingleShot(true);
    m_autosaveTimer->setInterval(AutosaveRuleDelayMs);
    connect(m_autosaveTimer, &QTimer::timeout, this, &LaunchSettingsController::applyAutosaveRule);

    connectControls();
    // The suggested memory is written only when the question titled MemoryTitle is answered with
    // OK.
    boxes::addConfirmAction(
        ConfirmOrder::SuggestedMemory, boxes::MatchOn::Title, MemoryTitle,
        [this](QWidget*) { applySuggestedMemory(); }, this);
}

LaunchSettingsController::~LaunchSettingsController()
{
    // The extra-arguments window is a child of the main window, not of this controller, so it is
    // closed here.
    if (m_extraArgsWindow)
        m_extraArgsWindow->close();
}

void LaunchSettingsController::connectControls()
{
    // Takes the handler as a member-function pointer, so each button needs only one line.
    const auto onClick = [this](FlatButton* button, void (LaunchSettingsController::*handler)()) {
        connect(button, &FlatButton::clicked, this, handler);
    };
    onClick(m_page.suggestMemory, &LaunchSettingsController::askMemory);
    onClick(m_page.findJava, &LaunchSettingsController::findJavaAutomatically);
    onClick(m_page.chooseJava, &LaunchSettingsController::chooseJavaProgram);
    onClick(m_page.refreshCores, &LaunchSettingsController::refreshCoreList);
    onClick(m_page.coreDropDown, &LaunchSettingsController::toggleCoreDropDown);
    onClick(m_page.installCore, &LaunchSettingsController::installCoreFile);
    onClick(m_page.viewExtraArgs, &LaunchSettingsController::openExtraArgsWindow);
    onClick(m_page.exportCmd, &LaunchSettingsController::exportCmdFile);

    connect(m_page.defaultChatName, &FlatButton::clicked, this, [this] {
        const QString chatName = QStringLiteral("&f后台");
        // Compared first, so pressing a default that is already shown causes no textChanged and,
        // for autosave, starts no rule timer.
        if (m_page.chatName->text() != chatName)
            m_page.chatName->setText(chatName);
    });
    connect(m_page.defaultAutosave, &FlatButton::clicked, this, [this] {
        const QString autosave = QStringLiteral("3");
        if (m_page.autosave->text() != autosave)
            m_page.autosave->setText(autosave);
    });

    // Clicked for the mouse, activated for the keyboard's Enter; picking twice is harmless.
    connect(m_page.coreList, &QListWidget::itemClicked, this, &LaunchSettingsController::pickCore);
    connect(m_page.coreList, &QListWidget::itemActivated, this, &LaunchSettingsController::pickCore);
    // The filter closes the drop-down when the list loses focus.
    m_page.coreList->installEventFilter(this);

    // The extra-arguments rule runs on every change; the autosave rule runs later, through the
    // single-shot timer.
    connect(m_page.extraArgs, &QLineEdit::textChanged, this, &LaunchSettingsController::applyExtraArgsRule);
    connect(m_page.autosave, &QLineEdit::textChanged, m_autosaveTimer, qOverload<>(&QTimer::start));
}

QWidget* LaunchSettingsController::dialogParent() const
{
    // Dialogs and the extra-arguments window hang off the top-level window that holds the Java
    // path box.
    return m_page.javaPath->window();
}

void LaunchSettingsController::lookUpJava(Lookup purpose, std::function<void(const JavaLookup&)> done)
{
    // The purpose is recorded before the job starts. When the result arrives, one copy of the
    // purpose is removed before done runs, so done may start another lookup of the same kind.
    m_pending.append(purpose);
    threads::runInBackground(
        this,
        [] {
            JavaLookup found;
            found.java = discoverJava();
            found.freeMb = sysinfo::freeMemoryMb();
            return found;
        },
        [this, purpose, done = std::move(done)](const JavaLookup& found) {
            m_pending.removeOne(purpose);
            done(found);
        });
}

void LaunchSettingsController::askMemory()
{
    // A second click while the first lookup runs would only stack a second, identical question.
    if (m_pending.contains(Lookup::MemoryQuestion))
        return;
    // The suggestion and the question's text both come from this one lookup's Java and free
    // memory.
    lookUpJava(Lookup::MemoryQuestion, [](const JavaLookup& found) {
        const qint64 suggested = suggestMemory(found.java, found.freeMb);
        boxes::askConfirm(memoryQuestionText(found.java, found.freeMb, suggested), MemoryTitle);
    });
}

void LaunchSettingsController::applySuggestedMemory()
{
    // No pending check here: each OK starts a fresh lookup, and the memory box gets the suggestion
    // from that newer result, not from the question's.
    lookUpJava(Lookup::MemoryAnswer, [this](const JavaLookup& found) {
        m_page.memory->setText(QString::number(suggestMemory(found.java, found.freeMb)));
    });
}

void LaunchSettingsController::findJavaAutomatically()
{
    // A second click while a search is still running is ignored.
    if (m_pending.contains(Lookup::JavaPath))
        return;
    // binFolder is joined to java with no separator added, so it must already end in one.
    lookUpJava(Lookup::JavaPath, [this](const JavaLookup& found) {
        // With nothing found this leaves the bare name "java", which the launch check refuses.
        m_page.javaPath->setText(found.java.binFolder + QStringLiteral("java"));
    });
}

void LaunchSettingsController::chooseJavaProgram()
{
    const QString chosen =
        filedialogs::chooseFile(dialogParent(), QStringLiteral("Java对话框"), QStringLiteral("选择Java程序"),
                                shell::desktopFolder(), QStringLiteral("java (java java.exe)"));
    // An empty path means the dialog was cancelled.
    if (chosen.isEmpty())
        return;
    if (isJavaProgramPath(chosen))
        m_page.javaPath->setText(chosen);
    else
        boxes::showInfoBox(QStringLiteral("请选择 Java.exe 程序！"), QStringLiteral("手动查找"),
                           boxes::Error);
}

void LaunchSettingsController::refreshCoreList()
{
    // The leading :: calls the free function of the same name, which this member would otherwise
    // hide.
    const CoreListResult result =
        ::refreshCoreList(settings::readServerSetting(settings::CoreKey), serverFolder());
    m_page.coreList->clear();
    m_page.coreList->addItems(result.items);
    m_page.core->setText(result.coreField);
}

void LaunchSettingsController::toggleCoreDropDown()
{
    // The button toggles: a second click closes an open drop-down.
    if (m_dropDownOpen) {
        closeCoreDropDown();
        return;
    }
    // Placed at a fixed point on the page and raised above its siblings.
    m_page.coreFrame->move(DropDownPosition);
    m_page.coreFrame->show();
    m_page.coreFrame->raise();
    m_dropDownOpen = true;
    controls::setTag(m_page.coreDropDown, DropDownOpen);
    // With the focus in the list, a click anywhere else closes the drop-down.
    m_page.coreList->setFocus(Qt::PopupFocusReason);
}

void LaunchSettingsController::pickCore(QListWidgetItem* item)
{
    // A null item or an empty row leaves the core box as it is, but the drop-down still closes.
    if (item && !item->text().isEmpty())
        m_page.core->setText(item->text());
    closeCoreDropDown();
}

void LaunchSettingsController::closeCoreDropDown()
{
    m_page.coreFrame->hide();
    m_dropDownOpen = false;
    controls::setTag(m_page.coreDropDown, DropDownClosed);
}

bool LaunchSettingsController::eventFilter(QObject* watched, QEvent* event)
{
    // The focus leaves the list before the drop-down button's click arrives: closing here would let
    // that click open the list again, so the button is left to close it itself.
    if (watched == m_page.coreList && event->type() == QEvent::FocusOut &&
        QApplication::focusWidget() != m_page.coreDropDown)
        closeCoreDropDown();
    // The event is never eaten, so the list still gets its focus-out.
    return QObject::eventFilter(watched, event);
}

void LaunchSettingsController::installCoreFile()
{
    const QString chosen =
        filedialogs::chooseFile(dialogParent(), QStringLiteral("核心对话框"), QStringLiteral("选择开服核心"),
                                shell::desktopFolder(), QStringLiteral("服务器核心（.jar） (*.jar)"));
    // NoFile returns without a box; each of the other results shows one box, an error for all of
    // them except Moved.
    switch (::installCore(chosen, serverFolder())) {
    case InstallCoreResult::NoFile:
        return;
    case InstallCoreResult::NotJar:
        boxes::showInfoBox(QStringLiteral("请重新选择核心，文件后缀不是jar，无法安装。"), InstallTitle,
                           boxes::Error);
        return;
    case InstallCoreResult::AlreadyExists:
        boxes::showInfoBox(QStringLiteral("服务器文件夹中已有该核心"), InstallTitle, boxes::Error);
        return;
    case InstallCoreResult::Moved:
        boxes::showInfoBox(QStringLiteral("核心已经移动到服务器文件夹"), InstallTitle, boxes::Success);
        return;
    case InstallCoreResult::Failed:
        boxes::showInfoBox(QStringLiteral("核心安装失败，你可以手动移动核心到服务器文件夹"), InstallTitle,
                           boxes::Error);
        return;
    }
}

void LaunchSettingsController::openExtraArgsWindow()
{
    // An existing window is reused and brought back instead of building a second one; the QPointer
    // reads null once the window is destroyed, and then a new one is made.
    if (m_extraArgsWindow) {
        m_extraArgsWindow->show();
        // The offscreen platform of headless runs has no window stacking to ask for.
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            m_extraArgsWindow->raise();
            m_extraArgsWindow->activateWindow();
        }
        return;
    }
    // A child of the main window, so that it goes when the launcher's window goes.
    m_extraArgsWindow = new ExtraArgsWindow(dialogParent());
    // The chosen arguments go into the extra-arguments box, whose textChanged then runs
    // applyExtraArgsRule if the text differs.
    connect(m_extraArgsWindow, &ExtraArgsWindow::argumentsChosen, this,
            [this](const QString& arguments) { m_page.extraArgs->setText(arguments); });
    theme::attachToolWindow(m_extraArgsWindow);
    // Centred on the main window: its top-left is the main window's centre minus half of
    // ExtraArgsWindow's width and height.
    const QRect main = dialogParent()->geometry();
    m_extraArgsWindow->move(main.center() - QPoint(ExtraArgsWindow::Width / 2, ExtraArgsWindow::Height / 2));
    m_extraArgsWindow->show();
}

void LaunchSettingsController::exportCmdFile()
{
    // The start-file line is built from the page's current fields, not from the stored settings.
    const QString line = startFileLine(m_page.javaPath->text(), m_page.memory->text(), m_page.core->text(),
                                       m_page.extraArgs->text());
    // A path with a character GBK cannot hold would be written as '?', giving a start file that
    // names a program that is not there; that is a failed export, not a successful one.
    const bool representable = codepage::fromGbk(codepage::toGbk(line)) == line;
    if (representable && ::exportStartFile(line))
        boxes::showInfoBox(QStringLiteral("已导出Cmd格式开服文件在/panel/server/文件夹中"), ExportTitle,
                           boxes::Success);
    else
        boxes::showInfoBox(QStringLiteral("导出失败，再试试"), ExportTitle, boxes::Error);
}

void LaunchSettingsController::applyExtraArgsRule(const QString& text)
{
    // The setText below emits textChanged again; this flag makes that nested call return at once
    // instead of applying the rule a second time.
    if (m_applyingExtraArgsRule)
        return;
    const QString ruled = extraArgsRule(text);
    if (ruled == text)
        return;
    QLineEdit* field = m_page.extraArgs;
    const int cursor = field->cursorPosition();
    m_applyingExtraArgsRule = true;
    field->setText(ruled);
    m_applyingExtraArgsRule = false;
    // setText moves the caret to the end, so it is set back one place after where it stood before
    // the rewrite.
    field->setCursorPosition(cursor + 1);
}

void LaunchSettingsController::applyAutosaveRule()
{
    // Runs from the single-shot timer, half a second after the last edit; the box is rewritten
    // only when the rule changes its text.
    QLineEdit* field = m_page.autosave;
    const QString ruled = autosaveRule(field->text());
    if (ruled != field->text())
        field->setText(ruled);
}
