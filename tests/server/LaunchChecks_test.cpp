/*
 * Tests planLaunch, which turns LaunchInputs into a LaunchPlan with an outcome, the console
 * messages to show and, when ready, the program, arguments and working folder. Each message made
 * by launcherMessage takes three ConsoleLines, so counts and offsets here move in steps of 3. The
 * rows show the checks running in the order port, Java path, memory, core, then autosave, with the
 * first failure ending the plan. initTestCase builds a run folder holding a Java file and several
 * core files, some named or placed to be refused. The file also tests leadingNumber, randomPort
 * and writing the eula file.
 */
#include "platform/CodePage.h"
#include "platform/RunDirectory.h"
#include "server/JavaFit.h"
#include "server/LaunchChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A fixed time keeps the timestamps inside the expected messages equal to those in the plan.
const QTime Now(9, 5, 7);

ConsoleLines report(const QString& message)
{
    // A message in the launcher colour under the panel tag, as every progress report in a plan is
    // written.
    return launcherMessage(QStringLiteral(" 管理系统"), consolecolor::Launcher, message, Now);
}

ConsoleLines problem(const QString& tag, const QString& message)
{
    return launcherMessage(tag, consolecolor::Problem, message, Now);
}

// Parent folders are created first, and a short or failed write aborts the run.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture");
}

} // namespace

class LaunchChecksTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_runDir;
    QString m_java;
    QString m_server;

    // Settings that pass every check: a real Java file, a core present in panel/server.
    LaunchInputs goodInputs() const
    {
        LaunchInputs in;
        in.javaPath = m_java;
        in.memory = QStringLiteral("1024");
        in.core = QStringLiteral("paper.jar");
        in.autosave = QStringLiteral("3");
        in.serverPortText = QStringLiteral("25565");
        in.java.bitness = QStringLiteral("x64");
        in.java.binFolder = QFileInfo(m_java).absolutePath() + QLatin1Char('/');
        in.runDirectory = m_runDir.path();
        return in;
    }

    // The lines every plan that gets past the Java check starts with.
    ConsoleLines leadingLines(const LaunchInputs& in) const
    {
        // Two messages, so six lines: the opening notice and the port line.
        return report(QStringLiteral("请稍等开服器需要检测一些设置")) +
               report(QStringLiteral("服务器监听端口*") + in.serverPortText);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_runDir.isValid());
        // The override makes panel/server resolve inside the temporary folder, which the not-found
        // message includes.
        rundir::setOverride(m_runDir.path());
        m_server = m_runDir.filePath(QStringLiteral("panel/server"));
        m_java = m_runDir.filePath(QStringLiteral("jdk/bin/java"));
        writeFile(m_java, "#!/bin/sh\n");
        writeFile(m_server + QStringLiteral("/paper.jar"), "core");
        // The upper-case extension, the .bak suffix, a folder ending in .jar and a jar outside
        // panel/server are all present so that their refusal cannot come from a missing file.
        writeFile(m_server + QStringLiteral("/server.JAR"), "core");
        writeFile(m_server + QStringLiteral("/server.jar.bak"), "core");
        writeFile(m_runDir.filePath(QStringLiteral("outside.jar")), "not a core of this server");
        QDir().mkpath(m_server + QStringLiteral("/folder.jar"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("bitness");
        QTest::addColumn<int>("reportsBefore"); // report lines after the two leading ones
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("message");

        const QString java = QStringLiteral(" Java问题");
        const QString memory = QStringLiteral(" 内存问题");
        const QString core = QStringLiteral(" 核心问题");
        const QString tooLarge = QStringLiteral("Java 32位所以你的开服内存不能大于1024，请重新设置");
        const QString chooseCore = QStringLiteral("请选择开服核心");
        const QString notInServer = QStringLiteral("在") + m_runDir.path() +
                                    QStringLiteral("/panel/server/ 文件夹中没有找到开服器核心（%1）");

        QTest::newRow("empty Java") << u"javaPath"_s << QString() << u"x64"_s << 0 << java
                                    << QStringLiteral("请填写Java路径");
        QTest::newRow("folder as Java")
            << u"javaPath"_s << m_runDir.filePath(QStringLiteral("jdk/bin")) << u"x64"_s << 0 << java
            << QStringLiteral("这个Java路径没有找到java.exe");
        QTest::newRow("missing Java")
            << u"javaPath"_s << m_runDir.filePath(QStringLiteral("jdk/bin/javaw")) << u"x64"_s << 0 << java
            << QStringLiteral("这个Java路径没有找到java.exe");
        QTest::newRow("empty memory")
            << u"memory"_s << QString() << u"x64"_s << 2 << memory << QStringLiteral("请填写分配内存");
        QTest::newRow("x86 memory 1025") << u"memory"_s << u"1025"_s << u"x86"_s << 2 << memory << tooLarge;
        QTest::newRow("x86 memory 2048M") << u"memory"_s << u"2048M"_s << u"x86"_s << 2 << memory << tooLarge;
        // The number saturates at the qint64 maximum instead of wrapping, so it still exceeds 1024
        // and is refused.
        QTest::newRow("x86 memory beyond 64 bits")
            << u"memory"_s << u"99999999999999999999999"_s << u"x86"_s << 2 << memory << tooLarge;
        QTest::newRow("empty core") << u"core"_s << QString() << u"x64"_s << 3 << core << chooseCore;
        // These files exist, yet they get the same message as an empty choice: the name must end
        // in lower-case ".jar" before existence is checked.
        QTest::newRow("core server.JAR")
            << u"core"_s << u"server.JAR"_s << u"x64"_s << 3 << core << chooseCore;
        QTest::newRow("core server.jar.bak")
            << u"core"_s << u"server.jar.bak"_s << u"x64"_s << 3 << core << chooseCore;
        QTest::newRow("missing core")
            << u"core"_s << u"spigot.jar"_s << u"x64"_s << 3 << core << notInServer.arg(u"spigot.jar"_s);
        QTest::newRow("folder as core")
            << u"core"_s << u"folder.jar"_s << u"x64"_s << 3 << core << notInServer.arg(u"folder.jar"_s);
        // A path that leaves panel/server, whether relative or absolute, is refused even though
        // the file exists.
        QTest::newRow("core outside the server folder")
            << u"core"_s << u"../../outside.jar"_s << u"x64"_s << 3 << core
            << notInServer.arg(u"../../outside.jar"_s);
        QTest::newRow("absolute core path")
            << u"core"_s << m_runDir.filePath(QStringLiteral("outside.jar")) << u"x64"_s << 3 << core
            << notInServer.arg(m_runDir.filePath(QStringLiteral("outside.jar")));
        QTest::newRow("empty autosave")
            << u"autosave"_s << QString() << u"x64"_s << 4 << QStringLiteral(" 设置问题")
            << QStringLiteral("请设置自动保存时间");
    }

    void refusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, reportsBefore);
        LaunchInputs in = goodInputs();
        QFETCH(QString, bitness);
        in.java.bitness = bitness;
        if (field == QStringLiteral("javaPath"))
            in.javaPath = value;
        else if (field == QStringLiteral("memory"))
            in.memory = value;
        else if (field == QStringLiteral("core"))
            in.core = value;
        else
            in.autosave = value;

        const LaunchPlan plan = planLaunch(in, Now);
        QCOMPARE(plan.outcome, LaunchPlan::Refused);
        // Leading messages, the reports passed, then the refusal. A core refusal, for example,
        // gives 3 × (2 + 3 + 1) = 18 lines.
        QCOMPARE(plan.lines.size(), 3 * (2 + reportsBefore + 1));
        QCOMPARE(plan.lines.mid(0, 6), leadingLines(in));
        QFETCH(QString, tag);
        QFETCH(QString, message);
        // The plan always ends with the problem message, and nothing after it is prepared.
        QCOMPARE(plan.lines.mid(plan.lines.size() - 3), problem(tag, message));
        QVERIFY(plan.program.isEmpty());
        QVERIFY(plan.arguments.isEmpty());
        QVERIFY(plan.portQuestionText.isEmpty());
    }

    void readyPlan_data()
    {
        QTest::addColumn<QString>("bitness");
        QTest::addColumn<QString>("memory");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QStringList>("extraArguments");
        QTest::addColumn<QString>("extraLine");

        QTest::newRow("no extra arguments")
            << u"x64"_s << u"4096"_s << QString() << QStringList() << QStringLiteral("无参数");
        QTest::newRow("x86 at 1024 with UTF-8")
            << u"x86"_s << u"1024"_s << u"-Dfile.encoding=UTF-8"_s << QStringList{u"-Dfile.encoding=UTF-8"_s}
            << u"-Dfile.encoding=UTF-8"_s;
        // Only emptiness and the 32-bit limit are checked: "2G" is 2 and reaches java as -Xmx2GM.
        QTest::newRow("x86 memory 2G")
            << u"x86"_s << u"2G"_s << QString() << QStringList() << QStringLiteral("无参数");
        QTest::newRow("several extra arguments")
            << u"x64"_s << u"2048"_s << u"-XX:+UseG1GC  -Dname=\"a b\"\t-Dx=1"_s
            << QStringList{u"-XX:+UseG1GC"_s, u"-Dname=a b"_s, u"-Dx=1"_s}
            << u"-XX:+UseG1GC  -Dname=\"a b\"\t-Dx=1"_s;
    }

    void readyPlan()
    {
        QFETCH(QString, memory);
        QFETCH(QString, extra);
        LaunchInputs in = goodInputs();
        QFETCH(QString, bitness);
        in.java.bitness = bitness;
        in.memory = memory;
        in.extraArgs = extra;

        const LaunchPlan plan = planLaunch(in, Now);
        QCOMPARE(plan.outcome, LaunchPlan::Ready);
        QFETCH(QString, extraLine);
        // The version line reads unknown twice because goodInputs sets neither a runtime nor a
        // core need.
        const ConsoleLines expected =
            leadingLines(in) +
            report(QStringLiteral("本地Java（") + in.java.bitness + QStringLiteral("）路径*") + m_java) +
            report(QStringLiteral("Java版本*未知，核心需要*未知")) +
            report(QStringLiteral("服务器分配内存*") + memory + QStringLiteral("MB")) +
            report(QStringLiteral("启动服务器核心*paper.jar")) + report(QStringLiteral("自动保存*3分钟")) +
            report(QStringLiteral("自定义后置开服参数*") + extraLine) +
            report(QStringLiteral("Console-lang（语言：未选择，版本：未知）作者：未选择")) +
            report(QStringLiteral("检测完毕..准备开始启动服务器"));
        QCOMPARE(plan.lines, expected);

        QFETCH(QStringList, extraArguments);
        const QString corePath = m_server + QStringLiteral("/paper.jar");
        QCOMPARE(plan.program, m_java);
        // The order is -Xmx, -Xms, the extra arguments, then -jar with the core's full path inside
        // panel/server.
        const QStringList arguments = QStringList{u"-Xmx"_s + memory + u"M"_s, u"-Xms"_s + memory + u"M"_s} +
                                      extraArguments + QStringList{u"-jar"_s, corePath};
        QCOMPARE(plan.arguments, arguments);
        QCOMPARE(plan.workingDirectory, m_server);
        if (extra.isEmpty())
            QCOMPARE(commandLineText(plan), u"\""_s + m_java + u"\"-Xmx"_s + memory + u"M -Xms"_s + memory +
                                                u"M -jar "_s + corePath);
    }

    void commandLineShowsExtraArgumentsBetweenHeapAndJar()
    {
        LaunchInputs in = goodInputs();
        in.extraArgs = QStringLiteral("-Dfile.encoding=UTF-8");
        QCOMPARE(commandLineText(planLaunch(in, Now)),
                 u"\""_s + m_java + u"\"-Xmx1024M -Xms1024M -Dfile.encoding=UTF-8 -jar "_s + m_server +
                     u"/paper.jar"_s);
    }

    void chosenLanguageLine()
    {
        LaunchInputs in = goodInputs();
        in.languageChosen = true;
        in.languageName = QStringLiteral("简体中文");
        in.languageVersion = QStringLiteral("1.12");
        in.languageAuthor = QStringLiteral("Velk");
        const LaunchPlan plan = planLaunch(in, Now);
        // The language message is second to last, just before the closing "ready" message, so it
        // spans the entries from size − 6 to size − 4.
        QCOMPARE(plan.lines.mid(plan.lines.size() - 6, 3),
                 report(QStringLiteral("Console-lang（语言：简体中文，版本：1.12）作者：Velk")));
    }

    void javaFit_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("withFittingRuntime");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("line"); // the line after the version line; empty: none
        // The expected messages name this program; the 11.0.22 runtime installed in every row
        // never fits a minimum of 17.
        const QString fitting = u"/usr/lib/jvm/temurin-21/bin/java"_s;
        const int ready = LaunchPlan::Ready;
        const int refused = LaunchPlan::Refused;
        QTest::newRow("fits") << u"21.0.2"_s << 17 << 0 << false << ready << QString();
        // 1.8.0_402 reduces to 8, which is below 17, so the launch is refused. The message points
        // to the installed 21.0.2 runtime.
        QTest::newRow("too old, fitting one installed")
            << u"1.8.0_402"_s << 17 << 0 << true << refused
            << u"当前Java版本为 8，这个核心需要 Java 17 及以上，无法启动；本机的 Java 21.0.2（"_s + fitting +
                   u"）适合这个核心，请在开服设置中换用（“自动查找”会选中它）"_s;
        QTest::newRow("too old, none installed")
            << u"11.0.22"_s << 17 << 0 << false << refused
            << u"当前Java版本为 11，这个核心需要 Java 17 及以上，无法启动；本机没有找到适合的Java，请安装 Java 17 及以上 后在开服设置中选用"_s;
        // A maximum of 8 with a current version of 21 only warns: the plan stays Ready.
        QTest::newRow("old Forge under Java 21 warns")
            << u"21.0.2"_s << 8 << 8 << false << ready
            << u"这个核心只能在 Java 8 上运行，当前为 Java 21，启动很可能失败；本机没有找到适合的Java，请安装 Java 8 后在开服设置中选用"_s;
        // When the runtime's version is unknown, the launch goes ahead with a warning.
        QTest::newRow("runtime unknown warns")
            << QString() << 17 << 0 << false << ready
            << u"无法确定这个Java的版本，不能确认它适合这个核心（需要 Java 17 及以上），将继续启动"_s;
        // A need of {0, 0} adds no message after the version line.
        QTest::newRow("core unknown") << u"17.0.8"_s << 0 << 0 << false << ready << QString();
    }
    void javaFit()
    {
        QFETCH(QString, version);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(bool, withFittingRuntime);
        QFETCH(int, outcome);
        QFETCH(QString, line);
        LaunchInputs in = goodInputs();
        // The fields are program, version, vendor and 64-bit flag, matching the installed entries
        // below.
        in.runtime = {m_java, version, QString(), true};
        in.coreNeed = {minimum, maximum};
        in.installed = {{u"/opt/jdk-11/bin/java"_s, u"11.0.22"_s, QString(), true}};
        if (withFittingRuntime)
            in.installed.append(
                {u"/usr/lib/jvm/temurin-21/bin/java"_s, u"21.0.2"_s, u"Eclipse Adoptium"_s, true});

        const LaunchPlan plan = planLaunch(in, Now);
        QCOMPARE(int(plan.outcome), outcome);
        const QString need = coreJavaNeedText(in.coreNeed);
        const ConsoleLines versionLine = report(u"Java版本*"_s + (version.isEmpty() ? u"未知"_s : version) +
                                                u"，核心需要*"_s + (need.isEmpty() ? u"未知"_s : need));
        // Two leading messages and the Java path message take entries 0 to 8, so the version
        // message is entries 9 to 11.
        QCOMPARE(plan.lines.mid(9, 3), versionLine);
        if (line.isEmpty())
            QCOMPARE(plan.lines.at(14).text, u"] 服务器分配内存*1024MB\r\n"_s);
        else if (outcome == LaunchPlan::Refused)
            QCOMPARE(plan.lines.mid(12), problem(QStringLiteral(" Java问题"), line));
        else
            QCOMPARE(plan.lines.mid(12, 3),
                     launcherMessage(u" Java提示"_s, consolecolor::Warning, line, Now));
    }

    void portTakenStopsBeforeEveryOtherCheck()
    {
        LaunchInputs in = goodInputs();
        // A non-zero port owner ends the plan right after the opening notice. Even the port line
        // and the Java check are skipped.
        in.portOwner = 4321;
        in.javaPath.clear(); // would be refused, but the port comes first
        const LaunchPlan plan = planLaunch(in, Now);
        QCOMPARE(plan.outcome, LaunchPlan::PortTaken);
        QCOMPARE(plan.lines,
                 report(QStringLiteral("请稍等开服器需要检测一些设置")) +
                     problem(QStringLiteral(" 端口问题"),
                             QStringLiteral("端口已被其它程序占用，请将占用进程关闭或者更换服务器端口")));
        // The question names the owning process id so the user can choose between ending it and
        // picking a random port.
        QCOMPARE(plan.portQuestionText,
                 u"结束进程ID：4321，需要点击下方 [确定] \r\n随机更换服务器端口，需要点击下方 [取消]"_s);
        QVERIFY(plan.program.isEmpty());
    }

    void leadingNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number");
        // Reads an optional leading blank and sign, then digits up to the first non-digit. Text
        // with no digits gives 0, and overflow gives the qint64 maximum.
        QTest::newRow("plain") << u"1024"_s << qint64(1024);
        QTest::newRow("unit") << u"2G"_s << qint64(2);
        QTest::newRow("leading blank") << u" 1025"_s << qint64(1025);
        QTest::newRow("not a number") << u"abc"_s << qint64(0);
        QTest::newRow("negative") << u"-5"_s << qint64(-5);
        QTest::newRow("too long") << u"123456789012345678901234"_s << std::numeric_limits<qint64>::max();
    }

    void leadingNumbers()
    {
        QFETCH(QString, text);
        QFETCH(qint64, number);
        QCOMPARE(leadingNumber(text), number);
    }

    void randomPortsStayInTheirRanges()
    {
        const QString highest = QStringLiteral("65535");
        QList<QSet<QChar>> seen(5);
        // Each digit is bounded by the same position of "65535", and the first digit by 1 at the
        // low end. For example, position 3 allows only 0 to 3.
        for (int i = 0; i < 3000; ++i) {
            const QString port = randomPort();
            QCOMPARE(port.size(), 5);
            for (int d = 0; d < 5; ++d) {
                QVERIFY2(port.at(d) >= (d == 0 ? QLatin1Char('1') : QLatin1Char('0')) &&
                             port.at(d) <= highest.at(d),
                         qPrintable(port));
                seen[d].insert(port.at(d));
            }
            QVERIFY(port.toInt() >= 10000 && port.toInt() <= 65535);
        }
        // Every allowed digit turns up: the upper ends of the ranges are reachable.
        const QList<int> counts{6, 6, 6, 4, 6};
        for (int d = 0; d < 5; ++d)
            QCOMPARE(seen[d].size(), counts[d]);
    }

    void eulaFile()
    {
        const QString path = m_server + QStringLiteral("/eula.txt");
        QCOMPARE(eulaPath(), path);
        // Trailing filler is placed after the old setting to show that writeEula replaces the
        // whole file rather than editing it.
        writeFile(path, "eula=false\r\n" + QByteArray(200, '#'));
        QVERIFY(writeEula());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A GBK-encoded label, the agreement address, CRLF, then "eula=true" with no final line
        // break.
        QCOMPARE(bytes, codepage::toGbk(QStringLiteral("协议地址: ")) +
                            QByteArray("https://account.mojang.com/documents/minecraft_eula\r\neula=true"));
        QCOMPARE(bytes, eulaBytes());
    }

    void eulaFolderIsMadeWhenMissing()
    {
        QTemporaryDir other;
        rundir::setOverride(other.path());
        // The override is restored before verifying, so a failure cannot leave the run folder
        // pointing at a folder about to be deleted.
        const bool written = writeEula();
        rundir::setOverride(m_runDir.path());
        QVERIFY(written);
        QVERIFY(QFileInfo(other.filePath(QStringLiteral("panel/server/eula.txt"))).isFile());
    }
};

// Runs without a GUI, and the .moc include is needed because the Q_OBJECT class is defined in this
// .cpp.
QTEST_GUILESS_MAIN(LaunchChecksTest)
#include "LaunchChecks_test.moc"
