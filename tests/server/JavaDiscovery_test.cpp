/*
 * Tests Java discovery against runtime folders built under a temporary folder. makeRuntime creates
 * home/bin/java as one of three kinds, optionally with a release file. JavaSearchPlaces then
 * points the search at a home folder, a PATH-style string, a jvm root and further roots. The rows
 * show the version coming from the release file first and from the program's own output otherwise.
 * They also show the search order of home, PATH, then the jvm root's subfolders, and that each
 * runtime is listed once. isJavaProgramPath is checked on file names alone.
 */
#include "server/JavaDiscovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A fake runtime home under `root`: bin/java is either a copy of a real 64-bit program, a file with
// a 32-bit ELF header, or a shell script that answers -version on stderr like a real java does.
enum class FakeJava { Elf64, Elf32, VersionScript };

// Returns the home folder it created. Any failure to build it aborts the whole test binary with
// qFatal.
QString makeRuntime(const QString& root, const QString& name, FakeJava kind, const QByteArray& release = {})
{
    const QString home = root + QLatin1Char('/') + name;
    if (!QDir().mkpath(home + QStringLiteral("/bin")))
        qFatal("cannot make fake runtime");
    const QString java = home + QStringLiteral("/bin/java");
    if (kind == FakeJava::Elf64) {
        if (!QFile::copy(QStringLiteral("/bin/true"), java))
            qFatal("cannot copy /bin/true");
    } else {
        QFile file(java);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write fake java");
        if (kind == FakeJava::Elf32)
            file.write(QByteArray("\x7f"
                                  "ELF\x01\x01\x01\x00",
                                  8) +
                       QByteArray(56, '\0'));
        else
            file.write("#!/bin/sh\necho 'openjdk version \"11.0.2\" 2019-01-15' >&2\n"
                       "echo 'OpenJDK Runtime Environment (build 11.0.2+9)' >&2\n");
    }
    // Owner read and execute are added on top of the file's current permissions.
    QFile::setPermissions(java, QFile::permissions(java) | QFile::ExeOwner | QFile::ReadOwner);
    // A release file is written only for non-empty text, so an empty data value means no release
    // file exists.
    if (!release.isEmpty()) {
        QFile file(home + QStringLiteral("/release"));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write release file");
        file.write(release);
    }
    return home;
}

// Resolves links and adds a trailing slash, so the result matches binFolder exactly.
QString binOf(const QString& home)
{
    return QFileInfo(home).canonicalFilePath() + QStringLiteral("/bin/");
}

} // namespace

class JavaDiscoveryTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_emptyRoot;

    // Creates the folder and returns its canonical path, so comparisons still hold when the
    // temporary folder sits behind a symbolic link.
    QString root(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(path);
        return QFileInfo(path).canonicalFilePath();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A shared jvm root with no runtimes, for tests that want nothing found there.
        m_emptyRoot = root(QStringLiteral("empty-jvm"));
    }

    void nothingFoundIsAnEmptyX86Record()
    {
        JavaSearchPlaces places;
        places.javaHome = m_dir.filePath(QStringLiteral("no-such-home"));
        // The "::" adds empty PATH entries, which must not be read as the current directory.
        places.path = m_dir.filePath(QStringLiteral("no-such-bin")) + QStringLiteral("::");
        places.jvmRoot = m_emptyRoot;
        const JavaInfo info = discoverJava(places);
        QCOMPARE(info.version, QString());
        QCOMPARE(info.binFolder, QString());
        // With nothing found, version and bin folder stay empty but bitness falls back to "x86".
        QCOMPARE(info.bitness, QStringLiteral("x86"));
    }

    void javaHomeRuntimes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("release");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("bitness");

        QTest::newRow("64-bit with release file")
            << int(FakeJava::Elf64) << QByteArray("IMPLEMENTOR=\"Eclipse\"\nJAVA_VERSION=\"17.0.8\"\n")
            << QStringLiteral("17.0.8") << QStringLiteral("x64");
        // The release file may use CRLF line ends and other keys; only JAVA_VERSION is taken.
        QTest::newRow("32-bit with release file")
            << int(FakeJava::Elf32) << QByteArray("JAVA_VERSION=\"1.8.0_201\"\r\nOS_NAME=\"Linux\"\r\n")
            << QStringLiteral("1.8.0_201") << QStringLiteral("x86");
        QTest::newRow("no release file: asks java -version")
            << int(FakeJava::VersionScript) << QByteArray() << QStringLiteral("11.0.2")
            << QStringLiteral("x86");
        // A release file without JAVA_VERSION is treated like a missing one, and the version comes
        // from -version.
        QTest::newRow("release file without version: asks java -version")
            << int(FakeJava::VersionScript) << QByteArray("OS_NAME=\"Linux\"\n") << QStringLiteral("11.0.2")
            << QStringLiteral("x86");
        // /bin/true prints nothing: the runtime is still found, its version stays unknown.
        QTest::newRow("silent program")
            << int(FakeJava::Elf64) << QByteArray() << QString() << QStringLiteral("x64");
    }

    void javaHomeRuntimes()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, release);
        // Each row gets its own folder named after its data tag, so rows never share a runtime.
        const QString base = root(QStringLiteral("home-") + QString::fromLatin1(QTest::currentDataTag()));
        const QString home = makeRuntime(base, QStringLiteral("jdk"), FakeJava(kind), release);

        JavaSearchPlaces places;
        places.javaHome = home + QLatin1Char('/'); // a trailing slash as users often write it
        places.jvmRoot = m_emptyRoot;
        const JavaInfo info = discoverJava(places);
        QFETCH(QString, version);
        QCOMPARE(info.version, version);
        QCOMPARE(info.binFolder, binOf(home));
        QFETCH(QString, bitness);
        QCOMPARE(info.bitness, bitness);
        // No state between calls: the second call gives the same record, not a longer bin folder.
        QCOMPARE(discoverJava(places), info);
    }

    void searchOrder()
    {
        const QString base = root(QStringLiteral("order"));
        // The home runtime is 64-bit with version 21, and the PATH runtime is 32-bit with version
        // 1.8.0_201, so each result shows which place was used.
        const QString homeJdk =
            makeRuntime(base, QStringLiteral("home-jdk"), FakeJava::Elf64, "JAVA_VERSION=\"21\"\n");
        const QString pathJdk =
            makeRuntime(base, QStringLiteral("path-jdk"), FakeJava::Elf32, "JAVA_VERSION=\"1.8.0_201\"\n");
        const QString jvmRoot = root(QStringLiteral("order/jvm"));
        makeRuntime(jvmRoot, QStringLiteral("b-jdk"), FakeJava::Elf64, "JAVA_VERSION=\"17.0.8\"\n");
        makeRuntime(jvmRoot, QStringLiteral("c-jdk"), FakeJava::Elf64, "JAVA_VERSION=\"25\"\n");
        // This folder sorts first and has a bin folder but no java, so the search must skip it.
        QDir().mkpath(jvmRoot + QStringLiteral("/a-not-a-runtime/bin"));

        // PATH holds a link, like /usr/bin/java -> /etc/alternatives/java -> .../bin/java.
        const QString linkFolder = root(QStringLiteral("order/usr-bin"));
        const QString alternatives = root(QStringLiteral("order/alternatives"));
        QVERIFY(QFile::link(pathJdk + QStringLiteral("/bin/java"), alternatives + QStringLiteral("/java")));
        QVERIFY(QFile::link(alternatives + QStringLiteral("/java"), linkFolder + QStringLiteral("/java")));
        // The first PATH entry does not exist and has to be passed over.
        const QString path = m_dir.filePath(QStringLiteral("nowhere")) + QLatin1Char(':') + linkFolder;

        // The fields are, in order: home, PATH, jvm root and further roots.
        JavaSearchPlaces places{homeJdk, path, jvmRoot, {}};
        // A valid home wins over both PATH and the jvm root.
        QCOMPARE(discoverJava(places).binFolder, binOf(homeJdk));

        places.javaHome = m_dir.filePath(QStringLiteral("stale-java-home"));
        const JavaInfo viaPath = discoverJava(places);
        // A home that does not exist falls through to PATH, where the chain of two links is
        // resolved to the 32-bit runtime's real bin folder.
        QCOMPARE(viaPath.binFolder, binOf(pathJdk));
        QCOMPARE(viaPath.version, QStringLiteral("1.8.0_201"));
        QCOMPARE(viaPath.bitness, QStringLiteral("x86"));

        places.path.clear();
        const JavaInfo viaJvmRoot = discoverJava(places);
        // With PATH empty, the jvm root's subfolders are tried in name order: b-jdk wins over
        // c-jdk even though c-jdk has the newer version 25.
        QCOMPARE(viaJvmRoot.binFolder, jvmRoot + QStringLiteral("/b-jdk/bin/"));
        QCOMPARE(viaJvmRoot.version, QStringLiteral("17.0.8"));
        QCOMPARE(viaJvmRoot.bitness, QStringLiteral("x64"));
    }

    void skipsNonExecutableAndRelativeCandidates()
    {
        const QString base = root(QStringLiteral("skips"));
        const QString plain =
            makeRuntime(base, QStringLiteral("plain"), FakeJava::Elf64, "JAVA_VERSION=\"9\"\n");
        // Removing the execute bit makes this runtime unusable both as home and as a PATH entry.
        QFile::setPermissions(plain + QStringLiteral("/bin/java"), QFile::ReadOwner | QFile::WriteOwner);
        const QString good =
            makeRuntime(base, QStringLiteral("good"), FakeJava::Elf64, "JAVA_VERSION=\"17\"\n");

        // "bin" relative to the current directory must not be searched even though it holds a java.
        const QString oldCurrent = QDir::currentPath();
        QDir::setCurrent(good);
        // The PATH has the unusable runtime's bin folder, a relative "bin" and empty entries. The
        // relative "bin" and the empty entries would reach the good runtime through the current
        // folder.
        JavaSearchPlaces places{plain, plain + QStringLiteral("/bin:bin::"), m_emptyRoot, {}};
        const JavaInfo info = discoverJava(places);
        // The current folder is restored before the comparison, so a failure cannot leave it
        // changed for later tests.
        QDir::setCurrent(oldCurrent);
        QCOMPARE(info, JavaInfo());

        // The same runtime given as an absolute path is found, and its version comes from its
        // release file.
        places.path += QLatin1Char(':') + good + QStringLiteral("/bin");
        QCOMPARE(discoverJava(places).version, QStringLiteral("17"));
    }

    void findsEveryRuntimeOnce()
    {
        const QString jvm = root(QStringLiteral("every/jvm"));
        const QString opt = root(QStringLiteral("every/opt"));
        const QString sdkman = root(QStringLiteral("every/sdkman"));
        const QString debian = makeRuntime(jvm, QStringLiteral("java-17"), FakeJava::Elf64,
                                           "JAVA_VERSION=\"17.0.8\"\nIMPLEMENTOR=\"Debian\"\n");
        const QString legacy =
            makeRuntime(opt, QStringLiteral("jre1.8"), FakeJava::Elf32,
                        "JAVA_VERSION=\"1.8.0_402\"\nIMPLEMENTOR=\"Oracle Corporation\"\n");
        // A runtime without a release file answers -XshowSettings:properties.
        const QString bare = sdkman + QStringLiteral("/21-tem");
        QDir().mkpath(bare + QStringLiteral("/bin"));
        QFile script(bare + QStringLiteral("/bin/java"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(
            "#!/bin/sh\necho 'Property settings:' >&2\necho '    java.vendor = Eclipse Adoptium' >&2\n"
            "echo '    java.version = 21.0.2' >&2\necho '    sun.arch.data.model = 64' >&2\n"
            "echo 'openjdk version \"21.0.2\" 2024-01-16' >&2\n");
        script.close();
        QFile::setPermissions(script.fileName(), QFile::permissions(script.fileName()) | QFile::ExeOwner);
        // SDKMAN's "current" is a link to a runtime already listed.
        QVERIFY(QFile::link(bare, sdkman + QStringLiteral("/current")));

        // java-17 is reached both through PATH and through the jvm root, and the current link
        // reaches 21-tem a second time through the extra roots.
        JavaSearchPlaces places{QString(), debian + QStringLiteral("/bin"), jvm, {opt, sdkman}};
        const QList<JavaRuntime> runtimes = discoverJavaRuntimes(places);
        // Three, not five: the duplicate PATH entry and the current link collapse onto runtimes
        // already listed.
        QCOMPARE(runtimes.size(), 3);
        // The order follows the search order: the jvm root first, then the extra roots as given.
        QCOMPARE(runtimes.at(0).version, QStringLiteral("17.0.8"));
        // The vendor comes from IMPLEMENTOR here, and from the java.vendor line for the script
        // runtime.
        QCOMPARE(runtimes.at(0).vendor, QStringLiteral("Debian"));
        QVERIFY(runtimes.at(0).is64Bit);
        QCOMPARE(runtimes.at(1).program, legacy + QStringLiteral("/bin/java"));
        // major() reduces 1.8.0_402 to 8.
        QCOMPARE(runtimes.at(1).major(), 8);
        QVERIFY(!runtimes.at(1).is64Bit);
        QCOMPARE(runtimes.at(2).program, bare + QStringLiteral("/bin/java"));
        QCOMPARE(runtimes.at(2).version, QStringLiteral("21.0.2"));
        QCOMPARE(runtimes.at(2).vendor, QStringLiteral("Eclipse Adoptium"));
        QVERIFY(runtimes.at(2).is64Bit);
    }

    void javaProgramPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        // None of these paths exist on the test machine, so only the file name is judged, and both
        // slash styles count as separators.
        QTest::newRow("linux java") << QStringLiteral("/usr/lib/jvm/java-17-openjdk-amd64/bin/java") << true;
        QTest::newRow("bare java") << QStringLiteral("java") << true;
        QTest::newRow("windows java.exe") << QStringLiteral("C:\\jre\\bin\\java.exe") << true;
        // The name must be exactly "java" or "java.exe" with this casing. A trailing slash or an
        // empty path is rejected.
        QTest::newRow("javaw.exe is not java.exe") << QStringLiteral("C:\\jre\\bin\\javaw.exe") << false;
        QTest::newRow("capital Java.exe") << QStringLiteral("/home/me/Desktop/Java.exe") << false;
        QTest::newRow("capital Java") << QStringLiteral("/opt/jdk/bin/Java") << false;
        QTest::newRow("javac") << QStringLiteral("/opt/jdk/bin/javac") << false;
        QTest::newRow("folder named java") << QStringLiteral("/opt/java/") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void javaProgramPaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        QCOMPARE(isJavaProgramPath(path), accepted);
    }
};

// Runs without a GUI, and the .moc include is needed because the Q_OBJECT class is defined in this
// .cpp.
QTEST_GUILESS_MAIN(JavaDiscoveryTest)
#include "JavaDiscovery_test.moc"
