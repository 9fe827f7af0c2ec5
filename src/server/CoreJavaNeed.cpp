/*
 * Works out which Java feature releases a server core jar needs, opening it as a zip and reading
 * only three small entries: the manifest's Main-Class, the first eight bytes of that class, and a
 * version.json. readCoreJavaNeed first raises the minimum from the class version, then from
 * version.json, and last pins both bounds to 8 for LaunchWrapper-style cores, which overrides both
 * earlier steps. coreJavaNeedText turns the result into the text shown to the user.
 */
#include "server/CoreJavaNeed.h"

#include "server/JarFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

// Read caps: no entry is read past these sizes, so an oversized manifest or version.json costs at
// most this much memory.
constexpr qint64 ManifestLimit = 256 * 1024;
constexpr qint64 VersionJsonLimit = 64 * 1024;

// The manifest's "Main-Class"; a long value continues on lines that start with one blank.
QString mainClassOf(const QByteArray& manifest)
{
    QString value;
    bool inMainClass = false;
    // A trailing '\r' is dropped first, so LF and CRLF manifests both match. A line starting with
    // one blank extends the value only while inside Main-Class; any other line ends it, and a
    // later Main-Class line replaces the earlier value.
    for (QByteArray line : manifest.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (inMainClass && line.startsWith(' ')) {
            value += QString::fromUtf8(line.mid(1));
            continue;
        }
        inMainClass = line.startsWith("Main-Class:");
        // 11 is the length of "Main-Class:"; e.g. "Main-Class: net.x.Main" gives "net.x.Main"
        // after trimming.
        if (inMainClass)
            value = QString::fromUtf8(line.mid(11)).trimmed();
    }
    return value.trimmed();
}

// Old Forge (1.12 and before) and every LaunchWrapper core cast the system class loader to
// URLClassLoader, which fails from Java 9 on.
bool isLaunchWrapperCore(const QString& mainClass, const JarFile& jar)
{
    // Matched as exact strings against the Main-Class; the Launch.class test also catches cores
    // that bundle LaunchWrapper behind some other main class.
    static const QStringList wrappers = {
        QStringLiteral("net.minecraftforge.fml.relauncher.ServerLaunchWrapper"),
        QStringLiteral("cpw.mods.fml.relauncher.ServerLaunchWrapper"),
        QStringLiteral("net.minecraft.launchwrapper.Launch"),
    };
    return wrappers.contains(mainClass) ||
           jar.contains(QStringLiteral("net/minecraft/launchwrapper/Launch.class"));
}

} // namespace

CoreJavaNeed readCoreJavaNeed(const QString& jarPath)
{
    CoreJavaNeed need;
    const JarFile jar(jarPath);
    if (!jar.isOpen())
        return need;

    const QString mainClass = mainClassOf(jar.read(QStringLiteral("META-INF/MANIFEST.MF"), ManifestLimit));
    if (!mainClass.isEmpty()) {
        // The class name becomes an entry path, e.g. "a.b.Main" becomes "a/b/Main.class"; the 8
        // bytes are the class-file magic, then the 2-byte minor and 2-byte major version.
        const QByteArray head = jar.read(
            QString(mainClass).replace(QLatin1Char('.'), QLatin1Char('/')) + QStringLiteral(".class"), 8);
        if (head.size() == 8 && head.startsWith("\xca\xfe\xba\xbe")) {
            // Big-endian major version: bytes 0x00 0x3D give 61, so the minimum is 61 - 44 = 17. A
            // version of 44 or less leaves the minimum at 0, meaning unknown.
            const int classVersion = (quint8(head.at(6)) << 8) | quint8(head.at(7));
            if (classVersion > 44)
                need.minimum = classVersion - 44;
        }
    }
    // The game's own record, e.g. {"id": "1.20.4", …, "java_version": 17}: a bundler's small main
    // class runs on an older Java than the game inside it.
    const QJsonObject version =
        QJsonDocument::fromJson(jar.read(QStringLiteral("version.json"), VersionJsonLimit)).object();
    // toInt gives 0 for a missing key, a non-number or a file that does not parse, so the minimum
    // stays. Only a higher value below 100 replaces the class-derived one.
    const int recorded = version.value(QStringLiteral("java_version")).toInt();
    if (recorded > need.minimum && recorded < 100)
        need.minimum = recorded;

    // Runs last, so a LaunchWrapper core is pinned to exactly Java 8 even when an earlier step
    // found a higher minimum.
    if (isLaunchWrapperCore(mainClass, jar)) {
        need.minimum = 8;
        need.maximum = 8;
    }
    return need;
}

QString coreJavaNeedText(const CoreJavaNeed& need)
{
    // Equal bounds are tested first so {8, 8} gives "Java 8" rather than a range; {17, 0} gives
    // the open-ended text, {0, 11} the upper-bound text, and {0, 0} empty.
    if (need.minimum > 0 && need.minimum == need.maximum)
        return QStringLiteral("Java %1").arg(need.minimum);
    if (need.minimum > 0 && need.maximum > 0)
        return QStringLiteral("Java %1 至 %2").arg(need.minimum).arg(need.maximum);
    if (need.minimum > 0)
        return QStringLiteral("Java %1 及以上").arg(need.minimum);
    if (need.maximum > 0)
        return QStringLiteral("Java %1 及以下").arg(need.maximum);
    return {};
}
