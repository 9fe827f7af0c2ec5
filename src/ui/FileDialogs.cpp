#include "ui/FileDialogs.h"

#include <QFileDialog>

namespace filedialogs {
namespace {
std::function<QString(const QString&)>& hook()
{
    static std::function<QString(const QString&)> h;
    return h;
}
} // namespace

QString chooseFile(QWidget* parent, const QString& dialogName, const QString& title, const QString& folder,
                   const QString& filter, const QString& defaultSuffix)
{
    if (hook())
        return hook()(dialogName);
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setObjectName(dialogName);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Without it a bare name such as "icon" for icon.png is refused with the toolkit's own English
    // "File not found." box.
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void setAnswerHook(std::function<QString(const QString&)> h)
{
    hook() = std::move(h);
}

} // namespace filedialogs
