/*
 * Checks the launch settings in a fixed order (port, Java path, Java fit, memory, core, autosave)
 * and builds a LaunchPlan: each step passed adds a launcher line, and the first failure ends the
 * plan as Refused or PortTaken with a problem line. Only a plan that passes every step gets a
 * program, arguments and working directory. PlanBuilder appends timestamped lines to the plan it
 * refers to, so the plan must outlive it. The helpers after planLaunch build the displayed command
 * line, a random port and eula.txt.
 */
#include "server/LaunchChecks.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/RunDirectory.h"
#include "server/JavaFit.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <limits>

namespace {

const QString LauncherTag = QStringLiteral(" 管理系统");

// Keeps a reference to the plan, so refuse can set the outcome and hand back that same plan for
// planLaunch to return at once.
class PlanBuilder {
public:
    PlanBuilder(LaunchPlan& plan, const QTime& now) : m_plan(plan), m_now(now) {}

    void report(const QString& message) { append(LauncherTag, consolecolor::Launcher, message); }

    // Ends the plan with a refusal in the problem colour.
    LaunchPlan& refuse(const QString& tag, const QString& message)
    {
        append(tag, consolecolor::Problem, message);
        m_plan.outcome = LaunchPlan::Refused;
        return m_plan;
    }

    void append(const QString& tag, quint32 rgb, const QString& message)
    {
        m_plan.lines += launcherMessage(tag, rgb, message, m_now);
    }

private:
    LaunchPlan& m_plan;
    QTime m_now;
};

// A core name must lead to a file inside the server folder: "../../x.jar" would start whatever lies
// elsewhere on the disk.
bool staysInside(const QString& folder, const QString& name)
{
    const QString base = QDir::cleanPath(folder);
    const QString full = QDir::cleanPath(base + QLatin1Char('/') + name);
    // Adding '/' to the base stops "server2/x.jar" from passing as inside "server"; "." or ".."
    // cleans to the base or above and fails; a name starting with '/' is refused even though it
    // would land inside.
    return !name.startsWith(QLatin1Char('/')) && full.startsWith(base + QLatin1Char('/'));
}

// The line after the Java line: the runtime's version against the core's need. Refuses a runtime
// that is certainly too old (the server would only die with UnsupportedClassVersionError) and
// names one on the machine that fits; warns when the fit is doubtful and goes on.
bool checkJavaFit(PlanBuilder& out, const LaunchInputs& in, const QString& javaTag)
{
    const int major = in.runtime.major();
    const QString needText = coreJavaNeedText(in.coreNeed);
    out.report(QStringLiteral("Java版本*") +
               (in.runtime.version.isEmpty() ? QStringLiteral("未知") : in.runtime.version) +
               QStringLiteral("，核心需要*") + (needText.isEmpty() ? QStringLiteral("未知") : needText));

    // The proposal names the first fitting runtime, which fittingRuntimes has put newest and
    // 64-bit first.
    const QList<JavaRuntime> fitting = fittingRuntimes(in.installed, in.coreNeed);
    const QString proposal =
        fitting.isEmpty()
            ? QStringLiteral("本机没有找到适合的Java，请安装 %1 后在开服设置中选用").arg(needText)
            : QStringLiteral("本机的 Java %1（%2）适合这个核心，请在开服设置中换用（“自动查找”会选中它）")
                  .arg(fitting.first().version, fitting.first().program);
    const QString warningTag = QStringLiteral(" Java提示");
    // Only TooOld stops the launch; TooNew warns, and Unknown warns only when the runtime's
    // version is unknown but the need is known.
    switch (judgeJavaFit(major, in.coreNeed)) {
    case JavaFitVerdict::TooOld:
        out.refuse(javaTag,
                   QStringLiteral("当前Java版本为 %1，这个核心需要 %2，无法启动；").arg(major).arg(needText) +
                       proposal);
        return false;
    case JavaFitVerdict::TooNew:
        out.append(warningTag, consolecolor::Warning,
                   QStringLiteral("这个核心只能在 %1 上运行，当前为 Java %2，启动很可能失败；")
                           .arg(needText)
                           .arg(major) +
                       proposal);
        return true;
    case JavaFitVerdict::Unknown:
        if (major <= 0 && in.coreNeed.known())
            out.append(warningTag, consolecolor::Warning,
                       QStringLiteral("无法确定这个Java的版本，不能确认它适合这个核心（需要 %1），将继续启动")
                           .arg(needText));
        return true;
    case JavaFitVerdict::Fits:
        return true;
    }
    return true;
}

} // namespace

QString coreJarPath(const QString& runDirectory, const QString& core)
{
    // Empty for an empty name, a name leading out of panel/server, or no such file; e.g.
    // "paper.jar" gives <runDirectory>/panel/server/paper.jar.
    const QString serverFolder = runDirectory + QStringLiteral("/panel/server");
    if (core.isEmpty() || !staysInside(serverFolder, core))
        return {};
    const QString path = serverFolder + QLatin1Char('/') + core;
    return QFileInfo(path).isFile() ? path : QString();
}

// Reads optional blanks, one sign and digits up to the first other character: " 2048MB" gives
// 2048, "-5" gives -5, "abc" gives 0. Long digit runs saturate at the qint64 maximum rather than
// overflow.
qint64 leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    constexpr qint64 Limit = std::numeric_limits<qint64>::max() / 10 - 9;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value > Limit ? std::numeric_limits<qint64>::max() : value * 10 + (c.unicode() - '0');
    }
    return negative ? -value : value;
}

LaunchPlan planLaunch(const LaunchInputs& in, const QTime& now)
{
    LaunchPlan plan;
    PlanBuilder out(plan, now);

    out.report(QStringLiteral("请稍等开服器需要检测一些设置"));

    // A port held by another process ends the plan before any other check, with PortTaken and a
    // question text offering to end that process or pick a random port.
    if (in.portOwner != 0) {
        out.append(QStringLiteral(" 端口问题"), consolecolor::Problem,
                   QStringLiteral("端口已被其它程序占用，请将占用进程关闭或者更换服务器端口"));
        plan.outcome = LaunchPlan::PortTaken;
        plan.portQuestionText =
            QStringLiteral("结束进程ID：") + QString::number(in.portOwner) +
            QStringLiteral("，需要点击下方 [确定] \r\n随机更换服务器端口，需要点击下方 [取消]");
        return plan;
    }
    out.report(QStringLiteral("服务器监听端口*") + in.serverPortText);

    const QString javaTag = QStringLiteral(" Java问题");
    // The path checked and later started is in.javaPath; in.java only supplies the bitness shown.
    if (in.javaPath.isEmpty())
        return out.refuse(javaTag, QStringLiteral("请填写Java路径"));
    if (!QFileInfo(in.javaPath).isFile())
        return out.refuse(javaTag, QStringLiteral("这个Java路径没有找到java.exe"));
    out.report(QStringLiteral("本地Java（") + in.java.bitness + QStringLiteral("）路径*") + in.javaPath);
    if (!checkJavaFit(out, in, javaTag))
        return plan;

    const QString memoryTag = QStringLiteral(" 内存问题");
    if (in.memory.isEmpty())
        return out.refuse(memoryTag, QStringLiteral("请填写分配内存"));
    // Judged by the leading number of the text: with x86, "2048" or "1500m" refuses and "1024"
    // passes.
    if (in.java.bitness == QStringLiteral("x86") && leadingNumber(in.memory) > 1024)
        return out.refuse(memoryTag, QStringLiteral("Java 32位所以你的开服内存不能大于1024，请重新设置"));
    out.report(QStringLiteral("服务器分配内存*") + in.memory + QStringLiteral("MB"));

    const QString coreTag = QStringLiteral(" 核心问题");
    const QString serverFolder = in.runDirectory + QStringLiteral("/panel/server");
    // Only the suffix "jar" is tested, case-sensitively, so "server.JAR" is refused here.
    if (in.core.isEmpty() || !in.core.endsWith(QStringLiteral("jar")))
        return out.refuse(coreTag, QStringLiteral("请选择开服核心"));
    const QString corePath = serverFolder + QLatin1Char('/') + in.core;
    // Same containment and file test as coreJarPath, on the same path.
    if (!staysInside(serverFolder, in.core) || !QFileInfo(corePath).isFile())
        return out.refuse(coreTag, QStringLiteral("在") + serverFolder +
                                       QStringLiteral("/ 文件夹中没有找到开服器核心（") + in.core +
                                       QStringLiteral("）"));
    out.report(QStringLiteral("启动服务器核心*") + in.core);

    if (in.autosave.isEmpty())
        return out.refuse(QStringLiteral(" 设置问题"), QStringLiteral("请设置自动保存时间"));
    out.report(QStringLiteral("自动保存*") + in.autosave + QStringLiteral("分钟"));

    out.report(QStringLiteral("自定义后置开服参数*") +
               (in.extraArgs.isEmpty() ? QStringLiteral("无参数") : in.extraArgs));
    if (in.languageChosen)
        out.report(QStringLiteral("Console-lang（语言：") + in.languageName + QStringLiteral("，版本：") +
                   in.languageVersion + QStringLiteral("）作者：") + in.languageAuthor);
    else
        out.report(QStringLiteral("Console-lang（语言：未选择，版本：未知）作者：未选择"));

    // The file that passed the check is the one started: a bare "java" must not turn into a PATH
    // search when the process is spawned.
    plan.program = QFileInfo(in.javaPath).absoluteFilePath();
    // Both heap options take the memory text as typed plus M, e.g. "2048" gives -Xmx2048M
    // -Xms2048M; custom arguments come next so they reach the JVM before -jar.
    plan.arguments = {QStringLiteral("-Xmx") + in.memory + QLatin1Char('M'),
                      QStringLiteral("-Xms") + in.memory + QLatin1Char('M')};
    // Split as the Java launcher splits a Windows command line: at blanks, with double quotes
    // keeping "-Dname=a b" whole.
    plan.arguments += QProcess::splitCommand(in.extraArgs);
    plan.arguments += {QStringLiteral("-jar"), corePath};
    plan.workingDirectory = serverFolder;
    plan.outcome = LaunchPlan::Ready;
    out.report(QStringLiteral("检测完毕..准备开始启动服务器"));
    return plan;
}

QString commandLineText(const LaunchPlan& plan)
{
    // Display text only: the program is always quoted, and an argument only when it holds a blank
    // or tab, e.g. -Dname=a b becomes "-Dname=a b".
    QString text = QLatin1Char('"') + plan.program + QLatin1Char('"');
    for (qsizetype i = 0; i < plan.arguments.size(); ++i) {
        QString argument = plan.arguments.at(i);
        if (argument.contains(QLatin1Char(' ')) || argument.contains(QLatin1Char('\t')))
            argument = QLatin1Char('"') + argument + QLatin1Char('"');
        if (i > 0)
            text += QLatin1Char(' ');
        text += argument;
    }
    return text;
}

// Each digit has its own range, the first 1..6 and then 0..5, 0..5, 0..3, 0..5, so results run
// from 10000 to 65535.
QString randomPort()
{
    QRandomGenerator* random = QRandomGenerator::global();
    // Each digit has its own range so that the port never passes 65535.
    const int highest[] = {6, 5, 5, 3, 5};
    QString port;
    for (int i = 0; i < 5; ++i) {
        const int lowest = i == 0 ? 1 : 0;
        port += QString::number(random->bounded(lowest, highest[i] + 1));
    }
    return port;
}

QString eulaPath()
{
    return rundir::join(QStringLiteral("panel/server/eula.txt"));
}

QByteArray eulaBytes()
{
    // Encoded as GBK; the final line is the eula=true setting.
    return codepage::toGbk(
        QStringLiteral("协议地址: https://account.mojang.com/documents/minecraft_eula\r\neula=true"));
}

bool writeEula()
{
    const QString path = eulaPath();
    // The file is written only when the folder chain was created; false when either step fails.
    return makeFolders(QFileInfo(path).absolutePath()) && writeFileAtomically(path, eulaBytes());
}
