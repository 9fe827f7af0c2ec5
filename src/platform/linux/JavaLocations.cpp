#include "platform/JavaLocations.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace {

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString javaOnPath(const QString& pathValue)
{
    const QStringList folders = pathValue.split(QLatin1Char(':'));
    for (const QString& folder : folders) {
        // An empty PATH entry means the current directory; a launcher whose current directory is
        // the server folder must not pick up a `java` that a download dropped there.
        if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
            continue;
        const QString candidate = folder + QStringLiteral("/java");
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
        const QString candidate = root + QLatin1Char('/') + home + QStringLiteral("/bin/java");
        if (isExecutableFile(candidate))
            found.append(candidate);
    }
    return found;
}

} // namespace

namespace javalocations {

JavaSearchPlaces currentPlaces()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    JavaSearchPlaces places;
    places.javaHome = env.value(QStringLiteral("JAVA_HOME"));
    places.path = env.value(QStringLiteral("PATH"));
    const QString home = QDir::homePath();
    const QString sdkman = env.value(QStringLiteral("SDKMAN_DIR"), home + QStringLiteral("/.sdkman"));
    places.otherRoots = {QStringLiteral("/opt"), QStringLiteral("/opt/java"),
                         sdkman + QStringLiteral("/candidates/java"), home + QStringLiteral("/.jdks")};
    return places;
}

QStringList findJavaPrograms(const JavaSearchPlaces& places)
{
    QStringList candidates;
    const QString home = places.javaHome.trimmed();
    if (!home.isEmpty()) {
        const QString candidate = QDir::cleanPath(home + QStringLiteral("/bin/java"));
        if (isExecutableFile(candidate))
            candidates.append(candidate);
    }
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
