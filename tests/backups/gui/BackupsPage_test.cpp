#include "app/gui/LauncherController.h"
#include "backups/BackupService.h"
#include "backups/gui/BackupsFeature.h"
#include "core/TestFiles.h"
#include "gui/BoxRecorder.h"
#include "gui/LauncherFixture.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/RunDirectory.h"
#include "server/ServerRuntime.h"
#include "server/gui/ConsoleView.h"
#include "settings/Settings.h"
#include "tasks/TaskLog.h"
#include "tasks/TaskScheduler.h"
#include "tasks/gui/TasksFeature.h"
#include "ui/MainWindow.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int StartTimeoutMs = 20000;
constexpr int JobTimeoutMs = 30000;

QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        QFile f(it.filePath());
        if (it.fileInfo().isFile() && f.open(QIODevice::ReadOnly))
            out.insert(QDir(root).relativeFilePath(it.filePath()), f.readAll());
    }
    return out;
}

} // namespace

// The backup page of the real launcher, with the demo server under the real JVM.
class BackupsPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LauncherFixture> m_launcher;

    template <typename T = QWidget> T* control(const QString& name) { return m_launcher->control<T>(name); }
    BackupService* service() { return m_launcher->feature<BackupsFeature>()->service(); }
    QTreeWidget* list() { return control<QTreeWidget>(u"备份列表框"_s); }
    QString console() { return control<ConsoleView>(u"超级编辑框2"_s)->toPlainText(); }
    void click(const QString& name) { control<FlatButton>(name)->click(); }

    // The console holds these texts in this order, after `from`.
    bool inOrder(const QStringList& texts, qsizetype from = 0)
    {
        const QString text = console();
        for (const QString& part : texts) {
            from = text.indexOf(part, from);
            if (from < 0)
                return false;
        }
        return true;
    }

private slots:
    void init()
    {
        m_launcher = std::make_unique<LauncherFixture>();
        QDir().mkpath(m_launcher->filePath(u"panel/server"_s));
        QVERIFY(m_launcher->startShown());
    }
    void cleanup() { m_launcher.reset(); }

    // The fifth 文件管理 button opens page 14; the kind and the retention are stored as they change.
    void pageAndChoices()
    {
        click(u"超级按钮6"_s);
        click(u"备份管理按钮"_s);
        QTRY_COMPARE(m_launcher->window()->contentPages()->currentIndex(), 14);
        QCOMPARE(control<QLabel>(u"目前位置"_s)->text(), u"目前位置 * [ 备份管理 ]"_s);
        QCOMPARE(control<FlatButton>(u"备份管理按钮"_s)->text(), u"备份管理"_s);
        QCOMPARE(control<FlatButton>(u"备份管理按钮"_s)->x() + 206, 606);
        const QList<std::pair<QString, QString>> buttons = {
            {u"立即备份按钮"_s, u"立即备份"_s}, {u"恢复备份按钮"_s, u"恢复备份"_s},
            {u"删除备份按钮"_s, u"删除备份"_s}, {u"打开备份文件夹按钮"_s, u"打开备份文件夹"_s},
            {u"完整备份按钮"_s, u"完整备份"_s}, {u"仅存档按钮"_s, u"仅存档"_s}};
        for (const auto& [name, text] : buttons)
            QCOMPARE(control<FlatButton>(name)->text(), text);
        control<QProgressBar>(u"备份进度条"_s);
        QVERIFY(control<FlatButton>(u"完整备份按钮"_s)->isChecked());
        QVERIFY(!control<FlatButton>(u"仅存档按钮"_s)->isChecked());
        QCOMPARE(control<QLineEdit>(u"备份保留编辑框"_s)->text(), u"10"_s);

        click(u"仅存档按钮"_s);
        QVERIFY(control<FlatButton>(u"仅存档按钮"_s)->isChecked());
        QVERIFY(!control<FlatButton>(u"完整备份按钮"_s)->isChecked());
        click(u"仅存档按钮"_s); // a second click keeps the choice
        QVERIFY(control<FlatButton>(u"仅存档按钮"_s)->isChecked());
        control<QLineEdit>(u"备份保留编辑框"_s)->setText(u"3"_s);
        QCOMPARE(settings::readPreference(u"备份种类"_s), u"仅存档"_s);
        QCOMPARE(settings::readPreference(u"备份保留"_s), u"3"_s);

        // Nothing selected: the usual request to select first.
        BoxRecorder recorder;
        click(u"恢复备份按钮"_s);
        QCOMPARE(recorder.seen(), QStringList{u"备份管理|请选择一个备份|3"_s});
    }

    // A scheduled backup, a manual one and one that cannot be written, all of the running demo
    // server: the save commands go out in order and "save-on" follows every time. Then the world
    // is deleted and restored from the page, byte for byte.
    void runningServerBackedUpAndRestored()
    {
#ifdef Q_OS_WIN
        QSKIP("the demo server is Java, and the Windows test machine has no Java");
#endif
        const QString problem = m_launcher->prepareDemoServer();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QString server = rundir::join(u"panel/server"_s);
        writeRaw(server + u"/world/level.dat"_s, QByteArray(3000, 'L'));
        writeRaw(server + u"/world/region/r.0.0.mca"_s, QByteArray(20000, 'R'));
        writeRaw(server + u"/world/玩家数据/玩家.dat"_s, "player");
        const QMap<QString, QByteArray> world = snapshot(server + u"/world"_s);

        click(u"超级按钮16"_s);
        ServerRuntime& runtime = m_launcher->runtime();
        QTRY_VERIFY_WITH_TIMEOUT(runtime.state() == ServerState::Running &&
                                     console().contains(u"已开服，耗时 ["_s),
                                 StartTimeoutMs);
        BoxRecorder recorder;

        // The task command runs a backup and is logged like any task.
        TaskScheduler* scheduler = m_launcher->feature<TasksFeature>()->scheduler();
        scheduler->addTask(u"备份服务器"_s, u"3"_s, u"定时备份"_s);
        scheduler->setSecondsLeft(0, 0);
        // On a quiet machine a small world's backup can start and end between two polls, so the
        // wait is for the job's whole sequence in the console rather than for seeing it busy.
        QTRY_VERIFY_WITH_TIMEOUT(!service()->isBusy() && console().contains(u"备份完成"_s) &&
                                     console().contains(u"Automatic saving is now enabled"_s),
                                 JobTimeoutMs);
        QVERIFY2(inOrder({u"Automatic saving is now disabled"_s, u"Saved the game"_s, u"备份完成"_s,
                          u"Automatic saving is now enabled"_s}),
                 qPrintable(console()));
        QVERIFY(!console().contains(u"Unknown command"_s));
        const QString log = rundir::join(u"panel/task-logs/"_s) + TaskLog::fileName(QDate::currentDate());
        QVERIFY(
            codepage::fromGbk(readWholeFile(log)).endsWith(u"[执行指令：备份服务器] [任务备注：定时备份]"_s));
        QTRY_COMPARE(list()->topLevelItemCount(), 1);
        QCOMPARE(list()->topLevelItem(0)->text(5), u"计划任务"_s);
        QVERIFY(recorder.seen().isEmpty()); // a scheduled backup reports in the console only

        // The copy fails (the backup folder's name is taken by a file): "save-on" still follows.
        const qsizetype before = console().size();
        const QString folder = rundir::join(u"panel/backups"_s);
        QVERIFY(QDir(folder).removeRecursively());
        writeRaw(folder, "in the way");
        click(u"立即备份按钮"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!service()->isBusy() && !recorder.seen().isEmpty(), JobTimeoutMs);
        QVERIFY(recorder.seen().first().startsWith(u"备份管理|无法创建备份文件夹"_s));
        QVERIFY(recorder.seen().first().endsWith(u"|2"_s));
        QTRY_VERIFY_WITH_TIMEOUT(inOrder({u"Automatic saving is now disabled"_s, u"无法创建备份文件夹"_s,
                                          u"Automatic saving is now enabled"_s},
                                         before),
                                 StartTimeoutMs);
        QFile::remove(folder);
        recorder.seen().clear();

        // A manual backup from the page, reported in a box.
        click(u"立即备份按钮"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!service()->isBusy() && !recorder.seen().isEmpty(), JobTimeoutMs);
        QVERIFY2(recorder.seen().first().startsWith(u"备份管理|备份完成"_s),
                 qPrintable(recorder.seen().first()));
        QTRY_COMPARE(list()->topLevelItemCount(), 1);
        QCOMPARE(list()->topLevelItem(0)->text(1), u"完整备份"_s);
        QCOMPARE(list()->topLevelItem(0)->text(4), u"已校验"_s);
        QCOMPARE(control<QProgressBar>(u"备份进度条"_s)->value(), 100);

        // Restore is refused while the server runs.
        recorder.seen().clear();
        list()->topLevelItem(0)->setSelected(true);
        click(u"恢复备份按钮"_s);
        QCOMPARE(recorder.seen(), QStringList{u"备份管理|服务器正在运行请先关闭|2"_s});

        runtime.stop();
        QTRY_VERIFY_WITH_TIMEOUT(runtime.state() == ServerState::Stopped, StartTimeoutMs);
        QVERIFY(QDir(server + u"/world"_s).removeRecursively());
        recorder.seen().clear();
        list()->topLevelItem(0)->setSelected(true);
        const QString name = list()->topLevelItem(0)->data(0, Qt::UserRole).toString();
        click(u"恢复备份按钮"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!service()->isBusy() && recorder.seen().size() == 2, JobTimeoutMs);
        QVERIFY(recorder.seen().first().startsWith(u"恢复备份|确定要恢复备份 "_s + name));
        QVERIFY2(recorder.seen().last().startsWith(u"备份管理|恢复完成"_s),
                 qPrintable(recorder.seen().last()));
        QCOMPARE(snapshot(server + u"/world"_s), world);
        QTRY_COMPARE(list()->topLevelItemCount(), 2);
        QCOMPARE(list()->topLevelItem(0)->text(1), u"恢复前自动备份"_s);
    }
};

QTEST_MAIN(BackupsPageTest)
#include "BackupsPage_test.moc"
