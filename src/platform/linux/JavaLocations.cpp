/*
 * Collects the places to look for a Java runtime on Linux, from the environment and the home
 * folder; none of them is checked for existence here.
 */
#include "platform/JavaLocations.h"

#include <QDir>
#include <QProcessEnvironment>

namespace javalocations {

JavaSearchPlaces currentPlaces()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    JavaSearchPlaces places;
    places.javaHome = env.value(QStringLiteral("JAVA_HOME"));
    places.path = env.value(QStringLiteral("PATH"));
    const QString home = QDir::homePath();
    // SDKMAN_DIR wins when set; otherwise home "/home/u" gives /home/u/.sdkman/candidates/java.
    const QString sdkman = env.value(QStringLiteral("SDKMAN_DIR"), home + QStringLiteral("/.sdkman"));
    places.otherRoots = {QStringLiteral("/opt"), QStringLiteral("/opt/java"),
                         sdkman + QStringLiteral("/candidates/java"), home + QStringLiteral("/.jdks")};
    return places;
}

} // namespace javalocations
