/*
 * Tests three things: how a core jar's Java need is read, how Java version strings reduce to a
 * major number, and how installed runtimes are filtered and ordered against a need. writeJar
 * builds real zip archives in a temporary folder from a manifest, an optional class file and an
 * optional version.json. readCoreJavaNeed is then compared with an expected minimum and maximum.
 * In the rows here a 0 maximum comes with a minimum alone, and {0, 0} comes when nothing could be
 * read.
 */
#include "server/CoreJavaNeed.h"
#include "server/JavaDiscovery.h"
#include "server/JavaFit.h"

#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

namespace {

// A jar written with libzip: each entry's name and bytes.
bool writeJar(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    int error = 0;
    // ZIP_TRUNCATE matters because every data row writes the same core.jar path, so entries from
    // an earlier row must not survive into the next one.
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& [name, bytes] : entries) {
        // libzip reads the buffer when the archive is closed; the copy lives until then.
        char* copy = static_cast<char*>(malloc(size_t(bytes.size())));
        memcpy(copy, bytes.constData(), size_t(bytes.size()));
        // The final 1 passes ownership of the malloc'd copy to libzip, which frees it together
        // with the source.
        zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(bytes.size()), 1);
        // ZIP_FL_OVERWRITE replaces an entry of the same name instead of failing.
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE) < 0)
            return false;
    }
    // Entry data is only read and written at close, so a write failure shows up here rather than
    // at zip_file_add.
    return zip_close(archive) == 0;
}

// Builds a 32-byte header: four fixed bytes, two zero bytes, then the class version as two
// big-endian bytes, then 24 zeros. For example, 61 gives 0x00 then 0x3D at offsets 6 and 7.
QByteArray classHeader(int classVersion)
{
    return QByteArray("\xca\xfe\xba\xbe\x00\x00", 6) + char(classVersion >> 8) + char(classVersion & 0xff) +
           QByteArray(24, '\0');
}

QByteArray manifest(const QByteArray& mainClass)
{
    // Lines end in CRLF, and the blank line at the end closes the manifest's main section.
    return "Manifest-Version: 1.0\r\nMain-Class: " + mainClass + "\r\nCreated-By: 17 (Debian)\r\n\r\n";
}

} // namespace

class CoreJavaNeedTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // A classVersion of 0 means no class entry is written, and an empty versionJson means no
    // version.json entry is written.
    void readsTheNeedFromTheJar_data()
    {
        QTest::addColumn<QByteArray>("mainClass");
        QTest::addColumn<int>("classVersion");
        QTest::addColumn<QByteArray>("versionJson");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        // Paper's bundler: a main class for Java 8 that can say what is wrong, the game for 21.
        QTest::newRow("bundler with version.json")
            << QByteArray("io.papermc.paperclip.Main") << 52
            << QByteArray(R"({"id": "1.20.6", "name": "1.20.6", "java_version": 21})") << 21 << 0;
        // With only the class file, the rows expect a minimum of the class version minus 44: 61
        // gives 17, and 55 in the broken-json row gives 11.
        QTest::newRow("main class only")
            << QByteArray("org.bukkit.craftbukkit.Main") << 61 << QByteArray() << 17 << 0;
        // These main classes pin the need to exactly 8..8, even though class version 50 alone
        // would not give 8.
        QTest::newRow("old Forge") << QByteArray("net.minecraftforge.fml.relauncher.ServerLaunchWrapper")
                                   << 50 << QByteArray() << 8 << 8;
        QTest::newRow("LaunchWrapper")
            << QByteArray("net.minecraft.launchwrapper.Launch") << 50 << QByteArray() << 8 << 8;
        // Unparseable json is ignored, and the need falls back to the class version.
        QTest::newRow("broken version.json")
            << QByteArray("a.Main") << 55 << QByteArray("{java_version") << 11 << 0;
        // The manifest names a class that is not in the jar, so nothing is known.
        QTest::newRow("no main class entry") << QByteArray("missing.Main") << 0 << QByteArray() << 0 << 0;
    }
    void readsTheNeedFromTheJar()
    {
        QFETCH(QByteArray, mainClass);
        QFETCH(int, classVersion);
        QFETCH(QByteArray, versionJson);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QList<QPair<QString, QByteArray>> entries = {
            {QStringLiteral("META-INF/MANIFEST.MF"), manifest(mainClass)}};
        if (classVersion > 0)
            entries.append(
                {QString::fromLatin1(mainClass).replace(QLatin1Char('.'), QLatin1Char('/')) + u".class"_qs,
                 classHeader(classVersion)});
        if (!versionJson.isEmpty())
            entries.append({QStringLiteral("version.json"), versionJson});
        const QString jar = m_dir.filePath(QStringLiteral("core.jar"));
        QVERIFY(writeJar(jar, entries));
        // The expected value is wrapped in parentheses so the macro does not split its arguments
        // at the comma inside the braces.
        QCOMPARE(readCoreJavaNeed(jar), (CoreJavaNeed{minimum, maximum}));
    }

    void notAJarIsUnknown()
    {
        const QString path = m_dir.filePath(QStringLiteral("text.jar"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is not a zip archive");
        file.close();
        // A file that is not a zip archive and a path that does not exist both give a need that is
        // not known().
        QVERIFY(!readCoreJavaNeed(path).known());
        QVERIFY(!readCoreJavaNeed(m_dir.filePath(QStringLiteral("missing.jar"))).known());
    }

    void theDemoServerJarIsRead()
    {
        // Built by the project's JDK 17 javac: its main class has a real class version.
        QVERIFY(readCoreJavaNeed(QStringLiteral(VELK_DEMO_SERVER_JAR)).minimum >= 8);
    }

    void majorVersions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("major");
        // A version that starts with "1." gives its second number, so 1.8.0_402 gives 8; other
        // versions give their leading number.
        QTest::newRow("java 8") << "1.8.0_402" << 8;
        QTest::newRow("java 7") << "1.7.0_80" << 7;
        QTest::newRow("java 17") << "17.0.8" << 17;
        QTest::newRow("java 21 bare") << "21" << 21;
        // A "-ea" suffix does not stop the leading number from being read.
        QTest::newRow("early access") << "22-ea" << 22;
        // Empty text and text without leading digits both give 0.
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("garbage") << "openjdk" << 0;
    }
    void majorVersions()
    {
        QFETCH(QString, version);
        QFETCH(int, major);
        QCOMPARE(javaMajorVersion(version), major);
    }

    void bestFitIsTheNewestAcceptedRuntime()
    {
        const JavaRuntime java8{u"/a/java"_qs, u"1.8.0_402"_qs, {}, true};
        const JavaRuntime java17{u"/b/java"_qs, u"17.0.8"_qs, {}, true};
        const JavaRuntime java21x86{u"/c/java"_qs, u"21.0.2"_qs, {}, false};
        const JavaRuntime java21{u"/d/java"_qs, u"21.0.2"_qs, {}, true};
        const JavaRuntime unknown{u"/e/java"_qs, {}, {}, true};
        const QList<JavaRuntime> all{java8, java17, java21x86, java21, unknown};
        // Newest version comes first, and between equal versions the 64-bit one comes first. The
        // runtime with an unknown version is left out even when the need is empty.
        QCOMPARE(fittingRuntimes(all, {17, 0}), (QList<JavaRuntime>{java21, java21x86, java17}));
        // A maximum of 8 drops both 17 and 21.
        QCOMPARE(fittingRuntimes(all, {8, 8}), (QList<JavaRuntime>{java8}));
        QCOMPARE(fittingRuntimes(all, {}), (QList<JavaRuntime>{java21, java21x86, java17, java8}));
        // No listed runtime reaches 25, so the result is empty.
        QVERIFY(fittingRuntimes(all, {25, 0}).isEmpty());
    }
};

// Runs without a GUI, and the .moc include is needed because the Q_OBJECT class is defined in this
// .cpp.
QTEST_GUILESS_MAIN(CoreJavaNeedTest)
#include "CoreJavaNeed_test.moc"
