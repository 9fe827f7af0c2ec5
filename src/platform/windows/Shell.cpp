#include "platform/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

// The system headers in the order they need: windows.h (or winsock2.h) first.
// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

namespace shell {
namespace {

QString& desktopOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QString desktopFolder()
{
    if (!desktopOverride().isEmpty())
        return desktopOverride();
    static const QString cached = [] {
        wchar_t* folder = nullptr;
        QString found;
        if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &folder)))
            found = QDir::fromNativeSeparators(QString::fromWCharArray(folder));
        ::CoTaskMemFree(folder);
        return !found.isEmpty() && QFileInfo(found).isDir() ? found : QDir::homePath();
    }();
    return cached;
}

void setDesktopOverride(const QString& folder)
{
    desktopOverride() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

bool openWithDefaultProgram(const QString& pathOrUrl)
{
    // A web address goes as it is; a path in the system's own form.
    const bool isAddress = QUrl(pathOrUrl).scheme().size() > 1;
    const QString target = isAddress ? pathOrUrl : QDir::toNativeSeparators(pathOrUrl);
    const auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(
        nullptr, L"open", reinterpret_cast<const wchar_t*>(target.utf16()), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32; // smaller values are the documented error codes
}

} // namespace shell
