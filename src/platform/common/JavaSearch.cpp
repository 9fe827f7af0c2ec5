#include "platform/JavaLocations.h"
#include "platform/JavaRegistry.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString javaOnPath(const QString& pathValue)
{
    const QStringList folders = pathValue.split(QDir::listSeparator());
    for (const QString& folder : folders) {
        // An empty PATH entry means the current directory; a launcher whose current directory is
        // the server folder must not pick up a `java` that a download dropped there.
        if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
            continue;
        const QString candidate =
            QDir::fromNativeSeparators(folder) + QLatin1Char('/') + javaregistry::programFileName();
        if (!isExecutableFile(candidate))
            continue;
        // /usr/bin/java is a link through /etc/alternatives into the runtime's own bin folder;
        // only that real folder leads to the runtime's home and release file.
        const QString real = QFileInfo(candidate).canonicalFilePath();
        return real.isEmpty() ? candidate : real;
    }
    return {};
}

QStringList javasUnderRoot(const QString& root)
{
    QStringList found;
    if (root.isEmpty())
        return found;
    const QStringList homes = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& home : homes) {
        const QString candidate =
            root + QLatin1Char('/') + home + QStringLiteral("/bin/") + javaregistry::programFileName();
        if (isExecutableFile(candidate))
            found.append(candidate);
    }
    return found;
}

} // namespace

namespace javalocations {

QStringList findJavaPrograms(const JavaSearchPlaces& places)
{
    QStringList candidates;
    const auto addHome = [&candidates](const QString& home) {
        if (home.trimmed().isEmpty())
            return;
        const QString candidate =
            QDir::cleanPath(home.trimmed() + QStringLiteral("/bin/") + javaregistry::programFileName());
        if (isExecutableFile(candidate))
            candidates.append(candidate);
    };
    addHome(places.javaHome);
    for (const QString& registered : places.registeredHomes)
        addHome(registered);
    const QString onPath = javaOnPath(places.path);
    if (!onPath.isEmpty())
        candidates.append(onPath);
    candidates += javasUnderRoot(places.jvmRoot);
    for (const QString& root : places.otherRoots)
        candidates += javasUnderRoot(root);

    // One runtime reached several ways (/usr/lib/jvm/default-java, SDKMAN's "current", PATH) is
    // listed once, where it was first found.
    QStringList programs;
    QStringList seen;
    for (const QString& candidate : candidates) {
        const QString real = QFileInfo(candidate).canonicalFilePath();
        const QString key = real.isEmpty() ? candidate : real;
        if (seen.contains(key))
            continue;
        seen.append(key);
        programs.append(candidate);
    }
    return programs;
}

} // namespace javalocations
