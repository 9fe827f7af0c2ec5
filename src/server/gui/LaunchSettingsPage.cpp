/*
 * Builds the launch settings page by creating every label, edit, button and the core drop-down
 * directly on `page` at fixed pixel positions. Buttons that other code connects are kept in a
 * Controls value as they are made. The fields and the three buttons whose pointers are thrown away
 * are then looked up by the object names in `names`, so those lookups must come after all
 * creation. The drop-down frame is made last, hidden and raised, so it can cover the fields
 * beneath it when shown.
 */
#include "server/gui/LaunchSettingsPage.h"

#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/FrameBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace launchsettingspage {
namespace {

// Makes a button through controls::button and gives it white text. It returns the button so a
// caller may keep it, but some callers drop it and fetch the button again by name.
FlatButton* action(QWidget* page, const QString& name, const QString& text, const QRect& geometry)
{
    FlatButton* button = controls::button(page, name, text, geometry);
    button->setTextColor(Qt::white);
    return button;
}

} // namespace

Controls build(QWidget* page)
{
    Controls c;
    controls::label(page, QStringLiteral("java"), QStringLiteral("Java路径"), QRect(20, 16, 300, 22));
    controls::edit(page, QStringLiteral("编辑框3"), QString(), QRect(20, 40, 520, 30));
    c.findJava =
        action(page, QStringLiteral("超级按钮17"), QStringLiteral("自动查找"), QRect(550, 40, 90, 30));
    c.chooseJava =
        action(page, QStringLiteral("超级按钮37"), QStringLiteral("手动查找"), QRect(646, 40, 90, 30));

    controls::label(page, QStringLiteral("核心"), QStringLiteral("开服核心（服务端 *.jar）"),
                    QRect(20, 82, 300, 22));
    controls::edit(page, QStringLiteral("编辑框4"), QString(), QRect(20, 106, 400, 30));
    c.coreDropDown = controls::button(page, QStringLiteral("超级按钮18"),
                                      QStringLiteral("点我展开隐藏核心列表"), QRect(426, 106, 160, 30));
    // The drop-down button starts tagged 关闭, while its frame is hidden at the end of build.
    controls::setTag(c.coreDropDown, QStringLiteral("关闭"));
    c.refreshCores =
        action(page, QStringLiteral("超级按钮19"), QStringLiteral("刷新核心"), QRect(592, 106, 90, 30));
    c.installCore =
        action(page, QStringLiteral("超级按钮34"), QStringLiteral("服务端安装"), QRect(688, 106, 100, 30));

    controls::label(page, QStringLiteral("内存"), QStringLiteral("分配内存"), QRect(20, 148, 200, 22));
    controls::edit(page, QStringLiteral("编辑框5"), QString(), QRect(20, 172, 160, 30));
    controls::label(page, QStringLiteral("标签内存单位"), QStringLiteral("MB"), QRect(186, 172, 30, 30));
    c.suggestMemory =
        action(page, QStringLiteral("超级按钮20"), QStringLiteral("自动分配"), QRect(220, 172, 90, 30));

    controls::label(page, QStringLiteral("自动保存"), QStringLiteral("自动保存/list指令"),
                    QRect(420, 148, 200, 22));
    controls::edit(page, QStringLiteral("编辑框2"), QString(), QRect(420, 172, 120, 30));
    controls::label(page, QStringLiteral("标签分钟单位"), QStringLiteral("分"), QRect(546, 172, 20, 30));
    c.defaultAutosave =
        action(page, QStringLiteral("超级按钮30"), QStringLiteral("默认"), QRect(570, 172, 70, 30));

    c.chatNameCaption = controls::label(page, QStringLiteral("标签聊天"),
                                        QStringLiteral("聊天名字（支持中文/颜色）"), QRect(20, 214, 300, 22));
    controls::edit(page, QStringLiteral("编辑框6"), QString(), QRect(20, 238, 290, 30));
    c.defaultChatName =
        action(page, QStringLiteral("超级按钮68"), QStringLiteral("默认"), QRect(316, 238, 70, 30));

    controls::label(page, QStringLiteral("后置参数"),
                    QStringLiteral("自定义后置启动参数（小白请不要随便填写参数）"), QRect(20, 280, 420, 22));
    controls::edit(page, QStringLiteral("编辑框18"), QString(), QRect(20, 304, 520, 30));
    c.viewExtraArgs =
        action(page, QStringLiteral("超级按钮38"), QStringLiteral("查看后置参数"), QRect(550, 304, 110, 30));

    controls::checkButton(page, QStringLiteral("超级按钮76"), QStringLiteral("崩溃重启"),
                          QRect(20, 350, 120, 30));

    // The pointer is dropped here and recovered later through names::Save, so this object name
    // must stay equal to that constant.
    action(page, QStringLiteral("超级按钮21"), QStringLiteral("保存信息"), QRect(20, 420, 110, 36));
    c.exportCmd =
        action(page, QStringLiteral("超级按钮66"), QStringLiteral("导出Cmd格式"), QRect(140, 420, 120, 36));
    // Like 保存信息, this button reaches c.resetServer only through the names::ResetServer lookup
    // below.
    action(page, QStringLiteral("超级按钮90"), QStringLiteral("重置服务器"), QRect(270, 420, 110, 36));

    // The core drop-down overlays the fields below the core box while it is open.
    c.coreFrame = controls::frame(page, QStringLiteral("外形框5"), QRect(16, 224, 420, 180));
    // The hint is 400 px wide inside a 420 px frame. Word wrap lets the long text use both lines
    // of its 36 px height.
    QLabel* hint = controls::label(
        c.coreFrame, QStringLiteral("标签62"),
        QStringLiteral("请选择一个核心，资源大全里面有提供很多版本核心，关闭请点击右边的下拉"),
        QRect(10, 6, 400, 36));
    hint->setWordWrap(true);
    c.coreList = new QListWidget(c.coreFrame);
    c.coreList->setObjectName(QStringLiteral("列表框1"));
    c.coreList->setGeometry(10, 46, 400, 126);
    // The frame spans x 16–436 and y 224–404, over the chat name row (y 238), the extra-arguments
    // row (y 304) and 崩溃重启 (y 350). Raising it puts it above those earlier siblings, so it covers
    // them when shown rather than being drawn beneath them.
    c.coreFrame->hide();
    c.coreFrame->raise();

    // Each lookup uses a name from the header, which must match the literal given when the control
    // was made. For example, names::JavaPath must equal 编辑框3.
    c.javaPath = controls::require<QLineEdit>(page, names::JavaPath);
    c.core = controls::require<QLineEdit>(page, names::Core);
    c.memory = controls::require<QLineEdit>(page, names::Memory);
    c.autosave = controls::require<QLineEdit>(page, names::Autosave);
    c.chatName = controls::require<QLineEdit>(page, names::ChatName);
    c.extraArgs = controls::require<QLineEdit>(page, names::ExtraArgs);
    c.crashRestart = controls::require<FlatButton>(page, names::CrashRestart);
    c.save = controls::require<FlatButton>(page, names::Save);
    c.resetServer = controls::require<FlatButton>(page, names::ResetServer);
    return c;
}

} // namespace launchsettingspage
