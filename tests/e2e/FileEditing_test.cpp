#include "gui/LauncherClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The file editing page of the real launcher binary, driven through its automation socket: the
// server folder walked, a file created, renamed, edited and saved, and the console's focus step.
class FileEditingTest : public QObject {
    Q_OBJECT

private:
    static constexpr int Timeout = 60000;

    QTemporaryDir m_root;
    QString m_run;
    LauncherClient m_launcher;

    QString server(const QString& relative) const
    {
        return m_run + QStringLiteral("/panel/server/") + relative;
    }
    QStringList names()
    {
        QStringList out;
        if (const auto rows = m_launcher.rows(QStringLiteral("服务器列表框")))
            for (const QStringList& row : *rows)
                out << row.value(0);
        return out;
    }
    bool send(const QString& line) { return m_launcher.send(line).ok; }
    bool selectRow(const QString& name)
    {
        const int row = names().indexOf(name);
        return row >= 0 && send(QStringLiteral("select 服务器列表框 %1").arg(row));
    }
    // The newest open box as "kind|title|text".
    QString newestBox()
    {
        const auto open = m_launcher.boxes();
        if (!open || open->isEmpty())
            return QStringLiteral("<no box>");
        return open->first().mid(0, 3).join(u'|');
    }
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

private slots:
    void initTestCase()
    {
        m_run = m_root.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(m_run + QStringLiteral("/download")));
        QVERIFY(QDir().mkpath(server(QStringLiteral("world/region"))));
        QVERIFY2(m_launcher.start(m_run), qPrintable(m_launcher.lastError()));
        QVERIFY(send(QStringLiteral("click 超级按钮6"))); // 文件管理 opens 文件编辑
        QTRY_VERIFY_WITH_TIMEOUT(names().contains(QStringLiteral("world")), Timeout);
    }

    void walksDownAndUp()
    {
        QVERIFY(selectRow(QStringLiteral("world")));
        QVERIFY(send(QStringLiteral("dblclick 服务器列表框")));
        QTRY_COMPARE_WITH_TIMEOUT(m_launcher.value(QStringLiteral("get 标签18")), QStringLiteral("/world/"),
                                  Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(names(), QStringList{QStringLiteral("region")}, Timeout);
        QVERIFY(send(QStringLiteral("click 超级按钮95")));
        QCOMPARE(m_launcher.value(QStringLiteral("get 标签18")), QStringLiteral("/"));
        QTRY_VERIFY_WITH_TIMEOUT(names().contains(QStringLiteral("server.properties")), Timeout);
    }

    void createsRenamesEditsAndSavesAFile()
    {
        QVERIFY(send(QStringLiteral("click 超级按钮99")));
        QCOMPARE(newestBox(), QStringLiteral("confirm|创建文件|你确定要在/目录下创建文件吗"));
        QVERIFY(send(QStringLiteral("answer 确定")));
        QVERIFY(send(QStringLiteral("set 编辑框8 notes.txt")));
        QVERIFY(send(QStringLiteral("click 超级按钮46")));
        QCOMPARE(newestBox(), QStringLiteral("info|在线编辑|创建文件 [notes.txt] 到 /panel/server/ 成功"));
        QVERIFY(send(QStringLiteral("answer 确定")));
        QTRY_VERIFY_WITH_TIMEOUT(names().contains(QStringLiteral("notes.txt")), Timeout);
        QCOMPARE(QFileInfo(server(QStringLiteral("notes.txt"))).size(), 0);

        QVERIFY(selectRow(QStringLiteral("notes.txt")));
        QVERIFY(send(QStringLiteral("click 超级按钮98")));
        QVERIFY(send(QStringLiteral("set 编辑框7 说明.txt")));
        QVERIFY(send(QStringLiteral("click 超级按钮45")));
        QCOMPARE(newestBox(), QStringLiteral("info|在线编辑|重命名文件成功"));
        QVERIFY(send(QStringLiteral("answer 确定")));
        QTRY_VERIFY_WITH_TIMEOUT(names().contains(QStringLiteral("说明.txt")), Timeout);
        QVERIFY(!QFileInfo::exists(server(QStringLiteral("notes.txt"))));

        QVERIFY(selectRow(QStringLiteral("说明.txt")));
        QVERIFY(send(QStringLiteral("click 超级按钮97")));
        // The file is read in the background; the editor page shows once it is in.
        QTRY_COMPARE_WITH_TIMEOUT(m_launcher.value(QStringLiteral("prop 选择夹3 currentIndex")),
                                  QStringLiteral("1"), Timeout);
        QCOMPARE(m_launcher.value(QStringLiteral("get 标签70")), QStringLiteral("/说明.txt"));
        const QString text = QStringLiteral("motd=欢迎\nmax-players=20\n");
        QVERIFY(send(QStringLiteral("set 超级编辑框1 ") + LauncherClient::escape(text)));
        QVERIFY(send(QStringLiteral("click 超级按钮40")));
        QCOMPARE(newestBox(), QStringLiteral("info|在线编辑|保存/说明.txt数据成功"));
        QVERIFY(send(QStringLiteral("answer 确定")));
        QCOMPARE(m_launcher.value(QStringLiteral("prop 选择夹3 currentIndex")), QStringLiteral("0"));
        QCOMPARE(readAll(server(QStringLiteral("说明.txt"))), text.toUtf8());

        // Opened again, it reads back as it was saved.
        QTRY_VERIFY_WITH_TIMEOUT(selectRow(QStringLiteral("说明.txt")), Timeout);
        QVERIFY(send(QStringLiteral("click 超级按钮97")));
        QTRY_COMPARE_WITH_TIMEOUT(m_launcher.value(QStringLiteral("prop 选择夹3 currentIndex")),
                                  QStringLiteral("1"), Timeout);
        QCOMPARE(m_launcher.value(QStringLiteral("get 超级编辑框1")), text);
    }

    // A click into the console puts the caret into the editor's text box.
    void consoleClickFocusesTheEditor()
    {
        QVERIFY(send(QStringLiteral("click 超级按钮3"))); // 开服管理 opens the console
        // The command box first, which also makes the window the active one as a user's click would.
        QVERIFY(send(QStringLiteral("focus 编辑框1")));
        QCOMPARE(m_launcher.value(QStringLiteral("prop 超级编辑框1 focus")), QStringLiteral("false"));
        // The focus a click gives the console (automation input is not spontaneous, so its click
        // moves no focus; the in-process page test clicks through the window system).
        QVERIFY(send(QStringLiteral("focus 超级编辑框2")));
        QTRY_COMPARE_WITH_TIMEOUT(m_launcher.value(QStringLiteral("prop 超级编辑框1 focus")),
                                  QStringLiteral("true"), Timeout);
        QCOMPARE(m_launcher.value(QStringLiteral("prop 超级编辑框2 focus")), QStringLiteral("false"));
    }
};

QTEST_GUILESS_MAIN(FileEditingTest)
#include "FileEditing_test.moc"
