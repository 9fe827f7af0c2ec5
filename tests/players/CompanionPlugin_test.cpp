// The companion plugin must link on real game servers, which no test here can run. So the class
// files the launcher carries are read back with javap and every reference into the server
// interface is held to that interface's real shape: class or interface, static or not, and the
// exact descriptor. A mismatch would load on the demo server and fail with a linkage error on a
// real one.
#include "core/TestFiles.h"
#include "players/CompanionArchives.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace players;

namespace {

// Each jar or javap run gets up to 120000 ms before it counts as failed.
constexpr int kTimeoutMs = 120000;

// Returns standard output, or "FAILED: " followed by standard error when the program times out,
// cannot start, or exits nonzero. Callers detect failure only by that prefix. An empty workDir
// leaves QProcess in the current folder.
QString run(const QString& program, const QStringList& arguments, const QString& workDir = {})
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.start(program, arguments);
    if (!process.waitForFinished(kTimeoutMs) || process.exitCode() != 0)
        return QStringLiteral("FAILED: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// How a member of the server interface may be used: the instruction says class or interface
// ("Method" / "InterfaceMethod") and static or not.
const QStringList kSharedReferences = {
    QStringLiteral("invokeinterface InterfaceMethod org/bukkit/Server.getBukkitVersion:()Ljava/lang/String;"),
    QStringLiteral("invokeinterface InterfaceMethod org/bukkit/Server.getMaxPlayers:()I"),
    QStringLiteral(
        "invokeinterface InterfaceMethod org/bukkit/Server.broadcastMessage:(Ljava/lang/String;)I"),
    QStringLiteral("invokeinterface InterfaceMethod "
                   "org/bukkit/Server.getPluginManager:()Lorg/bukkit/plugin/PluginManager;"),
    QStringLiteral("invokeinterface InterfaceMethod "
                   "org/bukkit/Server.getScheduler:()Lorg/bukkit/scheduler/BukkitScheduler;"),
    QStringLiteral(
        "invokeinterface InterfaceMethod org/bukkit/command/CommandSender.sendMessage:(Ljava/lang/String;)V"),
    QStringLiteral("invokeinterface InterfaceMethod org/bukkit/entity/Player.getName:()Ljava/lang/String;"),
    QStringLiteral("invokeinterface InterfaceMethod org/bukkit/entity/Player.getLevel:()I"),
    QStringLiteral(
        "invokeinterface InterfaceMethod org/bukkit/entity/Player.getAddress:()Ljava/net/InetSocketAddress;"),
    QStringLiteral("invokeinterface InterfaceMethod org/bukkit/entity/Player.getLastPlayed:()J"),
    QStringLiteral(
        "invokeinterface InterfaceMethod "
        "org/bukkit/plugin/PluginManager.registerEvents:(Lorg/bukkit/event/Listener;Lorg/bukkit/plugin/"
        "Plugin;)V"),
    QStringLiteral("invokeinterface InterfaceMethod "
                   "org/bukkit/scheduler/BukkitScheduler.runTaskLater:(Lorg/bukkit/plugin/Plugin;Ljava/lang/"
                   "Runnable;J)Lorg/bukkit/scheduler/BukkitTask;"),
    QStringLiteral("invokevirtual Method "
                   "org/bukkit/command/PluginCommand.setExecutor:(Lorg/bukkit/command/CommandExecutor;)V"),
    QStringLiteral("invokevirtual Method org/bukkit/command/Command.getName:()Ljava/lang/String;"),
    QStringLiteral("invokespecial Method org/bukkit/plugin/java/JavaPlugin.\"<init>\":()V"),
    QStringLiteral("instanceof class org/bukkit/command/ConsoleCommandSender"),
    QStringLiteral("instanceof class org/bukkit/entity/Player"),
    QStringLiteral("checkcast class org/bukkit/entity/Player"),
    QStringLiteral("ldc class org/bukkit/Server"),
};

// Members a plugin inherits from JavaPlugin are referenced through its own class; they must still
// carry the real descriptors, and be called as instance methods of a class.
const QStringList kInheritedMembers = {
    QStringLiteral("getServer:()Lorg/bukkit/Server;"),
    QStringLiteral("getLogger:()Ljava/util/logging/Logger;"),
    QStringLiteral("getDataFolder:()Ljava/io/File;"),
    QStringLiteral("getCommand:(Ljava/lang/String;)Lorg/bukkit/command/PluginCommand;"),
};

// The two forms of getOnlinePlayers. Each build must use exactly one of them and never the other.
const QString kArrayPlayers = QStringLiteral(
    "invokeinterface InterfaceMethod org/bukkit/Server.getOnlinePlayers:()[Lorg/bukkit/entity/Player;");
const QString kCollectionPlayers = QStringLiteral(
    "invokeinterface InterfaceMethod org/bukkit/Server.getOnlinePlayers:()Ljava/util/Collection;");

// Matches javap -c instruction lines and captures the opcode, the kind and the target. For
// example, "12: invokeinterface #34,  2 // InterfaceMethod org/bukkit/Server.getMaxPlayers:()I"
// yields invokeinterface, InterfaceMethod and org/bukkit/Server.getMaxPlayers:()I. The optional ",
// n" takes the count that invokeinterface carries.
const QRegularExpression kInstruction(QStringLiteral(
    "^\\s*\\d+: "
    "(invoke\\w+|getstatic|putstatic|getfield|putfield|new|checkcast|instanceof|anewarray|ldc|ldc_w)\\s+#\\d+"
    "(?:,\\s*\\d+)?\\s+// (InterfaceMethod|Method|Field|class) (\\S+)"));

// Where one build was unpacked, and the class names found in its jar listing.
struct Extracted {
    QString folder;
    QStringList classes; // binary names, e.g. tolvix.velk.VelkPlugin
};

} // namespace

class CompanionPluginTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes the carried archive out and unpacks it; fails the test when that is not possible.
    void extract(const CompanionBuild& build, Extracted& out)
    {
        // The archive is looked up by its jar file name and must start with the ZIP local-header
        // signature.
        const QByteArray archive = companionArchive(build.jarFileName);
        QVERIFY2(archive.startsWith("PK\x03\x04"), qPrintable(build.jarFileName));
        // Each build unpacks into its own folder, named after the plugin, so the two builds never
        // mix files.
        out.folder = m_dir.filePath(build.pluginName);
        const QString jar = out.folder + QStringLiteral("/") + build.jarFileName;
        writeRaw(jar, archive);
        // jar xf unpacks into the working folder. Only failure is checked; the tool's output is
        // otherwise ignored.
        const QString listing = run(QStringLiteral("jar"), {QStringLiteral("xf"), jar}, out.folder);
        QVERIFY2(!listing.startsWith(QStringLiteral("FAILED")), qPrintable(listing));
        // Each ".class" entry becomes a binary name: "tolvix/velk/VelkPlugin.class" loses its last
        // 6 characters and its slashes become dots.
        const QString entries = run(QStringLiteral("jar"), {QStringLiteral("tf"), jar});
        for (const QString& entry : entries.split(QLatin1Char('\n'))) {
            if (entry.endsWith(QStringLiteral(".class")))
                out.classes << entry.chopped(6).replace(QLatin1Char('/'), QLatin1Char('.'));
        }
        // An archive with no classes fails here, before javap is ever run on it.
        QVERIFY(!out.classes.isEmpty());
    }

private slots:
    void initTestCase()
    {
        // Only javap is checked here, although jar is needed too.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("javap")).isEmpty(),
                 "javap must be on PATH (the JDK is a test dependency)");
        QVERIFY(m_dir.isValid());
    }

    void archivesAreCarriedUnderTheirJarNames()
    {
        const QList<CompanionBuild> builds = companionBuilds();
        // The data rows pick builds by index, so the order Manager then Velk is part of what they
        // rely on.
        QCOMPARE(builds.size(), 2);
        QCOMPARE(builds.at(0).label, QStringLiteral("Manager"));
        QCOMPARE(builds.at(1).label, QStringLiteral("Velk"));
        for (const CompanionBuild& build : builds)
            QVERIFY2(companionArchive(build.jarFileName).startsWith("PK\x03\x04"),
                     qPrintable(build.jarFileName));
        // An unknown name and an empty name both yield an empty archive.
        QVERIFY(companionArchive(QStringLiteral("[tolvix4.0]获取在线玩家插件velk.jar")).isEmpty());
        QVERIFY(companionArchive(QString()).isEmpty());
        // The two builds must carry different bytes.
        QVERIFY(companionArchive(builds.at(0).jarFileName) != companionArchive(builds.at(1).jarFileName));
    }

    void describesItselfInPluginYml_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("Manager") << 0;
        QTest::newRow("Velk") << 1;
    }
    void describesItselfInPluginYml()
    {
        QFETCH(int, index);
        const CompanionBuild build = companionBuilds().at(index);
        Extracted jar;
        extract(build, jar);
        // A QVERIFY failure inside extract only returns from extract, so the case has to check for
        // it here and stop.
        if (QTest::currentTestFailed())
            return;
        QFile yml(jar.folder + QStringLiteral("/plugin.yml"));
        QVERIFY(yml.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(yml.readAll());
        // The name line may be the first line or follow a newline. The trailing newline keeps a
        // longer plugin name from matching.
        QVERIFY2(text.contains(QStringLiteral("\nname: ") + build.pluginName + QLatin1Char('\n')) ||
                     text.startsWith(QStringLiteral("name: ") + build.pluginName + QLatin1Char('\n')),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\nversion: \"5.0\"\n")));
        QVERIFY(text.contains(QStringLiteral("\ncommands:\n")));
        QVERIFY(text.contains(QStringLiteral("\n  showplayerinfo:\n")));
        QVERIFY(text.contains(QStringLiteral("\n  velksay:\n")));
        // The main class must be one the jar actually contains, or a server could not load the
        // plugin.
        const QRegularExpressionMatch main =
            QRegularExpression(QStringLiteral("\nmain: (\\S+)\n")).match(text);
        QVERIFY(main.hasMatch());
        QVERIFY2(jar.classes.contains(main.captured(1)), qPrintable(main.captured(1)));
    }

    void referencesTheServerInterfaceByItsRealShape_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("onlinePlayers");
        QTest::addColumn<QString>("otherGeneration");
        QTest::newRow("Manager: an array, as before 1.7.10") << 0 << kArrayPlayers << kCollectionPlayers;
        QTest::newRow("Velk: exactly a Collection, as from 1.7.10")
            << 1 << kCollectionPlayers << kArrayPlayers;
    }
    void referencesTheServerInterfaceByItsRealShape()
    {
        QFETCH(int, index);
        QFETCH(QString, onlinePlayers);
        QFETCH(QString, otherGeneration);
        Extracted jar;
        extract(companionBuilds().at(index), jar);
        if (QTest::currentTestFailed())
            return;

        // -c disassembles the code, -v adds the constant pool, class versions and annotations, and
        // -p includes private members. All classes are handled in one javap run.
        const QString output = run(QStringLiteral("javap"),
                                   QStringList{QStringLiteral("-c"), QStringLiteral("-v"),
                                               QStringLiteral("-p"), QStringLiteral("-cp"), jar.folder} +
                                       jar.classes);
        QVERIFY2(!output.startsWith(QStringLiteral("FAILED")), qPrintable(output));

        // Java 7 class files: servers of 1.7 and 1.8 still run on Java 7, and such a server refuses a
        // plugin of newer class files without a word.
        QCOMPARE(output.count(QStringLiteral("major version: 51")), jar.classes.size());

        // Only this build's form of getOnlinePlayers is added, so the other form fails as an
        // unexpected shape.
        const QSet<QString> allowed = QSet<QString>(kSharedReferences.begin(), kSharedReferences.end())
                                      << onlinePlayers;
        QSet<QString> used;
        for (const QString& line : output.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = kInstruction.match(line);
            if (!match.hasMatch())
                continue;
            const QString op = match.captured(1);
            const QString kind = match.captured(2);
            const QString target = match.captured(3);
            // The reference is rebuilt in the same "op kind target" form as kSharedReferences, so
            // set lookups compare exact strings.
            const QString reference = op + QLatin1Char(' ') + kind + QLatin1Char(' ') + target;
            // Any org/bukkit reference outside the allowed set fails the case right away.
            if (target.startsWith(QStringLiteral("org/bukkit/"))) {
                QVERIFY2(allowed.contains(reference),
                         qPrintable(QStringLiteral("unexpected shape: ") + reference));
                used << reference;
            }
            // A plugin's own class (the owner is left out when it is the class itself).
            const QString member = target.startsWith(QStringLiteral("tolvix/"))
                                       ? target.section(QLatin1Char('.'), 1)
                                   : target.contains(QLatin1Char('/')) ? QString()
                                                                       : target;
            const QString name = member.section(QLatin1Char(':'), 0, 0);
            for (const QString& inherited : kInheritedMembers) {
                // A member is matched by name first and then compared in full. A same-named call
                // with another descriptor therefore fails instead of being skipped, and the call
                // must be invokevirtual Method.
                if (!member.isEmpty() && inherited.startsWith(name + QLatin1Char(':'))) {
                    QCOMPARE(member, inherited);
                    QCOMPARE(op + QLatin1Char(' ') + kind, QStringLiteral("invokevirtual Method"));
                }
            }
        }
        // This build must use its own form of getOnlinePlayers and never the other generation's.
        QVERIFY2(used.contains(onlinePlayers), qPrintable(onlinePlayers));
        QVERIFY(!used.contains(otherGeneration));
        // Every call the plugin needs was seen, so the scan above did read the code.
        for (const QString& reference : kSharedReferences) {
            // Only the invoke entries are required. The instanceof, checkcast and ldc entries are
            // allowed but not required.
            if (reference.startsWith(QStringLiteral("invoke")))
                QVERIFY2(used.contains(reference), qPrintable(reference));
        }

        // JavaPlugin is extended (a class); Listener and CommandExecutor are implemented (interfaces).
        QVERIFY2(
            output.contains(QRegularExpression(QStringLiteral(
                "class tolvix\\.\\w+\\.CompanionPlugin extends org\\.bukkit\\.plugin\\.java\\.JavaPlugin "
                "implements org\\.bukkit\\.event\\.Listener,org\\.bukkit\\.command\\.CommandExecutor\\n"))),
            "the plugin's base class");
        // These are the exact signatures javap prints for the plugin's entry points.
        QVERIFY(output.contains(
            QStringLiteral("public boolean onCommand(org.bukkit.command.CommandSender, "
                           "org.bukkit.command.Command, java.lang.String, java.lang.String[]);")));
        QVERIFY(output.contains(QStringLiteral("public void onEnable();")));
        QVERIFY(output.contains(QStringLiteral("public void onDisable();")));

        // The three handlers carry the mark in the form a server reads at run time.
        QVERIFY(!output.contains(QStringLiteral("RuntimeInvisibleAnnotations")));
        // Exactly three methods must carry a runtime-visible EventHandler annotation that has no
        // arguments.
        QCOMPARE(output.count(QRegularExpression(
                     QStringLiteral("RuntimeVisibleAnnotations:\\n\\s+0: #\\d+\\(\\)\\n\\s+"
                                    "org\\.bukkit\\.event\\.EventHandler\\n"))),
                 3);
        // mid(6) drops "Player" and chopped(5) drops "Event", so "PlayerJoinEvent" becomes "Join"
        // and the expected method is onPlayerJoin(org.bukkit.event.player.PlayerJoinEvent).
        for (const char* event : {"PlayerJoinEvent", "PlayerQuitEvent", "PlayerLevelChangeEvent"}) {
            QVERIFY2(output.contains(
                         QStringLiteral("public void onPlayer%1(org.bukkit.event.player.%2);")
                             .arg(QString::fromLatin1(event).mid(6).chopped(5), QString::fromLatin1(event))),
                     event);
        }
    }

    // The interface layer itself, as the demo server carries it at run time.
    void interfaceLayerHasTheRealShapes()
    {
        // A class of the demo server jar, with declaration lines that must appear in javap's
        // output for it.
        struct Expectation {
            QString className;
            QStringList lines;
        };
        // Turns UTF-8 C strings into QString to keep the table short.
        const auto s = [](const char* text) { return QString::fromUtf8(text); };
        const QList<Expectation> expectations = {
            {s("org.bukkit.Bukkit"),
             {s("public final class org.bukkit.Bukkit {"),
              s("public static org.bukkit.Server getServer();")}},
            {s("org.bukkit.Server"), {s("public interface org.bukkit.Server {")}},
            {s("org.bukkit.entity.Player"),
             {s("public interface org.bukkit.entity.Player extends "
                "org.bukkit.command.CommandSender,org.bukkit.OfflinePlayer {")}},
            {s("org.bukkit.OfflinePlayer"), {s("public interface org.bukkit.OfflinePlayer {")}},
            {s("org.bukkit.command.CommandSender"),
             {s("public interface org.bukkit.command.CommandSender {")}},
            {s("org.bukkit.command.ConsoleCommandSender"),
             {s("public interface org.bukkit.command.ConsoleCommandSender extends "
                "org.bukkit.command.CommandSender {")}},
            {s("org.bukkit.command.CommandExecutor"),
             {s("public interface org.bukkit.command.CommandExecutor {")}},
            {s("org.bukkit.plugin.PluginManager"), {s("public interface org.bukkit.plugin.PluginManager {")}},
            // A real server's Plugin extends TabExecutor, itself a CommandExecutor: a plugin is the
            // executor of the commands it declares until it sets another.
            {s("org.bukkit.plugin.Plugin"),
             {s("public interface org.bukkit.plugin.Plugin extends org.bukkit.command.CommandExecutor {")}},
            {s("org.bukkit.scheduler.BukkitScheduler"),
             {s("public interface org.bukkit.scheduler.BukkitScheduler {")}},
            {s("org.bukkit.event.Listener"), {s("public interface org.bukkit.event.Listener {")}},
            {s("org.bukkit.plugin.java.JavaPlugin"),
             {s("public abstract class org.bukkit.plugin.java.JavaPlugin implements org.bukkit.plugin.Plugin "
                "{"),
              s("public final java.io.File getDataFolder();"),
              s("public final org.bukkit.Server getServer();"),
              s("public final java.util.logging.Logger getLogger();")}},
            {s("org.bukkit.command.PluginCommand"),
             {s("public final class org.bukkit.command.PluginCommand extends org.bukkit.command.Command {")}},
            {s("org.bukkit.event.player.PlayerJoinEvent"),
             {s("public static org.bukkit.event.HandlerList getHandlerList();")}},
            {s("org.bukkit.event.player.PlayerQuitEvent"),
             {s("public static org.bukkit.event.HandlerList getHandlerList();")}},
            {s("org.bukkit.event.player.PlayerLevelChangeEvent"),
             {s("public static org.bukkit.event.HandlerList getHandlerList();")}},
        };
        // One javap run per class without -c compares only declarations. A failed run yields
        // "FAILED: ...", which matches no line, and that text is shown in the failure message.
        for (const Expectation& e : expectations) {
            const QString output =
                run(QStringLiteral("javap"),
                    {QStringLiteral("-cp"), QStringLiteral(VELK_DEMO_SERVER_JAR), e.className});
            for (const QString& line : e.lines)
                QVERIFY2(output.contains(line), qPrintable(e.className + QStringLiteral(": ") + line +
                                                           QStringLiteral("\n") + output));
        }
        // With class retention a server would see no handler method at all.
        const QString handler =
            run(QStringLiteral("javap"),
                {QStringLiteral("-v"), QStringLiteral("-cp"), QStringLiteral(VELK_DEMO_SERVER_JAR),
                 QStringLiteral("org.bukkit.event.EventHandler")});
        QVERIFY2(handler.contains(QStringLiteral("value=Ljava/lang/annotation/RetentionPolicy;.RUNTIME")),
                 qPrintable(handler));
        // The annotation must also be declared as applying to methods.
        QVERIFY2(handler.contains(QStringLiteral("Ljava/lang/annotation/ElementType;.METHOD")),
                 qPrintable(handler));
    }
};

QTEST_GUILESS_MAIN(CompanionPluginTest)
#include "CompanionPlugin_test.moc"
