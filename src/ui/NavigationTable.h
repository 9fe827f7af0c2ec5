/*
 * Describes the main window's navigation as two static tables and looks pages up in them. Each
 * section row ties a section number to its first-level button, a page of 选择夹2, the top of the 图片框4
 * marker and the content page opened with it. Each page row ties a Page to its tab title, button,
 * section, location caption and the left of the 图片框61 marker. theme::applyTheme walks sections()
 * to find the row whose number equals the current section, then moves 图片框4 to that row's
 * markerTop. Rows are built on first use and returned by const reference, so pointers into them
 * stay valid for the whole run.
 */
#pragma once

#include "ui/Pages.h"

#include <QList>
#include <QString>

// The navigation as data: the four first-level sections and the pages of the content container.
namespace nav {

// One row per first-level button, matched to the current section by comparing its number text, so
// the number must stay a decimal string such as "2".
struct SectionRow {
    QString number;     // currentSection: "1" to "4"
    QString buttonName; // first-level button
    QString text;
    int barPage;    // page of 选择夹2
    // The four rows step by 70 pixels: 10, 80, 150 and 220, so section 3 puts the marker at 150.
    int markerTop;  // top of the first-level marker 图片框4
    Page firstPage; // content page opened with the section
};

// One row per second-level button; every one of the 14 Page values has exactly one row.
struct PageRow {
    Page page; // page of 选择夹1
    QString tabTitle;
    QString buttonName;
    QString buttonText;
    QString section; // "1" to "4"
    QString caption; // location caption
    // Steps by 96 pixels within a section: the first button is at 222, the fourth at 510 and
    // Downloads, fifth in section 4, at 606. Home is alone in section 1 and uses -1.
    int markerLeft;  // left of the second-level marker 图片框61; -1 hides it
};

inline const QList<SectionRow>& sections()
{
    static const QList<SectionRow> rows = {
        {QStringLiteral("1"), QStringLiteral("超级按钮1"), QStringLiteral("主页信息"), 0, 10, Page::Home},
        {QStringLiteral("2"), QStringLiteral("超级按钮3"), QStringLiteral("开服管理"), 1, 80, Page::Console},
        {QStringLiteral("3"), QStringLiteral("超级按钮6"), QStringLiteral("文件管理"), 2, 150, Page::Files},
        {QStringLiteral("4"), QStringLiteral("超级按钮55"), QStringLiteral("资源下载"), 3, 220,
         Page::CoreCatalogue},
    };
    return rows;
}

// Second-level rows in button order within each section, left to right.
inline const QList<PageRow>& pages()
{
    // Rows follow button order rather than Page order; for example Tasks (7) sits between
    // LaunchSettings (2) and Players (10).
    static const QList<PageRow> rows = {
        {Page::Home, QStringLiteral("主页信息"), QStringLiteral("超级按钮1"), QStringLiteral("主页信息"),
         QStringLiteral("1"), QStringLiteral("目前位置 * [ 主页信息 ]"), -1},
        {Page::Console, QStringLiteral("控制台"), QStringLiteral("超级按钮4"), QStringLiteral("控制平台"),
         QStringLiteral("2"), QStringLiteral("目前位置 * [ 控制平台 ]"), 222},
        {Page::LaunchSettings, QStringLiteral("开服设置"), QStringLiteral("超级按钮5"),
         QStringLiteral("开服设置"), QStringLiteral("2"), QStringLiteral("目前位置 * [ 开服设置 ]"), 318},
        {Page::Tasks, QStringLiteral("计划任务"), QStringLiteral("超级按钮48"), QStringLiteral("计划任务"),
         QStringLiteral("2"), QStringLiteral("目前位置 * [ 计划任务 ]"), 414},
        {Page::Players, QStringLiteral("在线玩家"), QStringLiteral("超级按钮67"), QStringLiteral("在线玩家"),
         QStringLiteral("2"), QStringLiteral("目前位置 * [ 在线玩家 ]"), 510},
        {Page::Files, QStringLiteral("在线编辑"), QStringLiteral("超级按钮7"), QStringLiteral("文件编辑"),
         QStringLiteral("3"), QStringLiteral("目前位置 * [ 文件编辑 ]"), 222},
        {Page::Plugins, QStringLiteral("插件管理"), QStringLiteral("超级按钮8"), QStringLiteral("插件管理"),
         QStringLiteral("3"), QStringLiteral("目前位置 * [ 插件管理 ]"), 318},
        {Page::Mods, QStringLiteral("模组管理"), QStringLiteral("超级按钮9"), QStringLiteral("模组管理"),
         QStringLiteral("3"), QStringLiteral("目前位置 * [ 模组管理 ]"), 414},
        {Page::Properties, QStringLiteral("主要配置"), QStringLiteral("超级按钮10"),
         QStringLiteral("配置文件"), QStringLiteral("3"), QStringLiteral("目前位置 * [ 配置文件 ]"), 510},
        {Page::CoreCatalogue, QStringLiteral("核心大全"), QStringLiteral("超级按钮56"),
         QStringLiteral("核心资源"), QStringLiteral("4"), QStringLiteral("目前位置 * [ 核心资源 ]"), 222},
        {Page::PluginCatalogue, QStringLiteral("插件大全"), QStringLiteral("超级按钮24"),
         QStringLiteral("插件资源"), QStringLiteral("4"), QStringLiteral("目前位置 * [ 插件资源 ]"), 318},
        {Page::ModCatalogue, QStringLiteral("模组大全"), QStringLiteral("超级按钮29"),
         QStringLiteral("模组资源"), QStringLiteral("4"), QStringLiteral("目前位置 * [ 模组资源 ]"), 414},
        {Page::LanguageCatalogue, QStringLiteral("语言资源"), QStringLiteral("超级按钮47"),
         QStringLiteral("语言资源"), QStringLiteral("4"), QStringLiteral("目前位置 * [ 语言资源 ]"), 510},
        {Page::Downloads, QStringLiteral("下载管理"), QStringLiteral("超级按钮57"),
         QStringLiteral("下载管理"), QStringLiteral("4"), QStringLiteral("目前位置 * [ 下载管理 ]"), 606},
    };
    return rows;
}

// Linear scan over the 14 rows. A Page cast from an integer outside the enum finds no row and gets
// nullptr.
inline const PageRow* pageRow(Page page)
{
    for (const PageRow& row : pages())
        if (row.page == page)
            return &row;
    return nullptr;
}

inline QString tabTitle(Page page)
{
    const PageRow* row = pageRow(page);
    // An empty QString stands for a page without a row.
    return row ? row->tabTitle : QString();
}

} // namespace nav
