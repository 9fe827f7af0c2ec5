#include "platform/JavaLocations.h"

#include "platform/JavaRegistry.h"

#include <QDir>
#include <QProcessEnvironment>

namespace javalocations {

JavaSearchPlaces currentPlaces()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    JavaSearchPlaces places;
    places.javaHome = QDir::fromNativeSeparators(env.value(QStringLiteral("JAVA_HOME")));
    places.path = env.value(QStringLiteral("PATH"));
    places.jvmRoot.clear(); // no distribution folder of runtimes on Windows
    if (const auto registered = javaregistry::registeredJava())
        places.registeredHomes.append(registered->home);
    // The installers' own folders: Oracle's and the OpenJDK builds' (Adoptium, Zulu, Microsoft,
    // Amazon), in both program folders, and IntelliJ's downloads in the user's home.
    const QStringList vendors = {QStringLiteral("Java"), QStringLiteral("Eclipse Adoptium"),
                                 QStringLiteral("Zulu"), QStringLiteral("Microsoft"),
                                 QStringLiteral("Amazon Corretto")};
    for (const QString& variable : {QStringLiteral("ProgramFiles"), QStringLiteral("ProgramW6432"),
                                    QStringLiteral("ProgramFiles(x86)")}) {
        const QString programFiles = QDir::fromNativeSeparators(env.value(variable));
        if (programFiles.isEmpty())
            continue;
        for (const QString& vendor : vendors) {
            const QString root = programFiles + QLatin1Char('/') + vendor;
            if (!places.otherRoots.contains(root, Qt::CaseInsensitive))
                places.otherRoots.append(root);
        }
    }
    places.otherRoots.append(QDir::homePath() + QStringLiteral("/.jdks"));
    return places;
}

} // namespace javalocations
