/*
 * Creates the backup page's widgets at fixed positions on the given page and returns pointers to
 * them in a Controls struct. Every widget is parented to the page, so the page owns them all. The
 * object names from backuppage::names let other code find each widget. The initial states are
 * placeholders: Full is checked and the retention field shows DefaultKeep until
 * BackupsFeature::load applies the stored settings.
 */
#include "backups/gui/BackupPage.h"

#include "backups/BackupSettings.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"

#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeWidget>

namespace backuppage {

Controls build(QWidget* page)
{
    Controls c;
    controls::label(page, QStringLiteral("标签备份列表"), QStringLiteral("备份列表（最新的在最上面）"),
                    QRect(20, 10, 400, 24));
    c.list = new QTreeWidget(page);
    c.list->setObjectName(names::List);
    c.list->setGeometry(20, 38, 800, 270);
    c.list->setRootIsDecorated(false);
    c.list->setSelectionMode(QAbstractItemView::SingleSelection);
    c.list->setHeaderLabels({QStringLiteral("时间"), QStringLiteral("种类"), QStringLiteral("大小"),
                             QStringLiteral("文件数"), QStringLiteral("校验"), QStringLiteral("备注")});
    // One width per column in Column order, so the array must hold exactly ColumnCount entries.
    const int widths[] = {160, 110, 90, 70, 70, 280};
    for (int column = 0; column < ColumnCount; ++column)
        c.list->setColumnWidth(column, widths[column]);

    const QList<std::pair<QString, QString>> actions = {
        {names::BackupNow, QStringLiteral("立即备份")},
        {names::Restore, QStringLiteral("恢复备份")},
        {names::Delete, QStringLiteral("删除备份")},
        {names::OpenFolder, QStringLiteral("打开备份文件夹")},
    };
    // Same order as actions, so index i fills the Controls pointer for the i-th button.
    FlatButton** buttons[] = {&c.backupNow, &c.restore, &c.remove, &c.openFolder};
    int left = 20;
    for (int i = 0; i < actions.size(); ++i) {
        // The fourth button has the longest label and gets 140 pixels. With a 12-pixel gap, the
        // left edges fall at 20, 142, 264 and 386.
        const int width = i == 3 ? 140 : 110;
        *buttons[i] =
            controls::button(page, actions[i].first, actions[i].second, QRect(left, 322, width, 36));
        (*buttons[i])->setTextColor(Qt::white);
        left += width + 12;
    }

    controls::label(page, QStringLiteral("标签备份种类"), QStringLiteral("备份种类"), QRect(20, 374, 80, 28));
    c.full = controls::checkButton(page, names::Full, QStringLiteral("完整备份"), QRect(100, 374, 120, 28));
    c.worldsOnly =
        controls::checkButton(page, names::WorldsOnly, QStringLiteral("仅存档"), QRect(226, 374, 110, 28));
    // The two kind buttons are not grouped here. BackupsFeature::chooseScope keeps exactly one of
    // them checked.
    c.full->setChecked(true);

    controls::label(page, QStringLiteral("标签备份保留"), QStringLiteral("保留最近"),
                    QRect(380, 374, 70, 28));
    c.keep = controls::edit(page, names::Keep, QString::number(backupsettings::DefaultKeep),
                            QRect(452, 374, 60, 28));
    // Accepts whole numbers from 1 to MaxKeep, and the three-character limit matches MaxKeep's
    // 999.
    c.keep->setValidator(new QIntValidator(1, backupsettings::MaxKeep, c.keep));
    c.keep->setMaxLength(3);
    controls::label(page, QStringLiteral("标签备份保留单位"), QStringLiteral("个"), QRect(518, 374, 30, 28));

    c.progress = new QProgressBar(page);
    c.progress->setObjectName(names::Progress);
    c.progress->setGeometry(20, 418, 800, 22);
    // Runs 0 to 100 because showProgress feeds it the service's percent value directly.
    c.progress->setRange(0, 100);
    c.progress->setValue(0);
    c.progress->setFormat(QStringLiteral("%p%"));
    // This is the same idle text that showBusy(false) restores after each job.
    c.status = controls::label(page, names::Status, QStringLiteral("没有正在进行的备份或恢复"),
                               QRect(20, 446, 800, 24));
    return c;
}

} // namespace backuppage
