#pragma once

#include "extensions/Inventory.h"
#include "ui/Pages.h"

#include <QString>

class FlatButton;
class QLabel;
class QTreeWidget;
class QWidget;

// The plugin page (page 4) and the mod page (page 5): the list of the folder's files with its
// number, name, size and state columns, and the enable, disable, refresh, delete and open-folder
// buttons. Both pages are the same apart from their words and control names.
namespace inventorypage {

// What tells the two pages apart.
struct Wording {
    inventory::Kind kind;
    Page page;
    QString word;       // "插件" or "模组"
    QString heading;    // the page heading
    QString folderWord; // "Plugins" or "Mods", in the open-folder refusal
    QString list;       // control names
    QString dropTarget;
    QString enable;
    QString disable;
    QString refresh;
    QString remove;
    QString openFolder;

    QString messageTitle() const { return word + QStringLiteral("提示"); } // "插件提示"
    QString manageTitle() const { return word + QStringLiteral("管理"); }  // "插件管理"
};

const Wording& pluginWording();
const Wording& modWording();

// Column widths of the list, left to right.
inline constexpr int ColumnWidths[] = {130, 350, 130, 100};

struct Controls {
    QTreeWidget* list = nullptr;
    FlatButton* enable = nullptr;
    FlatButton* disable = nullptr;
    FlatButton* refresh = nullptr;
    FlatButton* remove = nullptr;
    FlatButton* openFolder = nullptr;
};

Controls build(QWidget* page, const Wording& wording);

} // namespace inventorypage
