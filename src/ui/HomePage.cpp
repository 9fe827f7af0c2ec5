/*
 * Lays out the home page's four framed groups: console language file, host and server information,
 * counters, and launcher settings. Each widget is made by an object name through the controls
 * helpers. The Controls returned are then filled by lookups from the page with controls::require
 * using homepage::names, which find the widgets made above; only the title frame and the host
 * frame are taken directly from their creation calls.
 */
#include "ui/HomePage.h"

#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/FrameBox.h"

#include <QLabel>
#include <QLineEdit>

namespace homepage {
namespace {

// Every group heading sits at the same place in its frame, bold at 10 points; the label's font is
// copied and changed so its other settings are kept.
QLabel* heading(QWidget* frame, const QString& name, const QString& text)
{
    QLabel* label = controls::label(frame, name, text, QRect(16, 10, 300, 24));
    QFont f = label->font();
    f.setBold(true);
    f.setPointSize(10);
    label->setFont(f);
    return label;
}

} // namespace

Controls build(QWidget* page)
{
    // Console language file.
    FrameBox* language = controls::frame(page, QStringLiteral("外形框44"), QRect(16, 16, 398, 210));
    heading(language, QStringLiteral("标签45"), QStringLiteral("控制台语言文件"));
    const QStringList captions = {QStringLiteral("语言名称"), QStringLiteral("翻译作者"),
                                  QStringLiteral("翻译版本")};
    const QStringList captionNames = {QStringLiteral("标签46"), QStringLiteral("标签81"),
                                      QStringLiteral("标签84")};
    const QStringList valueNames = {QStringLiteral("标签82"), QStringLiteral("标签83"),
                                    QStringLiteral("标签85")};
    // Row i sits at y 46 + 30 × i, so the version row is at 106; every value starts as 未知 until a
    // language file is read.
    for (int i = 0; i < 3; ++i) {
        controls::label(language, captionNames[i], captions[i], QRect(16, 46 + i * 30, 80, 24));
        controls::label(language, valueNames[i], QStringLiteral("未知"), QRect(100, 46 + i * 30, 280, 24));
    }
    controls::button(language, QStringLiteral("选择语言文件"), QStringLiteral("选择语言文件"),
                     QRect(16, 132, 120, 28));

    // Host and server information; the host figures and the server process column come with the
    // status panel, the uptime sits at the bottom.
    FrameBox* host = controls::frame(page, QStringLiteral("外形框26"), QRect(428, 16, 398, 210));
    heading(host, QStringLiteral("标签主机信息"), QStringLiteral("本机信息 / 服务器信息"));
    controls::label(host, QStringLiteral("标签运行时间"), QStringLiteral("服务器正常运行时间"),
                    QRect(16, 174, 130, 24));
    // The hour and minute figures are right-aligned so they stand against their unit labels.
    controls::label(host, QStringLiteral("运行小时"), QStringLiteral("0"), QRect(150, 174, 40, 24))
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    controls::label(host, QStringLiteral("标签小时"), QStringLiteral("小时"), QRect(194, 174, 40, 24));
    controls::label(host, QStringLiteral("运行分钟"), QStringLiteral("0"), QRect(234, 174, 40, 24))
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    controls::label(host, QStringLiteral("标签分钟"), QStringLiteral("分钟"), QRect(278, 174, 40, 24));

    // Counters.
    FrameBox* counters = controls::frame(page, QStringLiteral("外形框25"), QRect(16, 240, 398, 130));
    heading(counters, QStringLiteral("标签运行信息"), QStringLiteral("监控状况"));
    const QStringList countCaptions = {QStringLiteral("插件总数"), QStringLiteral("模组总数"),
                                       QStringLiteral("崩溃重启")};
    const QStringList countCaptionNames = {QStringLiteral("标签插件总数"), QStringLiteral("标签模组总数"),
                                           QStringLiteral("标签崩溃重启")};
    const QStringList countNames = {names::PluginCount, names::ModCount, names::CrashRestarts};
    const QStringList countUnits = {QStringLiteral("个"), QStringLiteral("个"), QStringLiteral("次")};
    for (int i = 0; i < 3; ++i) {
        // Two columns 190 pixels apart: i % 2 picks the column and i / 2 the row, so plugins sit
        // at (16, 50), mods at (206, 50) and crash restarts at (16, 84).
        const QPoint at(16 + (i % 2) * 190, 50 + (i / 2) * 34);
        controls::label(counters, countCaptionNames[i], countCaptions[i], QRect(at, QSize(80, 24)));
        controls::label(counters, countNames[i], QStringLiteral("0"),
                        QRect(at + QPoint(84, 0), QSize(40, 24)));
        // The unit label's name is the caption's name plus 单位, for example 标签插件总数单位.
        controls::label(counters, countCaptionNames[i] + QStringLiteral("单位"), countUnits[i],
                        QRect(at + QPoint(128, 0), QSize(30, 24)));
    }

    // Launcher settings.
    FrameBox* launcher = controls::frame(page, QStringLiteral("外形框24"), QRect(428, 240, 398, 250));
    heading(launcher, QStringLiteral("标签开服器设置"), QStringLiteral("开服器设置"));
    controls::checkButton(launcher, QStringLiteral("超级按钮39"), QStringLiteral("开机自启"),
                          QRect(16, 46, 110, 30));
    controls::checkButton(launcher, QStringLiteral("超级按钮64"), QStringLiteral("缓动特效"),
                          QRect(140, 46, 110, 30));

    controls::label(launcher, QStringLiteral("标签修改标题"), QStringLiteral("修改标题"),
                    QRect(16, 96, 80, 24));
    FrameBox* titleFrame = controls::frame(launcher, QStringLiteral("外形框28"), QRect(100, 92, 280, 32));
    // The edit lies inside 外形框28 and draws no frame of its own.
    QLineEdit* title = controls::edit(titleFrame, QStringLiteral("编辑框17"),
                                      QStringLiteral("Velk开服器 4.6"), QRect(6, 3, 268, 26));
    title->setFrame(false);

    controls::label(launcher, QStringLiteral("标签配色"), QStringLiteral("配色方案"), QRect(16, 142, 80, 24));
    const QStringList swatches = {QStringLiteral("按钮1"), QStringLiteral("按钮2"), QStringLiteral("按钮3")};
    // Read by the same index as the swatch names, so 按钮1 gets the first colour.
    const QList<QColor> colours = {QColor(51, 210, 139), QColor(76, 184, 255), QColor(210, 116, 255)};
    for (int i = 0; i < 3; ++i) {
        // Empty text, so each swatch shows only its colour; they are 34 pixels apart, the third at
        // x 168.
        FlatButton* swatch =
            controls::button(launcher, swatches[i], QString(), QRect(100 + i * 34, 142, 26, 26));
        swatch->setBackgroundColor(colours[i]);
        swatch->setTextColor(Qt::white);
    }
    // Lookups start from the page, so they reach widgets nested inside frames and the title frame.
    Controls c;
    c.languageName = controls::require<QLabel>(page, names::LanguageName);
    c.languageAuthor = controls::require<QLabel>(page, names::LanguageAuthor);
    c.languageVersion = controls::require<QLabel>(page, names::LanguageVersion);
    c.chooseLanguage = controls::require<FlatButton>(page, names::ChooseLanguage);
    c.uptimeHours = controls::require<QLabel>(page, names::UptimeHours);
    c.uptimeMinutes = controls::require<QLabel>(page, names::UptimeMinutes);
    c.crashRestarts = controls::require<QLabel>(page, names::CrashRestarts);
    c.pluginCount = controls::require<QLabel>(page, names::PluginCount);
    c.modCount = controls::require<QLabel>(page, names::ModCount);
    c.autostart = controls::require<FlatButton>(page, names::Autostart);
    c.easing = controls::require<FlatButton>(page, names::Easing);
    c.title = controls::require<QLineEdit>(page, names::Title);
    c.titleFrame = titleFrame;
    // Appended in the order 按钮1 to 按钮3, which keeps each swatch at the index of its colour.
    for (const QString& name : swatches)
        c.swatches.append(controls::require<FlatButton>(page, name));
    // The host frame is returned so the status panel can add the host figures and the server
    // process column to it.
    c.hostFrame = host;
    return c;
}

} // namespace homepage
