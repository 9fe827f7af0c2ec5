#pragma once

#include "downloads/Catalog.h"

#include <QList>
#include <QString>

class FlatButton;
class FrameBox;
class PictureBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QWidget;

// The four catalogue pages of the 资源下载 section: cores (page 8), plugins (11), mods (12) and
// console language files (13).
namespace cataloguepages {

// The names and texts of the mod page or the plugin page, which are built alike.
struct ResourcePageTexts {
    catalog::CatalogKind kind;
    QString title, titleText;             // 标签54 / 标签52
    QString hint, hintText;               // 标签87 / 标签86
    QString header, headerText;           // 标签53 / 标签51
    QString fullList, shownList;          // 模组资源列表框(1) / 插件资源列表框(1)
    QString status, statusText;           // 标签56 / 标签55 with its window-record text
    QString searchFrame, searchBox;       // 外形框19 编辑框15 / 外形框18 编辑框14
    QString search, refresh, add, repost; // the four buttons
    QString nameColumn, prerequisiteColumn;
    bool shownListHasAddresses; // the shown mod list keeps the two addresses at zero width
    // Messages
    QString messageTitle;    // 资源下载-模组资源
    QString malformedText;   // an entry with too few fields
    QString searchTitle;     // 模组搜索
    QString emptySearchText; // nothing typed
    QString placeholder;     // shown while the box is empty and unfocused
    QString notFoundText;
    QString selectText; // 打开转载帖子 without a selected row
};
const ResourcePageTexts& modTexts();
const ResourcePageTexts& pluginTexts();

// The waiting text of a mod or plugin load (the same on both pages).
inline const QString ResourceLoadingText = QStringLiteral("正在获取 API 网站的插件数据....请等待");

struct ResourcePageControls {
    const ResourcePageTexts* texts = nullptr;
    QLabel* title = nullptr;
    QLabel* hint = nullptr;
    QLabel* header = nullptr;
    QTreeWidget* fullList = nullptr; // the catalogue itself, never shown
    QTreeWidget* shownList = nullptr;
    QLabel* status = nullptr;
    FrameBox* searchFrame = nullptr;
    QLineEdit* searchBox = nullptr;
    FlatButton* search = nullptr;
    FlatButton* refresh = nullptr;
    FlatButton* add = nullptr;
    FlatButton* repost = nullptr;
};
ResourcePageControls buildResourcePage(QWidget* page, const ResourcePageTexts& texts);

namespace names {
inline const QString LanguageTitle = QStringLiteral("标签91");
inline const QString LanguageHint = QStringLiteral("标签88");
inline const QString LanguageHeader = QStringLiteral("标签89");
inline const QString LanguageList = QStringLiteral("语言资源列表框");
inline const QString LanguageStatus = QStringLiteral("标签90");
inline const QString LanguageRefresh = QStringLiteral("超级按钮51");
inline const QString LanguageAdd = QStringLiteral("超级按钮50");

inline const QString PluginGroup = QStringLiteral("标签80");
inline const QString ModGroup = QStringLiteral("标签37");
inline const QString CoreDescription = QStringLiteral("标签2");
inline const QString CoreHeader = QStringLiteral("标签59");
inline const QString CoreList = QStringLiteral("核心资源列表框");
inline const QString CoreAdd = QStringLiteral("超级按钮61");
} // namespace names

inline const QString LanguageLoadingText =
    QStringLiteral("正在获取 API 网站的插件数据.....请等待，这个过程中不会发生卡顿");
inline const QString CoreHintText = QStringLiteral("核心提示");

struct LanguagePageControls {
    QLabel* title = nullptr;
    QLabel* hint = nullptr;
    QLabel* header = nullptr;
    QTreeWidget* list = nullptr;
    QLabel* status = nullptr;
    FlatButton* refresh = nullptr;
    FlatButton* add = nullptr;
};
LanguagePageControls buildLanguagePage(QWidget* page);

struct CorePageControls {
    QLabel* pluginGroup = nullptr;
    QLabel* modGroup = nullptr;
    QList<FlatButton*> familyButtons;  // in the order of catalog::coreFamilies()
    QList<PictureBox*> familyPictures; // the box under each button
    QLabel* description = nullptr;
    QLabel* header = nullptr;
    QTreeWidget* list = nullptr;
    FlatButton* add = nullptr;
};
CorePageControls buildCorePage(QWidget* page);

} // namespace cataloguepages
