#include "platform/Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace shell {

namespace {

QString& desktopOverride()
{
    static QString folder;
    return folder;
}

// The value of XDG_DESKTOP_DIR as xdg-user-dir gives it: the user-dirs.dirs file of the
// configuration folder wins over the environment; "$HOME" in it is the home folder.
QString xdgDesktopSetting()
{
    QString value = qEnvironmentVariable("XDG_DESKTOP_DIR");
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    if (dirs.size() <= 64 * 1024 && dirs.open(QIODevice::ReadOnly)) {
        const QByteArray prefix = "XDG_DESKTOP_DIR=";
        for (const QByteArray& rawLine : dirs.readAll().split('\n')) {
            const QByteArray line = rawLine.trimmed();
            if (!line.startsWith(prefix))
                continue;
            QByteArray quoted = line.mid(prefix.size());
            if (quoted.size() >= 2 && quoted.startsWith('"') && quoted.endsWith('"'))
                quoted = quoted.mid(1, quoted.size() - 2);
            value = QString::fromUtf8(quoted);
        }
    }
    value.replace(QStringLiteral("${HOME}"), QDir::homePath());
    value.replace(QStringLiteral("$HOME"), QDir::homePath());
    return value;
}

} // namespace

QString desktopFolder()
{
    if (!desktopOverride().isEmpty())
        return desktopOverride();
    // Read from the file rather than by running xdg-user-dir: no child process, and no wait, on the
    // user-interface thread.
    static const QString cached = [] {
        const QString dir = xdgDesktopSetting();
        if (!dir.isEmpty() && QFileInfo(dir).isDir())
            return QDir::cleanPath(dir);
        const QString fallback = QDir::homePath() + QStringLiteral("/Desktop");
        return QFileInfo(fallback).isDir() ? fallback : QDir::homePath();
    }();
    return cached;
}

void setDesktopOverride(const QString& folder)
{
    desktopOverride() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

bool openWithDefaultProgram(const QString& pathOrUrl)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), {pathOrUrl});
}

} // namespace shell
