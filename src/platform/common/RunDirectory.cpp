#include "platform/RunDirectory.h"

#include <QDir>
#include <QFileInfo>

// The run directory's rules are the same on every system; only where the program file lies is the
// system's own (programFile(), in linux/ and windows/).
namespace rundir {
namespace {

QString& overrideFolder()
{
    static QString folder;
    return folder;
}

// A drive root ("C:/") keeps its slash: "C:" alone would name the drive's current folder.
QString withoutTrailingSeparator(QString folder)
{
    const auto isDriveRoot = [](const QString& f) { return f.size() == 3 && f.at(1) == QLatin1Char(':'); };
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')) && !isDriveRoot(folder))
        folder.chop(1);
    return folder;
}

} // namespace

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
