#include "platform/RunDirectory.h"

#include <QDir>
#include <QFileInfo>

#include <vector>
#include <windows.h>

namespace rundir {
namespace {

QString& overrideFolder()
{
    static QString folder;
    return folder;
}

// "C:/" keeps its slash: "C:" alone would name the drive's current folder.
QString withoutTrailingSeparator(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QStringLiteral(":/")))
        folder.chop(1);
    return folder;
}

} // namespace

QString programFile()
{
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
        if (length == 0)
            return {};
        if (length < name.size())
            return QDir::fromNativeSeparators(QString::fromWCharArray(name.data(), int(length)));
        name.resize(name.size() * 2);
    }
}

QString path()
{
    QString folder = overrideFolder();
    if (folder.isEmpty())
        folder = QFileInfo(programFile()).absolutePath();
    return withoutTrailingSeparator(folder);
}

void setOverride(const QString& folder)
{
    overrideFolder() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString join(const QString& relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.contains(QStringLiteral("//")))
        rel.replace(QStringLiteral("//"), QStringLiteral("/"));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    const QString base = path();
    if (rel.isEmpty())
        return base;
    return base.endsWith(QLatin1Char('/')) ? base + rel : base + QLatin1Char('/') + rel;
}

} // namespace rundir
