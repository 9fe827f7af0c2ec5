#include "core/ReplayingJava.h"
#include "gui/DemoRun.h"
#include "gui/LauncherClient.h"
#ifdef Q_OS_WIN
#include "gui/StandInServer.h"
#endif

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

using demorun::freePort;
using demorun::waitForText;
#ifdef Q_OS_WIN
// No Java and no demo server under Windows here: the stand-in's run directory, whose Java path each
// case replaces anyway and whose core is never run.
using standin::prepareRunDirectory;
#else
using demorun::prepareRunDirectory;
#endif

namespace {

// A Java home whose `java` says it is `version` and, when started with a jar, prints `log` and ends
// as the failing server did.
QString standInJava(const QString& home, const QString& version, const QString& log)
{
    writeRaw(home + QStringLiteral("/release"), "JAVA_VERSION=\"" + version.toLatin1() + "\"\n");
#ifdef Q_OS_WIN
    return replayingJava(home + QStringLiteral("/bin/java.exe"),
                         QStringLiteral(VELK_TEST_DATA_DIR "/failures/") + log);
#endif
    const QString program = home + QStringLiteral("/bin/java");
    writeRaw(program,
             QStringLiteral("#!/bin/sh\ncase \"$*\" in *-version*) exit 0;; esac\ncat '%1'\nexit 1\n")
                 .arg(QStringLiteral(VELK_TEST_DATA_DIR "/failures/") + log)
                 .toUtf8());
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    return program;
}

void useJava(const QString& dir, const QString& program)
{
    writeRaw(
        dir + QStringLiteral("/panel/server.ini"),
        codepage::toGbk(QStringLiteral("[服务器数据]\r\nJava路径=%1\r\n核心=demo-server.jar\r\n内存=256\r\n"
                                       "自动保存=3\r\n聊天名称=&f后台\r\n后置参数=\r\n")
                            .arg(program)));
}

// A core whose main class is compiled for Java 17 (class version 61).
void writeJava17Core(const QString& path)
{
    int error = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(archive);
    static const char manifest[] = "Manifest-Version: 1.0\r\nMain-Class: demo.Main\r\n\r\n";
    static const char header[] = "\xca\xfe\xba\xbe\x00\x00\x00\x3d";
    QVERIFY(zip_file_add(archive, "META-INF/MANIFEST.MF",
                         zip_source_buffer(archive, manifest, sizeof(manifest) - 1, 0), 0) >= 0);
    QVERIFY(zip_file_add(archive, "demo/Main.class", zip_source_buffer(archive, header, 8, 0), 0) >= 0);
    QCOMPARE(zip_close(archive), 0);
}

} // namespace

// The real program with a stand-in `java`: a failing server's real log is explained in the console,
// and a Java too old for the core is refused before anything starts.
class FailureAnalysisTest : public QObject {
    Q_OBJECT

private slots:
    void explainsARealLogInTheConsole()
    {
        QTemporaryDir root;
        const QString dir = root.filePath(QStringLiteral("run"));
        prepareRunDirectory(dir, freePort());
        useJava(dir, standInJava(root.filePath(QStringLiteral("jdk")), QStringLiteral("17.0.8"),
                                 QStringLiteral("plugin_dependency_paper.log")));
        LauncherClient launcher;
        QVERIFY2(launcher.start(dir), qPrintable(launcher.lastError()));
        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮3")).line, QStringLiteral("ok"));
        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮16")).line, QStringLiteral("ok"));
        QString last;
        QVERIFY2(
            waitForText(launcher, QStringLiteral("超级编辑框2"),
                        QStringLiteral("错误分析: 插件加载失败：插件 MobFarmManager_2.0.4.2.jar 没有加载"),
                        &last),
            qPrintable(last));
        QVERIFY(last.contains(QStringLiteral("纠正错误: 下载并放入它依赖的插件")));
        QVERIFY(last.contains(QStringLiteral("CMILib")));
    }

    void refusesAJavaTooOldForTheCore()
    {
        QTemporaryDir root;
        const QString dir = root.filePath(QStringLiteral("run"));
        prepareRunDirectory(dir, freePort());
        writeJava17Core(dir + QStringLiteral("/panel/server/demo-server.jar"));
        useJava(dir, standInJava(root.filePath(QStringLiteral("jre8")), QStringLiteral("1.8.0_402"),
                                 QStringLiteral("java_too_old_paper.log")));
#ifdef Q_OS_WIN
        // The machine's own fitting Java, which the Linux machine has: the demo console, a Java 17 to
        // its -version, as java.exe on the PATH the launcher inherits.
        const QString machineBin = root.filePath(QStringLiteral("jdk17/bin"));
        QVERIFY(QDir().mkpath(machineBin));
        QVERIFY(QFile::copy(QStringLiteral(VELK_DEMO_CONSOLE), machineBin + QStringLiteral("/java.exe")));
        const QByteArray savedPath = qgetenv("PATH");
        qputenv("PATH", QDir::toNativeSeparators(machineBin).toLocal8Bit() + ';' + savedPath);
        const auto restorePath = qScopeGuard([&savedPath] { qputenv("PATH", savedPath); });
#endif
        LauncherClient launcher;
        QVERIFY2(launcher.start(dir), qPrintable(launcher.lastError()));
        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮3")).line, QStringLiteral("ok"));
        QCOMPARE(launcher.send(QStringLiteral("click 超级按钮16")).line, QStringLiteral("ok"));
        QString last;
        QVERIFY2(waitForText(
                     launcher, QStringLiteral("超级编辑框2"),
                     QStringLiteral(
                         " Java问题] 当前Java版本为 8，这个核心需要 Java 17 及以上，无法启动；本机的 Java "),
                     &last),
                 qPrintable(last));
        QVERIFY(last.contains(QStringLiteral("] Java版本*1.8.0_402，核心需要*Java 17 及以上\n")));
        QVERIFY(last.contains(QStringLiteral("）适合这个核心，请在开服设置中换用（“自动查找”会选中它）")));
        // Nothing was started: the stand-in's log never shows.
        QVERIFY(!last.contains(QStringLiteral("UnsupportedClassVersionError")));
        QCOMPARE(launcher.value(QStringLiteral("get 标签4")), QStringLiteral("服务器 控制台"));
    }
};

QTEST_GUILESS_MAIN(FailureAnalysisTest)
#include "FailureAnalysis_test.moc"
