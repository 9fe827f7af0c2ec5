#include "server/JavaDiscovery.h"

#include "platform/SystemInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace {

// A hung or broken runtime must not hold up a launch for long.
constexpr int VersionTimeoutMs = 5000;

QString unquote(QString text)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return text;
}

// The release file of a JDK or JRE holds lines such as JAVA_VERSION="17.0.8" and
// IMPLEMENTOR="Eclipse Adoptium".
void readReleaseFile(const QString& releasePath, JavaRuntime& runtime)
{
    QFile file(releasePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QStringLiteral("JAVA_VERSION=")))
            runtime.version = unquote(line.mid(13));
        else if (line.startsWith(QStringLiteral("IMPLEMENTOR=")))
            runtime.vendor = unquote(line.mid(12));
    }
}

QByteArray runForOutput(const QString& javaProgram, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(javaProgram);
    process.setArguments(arguments);
    process.start();
    if (!process.waitForStarted(VersionTimeoutMs))
        return {};
    if (!process.waitForFinished(VersionTimeoutMs)) {
        process.kill();
        process.waitForFinished(VersionTimeoutMs);
        return {};
    }
    return process.readAllStandardError() + process.readAllStandardOutput();
}

// "    java.version = 17.0.8" among the settings -XshowSettings:properties prints.
QString propertyValue(const QString& output, const QString& name)
{
    const QString key = name + QStringLiteral(" = ");
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(key))
            return trimmed.mid(key.size()).trimmed();
    }
    return {};
}

// `java -version` writes e.g. `openjdk version "17.0.8" 2023-07-18` first.
QString quotedVersion(const QString& output)
{
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (!line.contains(QStringLiteral(" version \"")))
            continue;
        const qsizetype open = line.indexOf(QLatin1Char('"'));
        const qsizetype close = line.indexOf(QLatin1Char('"'), open + 1);
        if (close > open)
            return line.mid(open + 1, close - open - 1).trimmed();
    }
    return {};
}

void askRuntime(const QString& javaProgram, JavaRuntime& runtime)
{
    QString output = QString::fromLocal8Bit(
        runForOutput(javaProgram, {QStringLiteral("-XshowSettings:properties"), QStringLiteral("-version")}));
    runtime.version = propertyValue(output, QStringLiteral("java.version"));
    runtime.vendor = propertyValue(output, QStringLiteral("java.vendor"));
    if (runtime.version.isEmpty())
        runtime.version = quotedVersion(output);
    if (runtime.version.isEmpty()) {
        // Java 6 refuses the unknown option and starts nothing.
        output = QString::fromLocal8Bit(runForOutput(javaProgram, {QStringLiteral("-version")}));
        runtime.version = quotedVersion(output);
    }
    if (propertyValue(output, QStringLiteral("sun.arch.data.model")) == QStringLiteral("64"))
        runtime.is64Bit = true;
}

} // namespace

int JavaRuntime::major() const
{
    return javaMajorVersion(version);
}

int javaMajorVersion(const QString& version)
{
    int first = 0;
    qsizetype i = 0;
    for (; i < version.size() && version.at(i).isDigit() && i < 4; ++i)
        first = first * 10 + version.at(i).digitValue();
    if (i == 0)
        return 0;
    // Up to Java 8 the feature release was the second number: "1.8.0_201".
    if (first == 1 && i < version.size() && version.at(i) == QLatin1Char('.'))
        return javaMajorVersion(version.mid(i + 1));
    return first;
}

JavaSearchPlaces currentJavaSearchPlaces()
{
    return javalocations::currentPlaces();
}

JavaRuntime describeJavaRuntime(const QString& javaProgram)
{
    JavaRuntime runtime;
    runtime.program = javaProgram;
    const QFileInfo program(javaProgram);
    const QString home = QFileInfo(program.absolutePath()).absolutePath();
    readReleaseFile(home + QStringLiteral("/release"), runtime);
    if (runtime.version.isEmpty())
        askRuntime(javaProgram, runtime);
    const int elf = sysinfo::elfClass(javaProgram);
    if (elf != 0)
        runtime.is64Bit = elf == 64;
    return runtime;
}

QString javaVersionOf(const QString& javaProgram)
{
    return describeJavaRuntime(javaProgram).version;
}

JavaInfo discoverJava(const JavaSearchPlaces& places)
{
    JavaInfo info;
    const QStringList programs = javalocations::findJavaPrograms(places);
    if (programs.isEmpty())
        return info;
    const QString program = programs.first();
    info.binFolder = QFileInfo(program).absolutePath() + QLatin1Char('/');
    info.version = javaVersionOf(program);
    info.bitness = sysinfo::elfClass(program) == 64 ? QStringLiteral("x64") : QStringLiteral("x86");
    return info;
}

JavaInfo discoverJava()
{
    return discoverJava(currentJavaSearchPlaces());
}

QList<JavaRuntime> discoverJavaRuntimes(const JavaSearchPlaces& places)
{
    QList<JavaRuntime> runtimes;
    for (const QString& program : javalocations::findJavaPrograms(places))
        runtimes.append(describeJavaRuntime(program));
    return runtimes;
}

QList<JavaRuntime> discoverJavaRuntimes()
{
    return discoverJavaRuntimes(currentJavaSearchPlaces());
}

bool isJavaProgramPath(const QString& path)
{
    return QFileInfo(path).fileName() == QStringLiteral("java") ||
           path.endsWith(QStringLiteral("java.exe"), Qt::CaseSensitive);
}
