/*
 * Drives the launch-settings page of the assembled main window through LauncherFixture, clicking
 * controls by object name and checking text fields, saved server settings, files under
 * panel/server and the message boxes shown. initTestCase builds the script-made Java runtimes once
 * in a temporary directory; init then points JAVA_HOME at the "quick" one and starts a new
 * launcher for each case, while cleanup drops the hooks, closes leftover boxes and destroys the
 * launcher. Message boxes and file dialogs are answered by hooks, so a case must install
 * answerBoxes or filedialogs::setAnswerHook before the click that opens them. cleanupTestCase puts
 * JAVA_HOME and PATH back.
 */
#include "app/gui/LauncherController.h"
#include "gui/LauncherFixture.h"
#include "platform/CodePage.h"
#include "platform/JavaRegistry.h"
#include "platform/RunDirectory.h"
#include "server/gui/ExtraArgsWindow.h"
#include "server/gui/JavaChooserWindow.h"
#include "server/gui/LaunchSettingsController.h"
#include "server/gui/LaunchSettingsFeature.h"
#include "settings/Settings.h"
#include "ui/FileDialogs.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

// The "开服设置" page on the real main window, built on a temporary run directory. The Java lookup
// is pointed through JAVA_HOME at a fake runtime, so its results are known.
class LaunchSettingsPageTest : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase and removed only when the test object is destroyed, so every
    // case sees the same runtimes.
    QTemporaryDir m_runtimes; // fake Java homes, shared by all cases
    // Environment values saved before initTestCase or init change them, and restored in
    // cleanupTestCase so later code in the process sees the originals.
    QByteArray m_savedJavaHome;
    QByteArray m_savedPath;
    // Rebuilt in init and reset in cleanup, so no window state, timer or child window carries from
    // one case into the next.
    std::unique_ptr<LauncherFixture> m_launcher;
    // Borrowed from the launch-settings feature; valid only while m_launcher lives, and reassigned
    // in every init.
    LaunchSettingsController* m_controller = nullptr;
    // Cleared in init; the kind is lastInfoKind() for info boxes and "?" for confirm boxes, e.g.
    // "手动查找|请选择 Java.exe 程序！|2".
    QStringList m_boxes; // "title|text|kind" of every box shown, in order

    QWidget* window() { return m_launcher->window(); }
    template <typename T = QWidget> T* control(const QString& name) { return m_launcher->control<T>(name); }
    // Takes a UTF-16 literal such as u"编辑框5", so the Chinese object names can be written inline.
    QLineEdit* field(const char16_t* name) { return control<QLineEdit>(QString::fromUtf16(name)); }
    void click(const char16_t* name) { QTest::mouseClick(control(QString::fromUtf16(name)), Qt::LeftButton); }
    // Resolves a file name inside the run directory's panel/server folder, where cores and the
    // exported start file live.
    QString serverFile(const QString& name) { return rundir::join(QStringLiteral("panel/server/") + name); }

    // Records every box and answers it: info boxes with 确定, the ConfirmBox with `confirmAnswer`.
    void answerBoxes(const QString& confirmAnswer = QStringLiteral("确定"))
    {
        // The hook fires as each box is shown; confirmAnswer is captured by value because the
        // lambda outlives this call.
        boxes::setBoxShownHook([this, confirmAnswer](QWidget* box) {
            const bool info = box->property("boxKind").toString() == QStringLiteral("info");
            // Reads the box's two labels, 标签1 as title and 标签2 as text, and joins them with the
            // kind by '|'.
            m_boxes << box->findChild<QLabel*>(QStringLiteral("标签1"))->text() + QLatin1Char('|') +
                           box->findChild<QLabel*>(QStringLiteral("标签2"))->text() + QLatin1Char('|') +
                           (info ? QString::number(boxes::lastInfoKind()) : QStringLiteral("?"));
            // Pressing inside the hook answers the box before the click that opened it returns, so
            // cases can check results right after click().
            boxes::pressButton(box, info ? QStringLiteral("确定") : confirmAnswer);
        });
    }

    // Writes `script` as the java program under home/bin and makes it owner-executable; with
    // `withReleaseFile` a release file naming version 17.0.8 is added, so the lookup can read the
    // version without running the program. Returns the runtime's home.
    QString makeRuntime(const QString& name, bool withReleaseFile, const QByteArray& script)
    {
        const QString home = m_runtimes.filePath(name);
        QDir().mkpath(home + QStringLiteral("/bin"));
        // The program name is taken from javaregistry, so the file is found under the name the
        // lookup searches for on this platform.
        QFile java(home + QStringLiteral("/bin/") + javaregistry::programFileName());
        if (!java.open(QIODevice::WriteOnly))
            qFatal("cannot write the fake java");
        java.write(script);
        java.close();
        // Permissions are set after close so the program can be run as the lookup does.
        java.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (withReleaseFile) {
            QFile release(home + QStringLiteral("/release"));
            if (!release.open(QIODevice::WriteOnly))
                qFatal("cannot write the release file");
            release.write("JAVA_VERSION=\"17.0.8\"\n");
        }
        return home;
    }
    // Only builds the path; the runtime itself exists once initTestCase has run.
    QString quickRuntime() { return m_runtimes.filePath(QStringLiteral("quick")); }

#ifdef Q_OS_WIN
    // Windows runs no shell script. The head of a 32-bit program says what the script's lack of an
    // ELF header says on Linux (the release file answers the version, so it is never run), and the
    // demo console answers -version as a JDK does.
    static QByteArray program32BitHead()
    {
        QByteArray head(64, '\0');
        head[0] = 'M';
        head[1] = 'Z';
        head[60] = 64; // the PE header follows right here
        return head + QByteArrayLiteral("PE\0\0\x4c\x01");
    }
    static QByteArray demoConsole()
    {
        // Copies the bytes of the program named by the build-time path macro, so the runtime
        // answers -version by really running.
        QFile program(QStringLiteral(VELK_DEMO_CONSOLE));
        if (!program.open(QIODevice::ReadOnly))
            qFatal("cannot read the demo console");
        return program.readAll();
    }
#endif

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtimes.isValid());
        // Saved before anything is changed, so cleanupTestCase restores the values from before the
        // run.
        m_savedJavaHome = qgetenv("JAVA_HOME");
        m_savedPath = qgetenv("PATH");
#ifdef Q_OS_WIN
        makeRuntime(QStringLiteral("quick"), true, program32BitHead());
        makeRuntime(QStringLiteral("slow"), false, demoConsole());
        // The machine's own runtime, which the Linux machine has in /usr/lib/jvm, is found on PATH.
        makeRuntime(QStringLiteral("machine"), false, demoConsole());
        // Prepends machine/bin with ';', the Windows PATH separator, so this runtime is found on
        // PATH ahead of the rest.
        qputenv("PATH",
                QDir::toNativeSeparators(m_runtimes.filePath(QStringLiteral("machine/bin"))).toLocal8Bit() +
                    ';' + m_savedPath);
        // Ends the Windows setup here; the shell-script runtimes below are built only on other
        // platforms.
        return;
#endif
        // A shell script is not a 64-bit program, so the lookup reports "x86".
        makeRuntime(QStringLiteral("quick"), true, "#!/bin/sh\necho 'openjdk version \"17.0.8\"' >&2\n");
        // No release file: the version comes from running the program, which takes a while.
        makeRuntime(QStringLiteral("slow"), false,
                    "#!/bin/sh\nsleep 1\necho 'openjdk version \"17.0.8\"' >&2\n");
    }
    void cleanupTestCase()
    {
        qputenv("JAVA_HOME", m_savedJavaHome);
        qputenv("PATH", m_savedPath);
    }

    // Each case starts with JAVA_HOME at the quick runtime; a case needing another one sets it
    // itself before clicking. The window is shown and made active because the drop-down and
    // key-click cases depend on focus, and qWaitForWindowActive fails the case if activation never
    // comes.
    void init()
    {
        qputenv("JAVA_HOME", QFile::encodeName(quickRuntime()));
        m_boxes.clear();
        m_launcher = std::make_unique<LauncherFixture>();
        m_launcher->start();
        m_controller = m_launcher->feature<LaunchSettingsFeature>()->controller();
        window()->show();
        QApplication::setActiveWindow(window());
        QVERIFY(QTest::qWaitForWindowActive(window()));
    }
    void cleanup()
    {
        // Hooks are dropped first, so closing the leftover boxes records and answers nothing; the
        // launcher goes last, taking its window and child windows with it.
        boxes::setBoxShownHook(nullptr);
        filedialogs::setAnswerHook(nullptr);
        for (QWidget* box : boxes::openBoxes())
            box->close();
        m_launcher.reset();
    }

    // Each row gives the button pressed on the confirm box and whether the memory field 编辑框5
    // should change.
    void memoryQuestionFillsTheMemoryBoxOnlyOnOk_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("filled");
        QTest::newRow("确定") << QStringLiteral("确定") << true;
        QTest::newRow("取消") << QStringLiteral("取消") << false;
    }
    void memoryQuestionFillsTheMemoryBoxOnlyOnOk()
    {
        QFETCH(QString, answer);
        QFETCH(bool, filled);
        // "keep" marks the field, so the cancel row can prove it was left untouched.
        field(u"编辑框5")->setText(QStringLiteral("keep"));
        answerBoxes(answer);
        click(u"超级按钮20");
        // QTRY_COMPARE waits, as the box may come only after the Java lookup.
        QTRY_COMPARE(m_boxes.size(), 1);
        const QStringList parts = m_boxes.constFirst().split(QLatin1Char('|'));
        QCOMPARE(parts.at(0), QStringLiteral("分配内存计算提示"));
        // "x86" here comes from the quick runtime, whose program is a script and so is reported as
        // 32-bit.
        QVERIFY2(parts.at(1).startsWith(QStringLiteral("Java位数 x86位\r\n本机剩余内存: ")),
                 qPrintable(parts.at(1)));
        QVERIFY(parts.at(1).endsWith(QStringLiteral(" MB （Beta）\r\n请问是否需要使用这个分配内存？")));
        // The field is read only after the lookup ends, so the answer has had time to be applied.
        QTRY_VERIFY(!m_controller->isLookingUpJava());
        if (filled) {
            // A 32-bit runtime never gets more than 1024 MB.
            const QString memory = field(u"编辑框5")->text();
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]+$")).match(memory).hasMatch(),
                     qPrintable(memory));
            // The filled value must be all digits and within 1 to 1024, e.g. "512" passes while
            // "0" or "2048" fail.
            QVERIFY(memory.toLongLong() > 0 && memory.toLongLong() <= 1024);
        } else {
            QCOMPARE(field(u"编辑框5")->text(), QStringLiteral("keep"));
        }
        // The hook pressed a button, so no box may still be open.
        QVERIFY(boxes::openBoxes().isEmpty());
    }

    void automaticJavaLookupKeepsTheWindowResponsive()
    {
        // A runtime without a release file is asked for its version, which here takes a second: the
        // click must come back at once and the path arrive later.
        const QString slow = m_runtimes.filePath(QStringLiteral("slow"));
        // The slow runtime has no release file, so its version comes from running a script that
        // sleeps one second first.
        qputenv("JAVA_HOME", QFile::encodeName(slow));
        field(u"编辑框3")->setText(QStringLiteral("before"));
        click(u"超级按钮17");
        // Right after the click the lookup is still running and the Java field 编辑框3 keeps
        // "before".
        QVERIFY(m_controller->isLookingUpJava());
        QCOMPARE(field(u"编辑框3")->text(), QStringLiteral("before"));
        // The chat-name default button fills 编辑框6 even while the lookup runs, showing the event
        // loop is not blocked.
        click(u"超级按钮68"); // the page still answers meanwhile
        QCOMPARE(field(u"编辑框6")->text(), QStringLiteral("&f后台"));
        QTRY_VERIFY(!m_controller->isLookingUpJava());
        // Once the lookup ends the field holds a path instead of "before".
        QVERIFY(field(u"编辑框3")->text() != QStringLiteral("before"));
    }

    void automaticJavaLookupOffersEveryFittingRuntime()
    {
        // JAVA_HOME's runtime and the machine's own: several candidates open the chooser, with the
        // best fit (the newest; among equals the 64-bit one) already in the field.
        qputenv("JAVA_HOME", QFile::encodeName(quickRuntime()));
        click(u"超级按钮17");
        // The chooser opens only after the lookup, so QTRY_VERIFY waits for it.
        QTRY_VERIFY(m_controller->javaChooser() != nullptr);
        JavaChooserWindow* chooser = m_controller->javaChooser();
        auto* list = chooser->findChild<QListWidget*>(QStringLiteral("Java列表框"));
        QVERIFY(list);
        // At least JAVA_HOME's runtime and the machine's own are listed, the latter found under
        // /usr/lib/jvm on Linux or on PATH on Windows.
        QVERIFY(list->count() >= 2);
        // Row 0, the best fit, is selected and its path is already in the field.
        QCOMPARE(list->currentRow(), 0);
        const QString quick = quickRuntime() + QStringLiteral("/bin/") + javaregistry::programFileName();
        QVERIFY(field(u"编辑框3")->text() != quick); // the script runtime counts as 32-bit
        // Rows end with the program path, so MatchEndsWith finds the quick runtime's row by its
        // path.
        QList<QListWidgetItem*> rows = list->findItems(quick, Qt::MatchEndsWith);
        QCOMPARE(rows.size(), 1);
        // Row layout is version, vendor, bits, then path; the release file written by makeRuntime
        // holds only JAVA_VERSION, and the row shows 未知厂商.
        QVERIFY(rows.first()->text().startsWith(QStringLiteral("Java 17.0.8    未知厂商    32位    ")));
        list->setCurrentItem(rows.first());
        // Choosing fills the field at once, while the chooser window goes away later, hence
        // QTRY_VERIFY below.
        QTest::mouseClick(chooser->findChild<QWidget*>(QStringLiteral("Java选择按钮")), Qt::LeftButton);
        QCOMPARE(field(u"编辑框3")->text(), quick);
        QTRY_VERIFY(m_controller->javaChooser() == nullptr);
    }

    // The dialog's answer is the path returned; an empty answer stands for a cancelled dialog.
    // Only a file named exactly java or java.exe is taken, on any platform: "Java.exe" and "javaw"
    // keep "old" and show one info box of kind 2.
    void manualJavaLookup_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expectedField");
        QTest::addColumn<QStringList>("expectedBoxes");
        QTest::newRow("linux program") << QStringLiteral("/opt/jdk-17/bin/java")
                                       << QStringLiteral("/opt/jdk-17/bin/java") << QStringList();
        QTest::newRow("windows program") << QStringLiteral("/mnt/c/jre/bin/java.exe")
                                         << QStringLiteral("/mnt/c/jre/bin/java.exe") << QStringList();
        QTest::newRow("capital J") << QStringLiteral("C:/x/Java.exe") << QStringLiteral("old")
                                   << QStringList{QStringLiteral("手动查找|请选择 Java.exe 程序！|2")};
        QTest::newRow("javaw") << QStringLiteral("/opt/jdk-17/bin/javaw") << QStringLiteral("old")
                               << QStringList{QStringLiteral("手动查找|请选择 Java.exe 程序！|2")};
        QTest::newRow("cancelled") << QString() << QStringLiteral("old") << QStringList();
    }
    void manualJavaLookup()
    {
        QFETCH(QString, answer);
        QFETCH(QString, expectedField);
        QFETCH(QStringList, expectedBoxes);
        QStringList asked;
        // Records the name of each file dialog asked for and answers it with the row's path.
        filedialogs::setAnswerHook([&asked, answer](const QString& dialog) {
            asked << dialog;
            return answer;
        });
        answerBoxes();
        field(u"编辑框3")->setText(QStringLiteral("old"));
        click(u"超级按钮37");
        // Exactly one dialog, the one named Java对话框, is asked for per click.
        QCOMPARE(asked, QStringList{QStringLiteral("Java对话框")});
        QCOMPARE(field(u"编辑框3")->text(), expectedField);
        QCOMPARE(m_boxes, expectedBoxes);
    }

    void coreRefreshReplacesAMissingStoredCoreByTheNotice()
    {
        // The stored core a.jar does not exist in the server folder, so the refresh must report
        // it.
        settings::writeServerSetting(settings::CoreKey, QStringLiteral("a.jar"));
        QFile b(serverFile(QStringLiteral("b.jar")));
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.close();
        // A folder whose name ends in .jar must not be listed as a core.
        QDir().mkpath(serverFile(QStringLiteral("folder.jar"))); // folders are not cores
        // Unsaved text in the core field 编辑框4 is replaced by the notice, not kept.
        field(u"编辑框4")->setText(QStringLiteral("unsaved.jar"));

        click(u"超级按钮19");
        auto* list = control<QListWidget>(QStringLiteral("列表框1"));
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("b.jar"));
        QCOMPARE(field(u"编辑框4")->text(),
                 QStringLiteral("你之前的核心： a.jar 没有在服务器文件夹中找到所以已清空数据"));
        // The notice only changes the field; the saved setting still names a.jar.
        QCOMPARE(settings::readServerSetting(settings::CoreKey), QStringLiteral("a.jar"));

        // A second refresh does not stack the items.
        settings::writeServerSetting(settings::CoreKey, QStringLiteral("b.jar"));
        // A direct refresh through the controller still gives one item, so the list is emptied
        // before refilling, and the stored b.jar now exists and goes into the field.
        m_controller->refreshCoreList();
        QCOMPARE(list->count(), 1);
        QCOMPARE(field(u"编辑框4")->text(), QStringLiteral("b.jar"));
    }

    void coreDropDownOpensPicksAndCloses()
    {
        for (const QString& name : {QStringLiteral("a.jar"), QStringLiteral("b.jar")}) {
            QFile core(serverFile(name));
            // Opening for writing creates an empty file, closed as QFile leaves scope.
            QVERIFY(core.open(QIODevice::WriteOnly));
        }
        m_controller->refreshCoreList();
        click(u"超级按钮3"); // 开服管理, then 开服设置: the list needs a visible page to take the focus
        click(u"超级按钮5");
        // Index 2 of the content pages is the 开服设置 page reached by the two clicks.
        QCOMPARE(m_launcher->window()->contentPages()->currentIndex(), 2);
        auto* frame = control(QStringLiteral("外形框5"));
        auto* dropDown = control<FlatButton>(QStringLiteral("超级按钮18"));
        auto* list = control<QListWidget>(QStringLiteral("列表框1"));
        // The drop-down's state shows twice, as frame 外形框5's visibility and the button's tag
        // 开启/关闭; qFatal stops the whole run if they disagree.
        const auto isOpen = [&] {
            const QString tag = controls::tag(dropDown);
            if (frame->isVisible() != (tag == QStringLiteral("开启")))
                qFatal("frame and tag disagree");
            return frame->isVisible();
        };
        QVERIFY(!isOpen());
        QCOMPARE(controls::tag(dropDown), QStringLiteral("关闭"));

        click(u"超级按钮18");
        QVERIFY(isOpen());
        // The frame opens at a fixed place on the page.
        QCOMPARE(frame->pos(), QPoint(16, 224));
        QListWidgetItem* b = list->findItems(QStringLiteral("b.jar"), Qt::MatchExactly).value(0);
        QVERIFY(b);
        // The click goes to the viewport at the centre of b.jar's row, as a user's click would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(b).center());
        QCOMPARE(field(u"编辑框4")->text(), QStringLiteral("b.jar"));
        QVERIFY(!isOpen());

        // The button closes it again, although the click takes the focus away from the list first.
        click(u"超级按钮18");
        QVERIFY(isOpen());
        // Focus reaches the list through events, so QTRY_VERIFY waits for it before the closing
        // click.
        QTRY_VERIFY(list->hasFocus());
        click(u"超级按钮18");
        QVERIFY(!isOpen());

        // Leaving the list closes it.
        click(u"超级按钮18");
        QTRY_VERIFY(list->hasFocus());
        // Moving focus to the Java field closes the list while the picked core stays in its field.
        field(u"编辑框3")->setFocus();
        QTRY_VERIFY(!isOpen());
        QCOMPARE(field(u"编辑框4")->text(), QStringLiteral("b.jar"));
    }

    void installCoreMovesOrRefuses_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("alreadyThere");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QStringList>("expectedBoxes");
        QTest::newRow("moved") << QStringLiteral("spigot.jar") << false << true
                               << QStringList{QStringLiteral("安装核心|核心已经移动到服务器文件夹|1")};
        QTest::newRow("already there") << QStringLiteral("spigot.jar") << true << false
                                       << QStringList{QStringLiteral("安装核心|服务器文件夹中已有该核心|2")};
        QTest::newRow("not a jar") << QStringLiteral("spigot.zip") << false << false
                                   << QStringList{QStringLiteral(
                                          "安装核心|请重新选择核心，文件后缀不是jar，无法安装。|2")};
        // An empty choice stands for a cancelled dialog: no box, no file moved.
        QTest::newRow("cancelled") << QString() << false << false << QStringList();
    }
    void installCoreMovesOrRefuses()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, alreadyThere);
        QFETCH(bool, moved);
        QFETCH(QStringList, expectedBoxes);
        QTemporaryDir desktop;
        // The hook returns this path; it is empty in the cancel row.
        const QString source = chosen.isEmpty() ? QString() : desktop.filePath(chosen);
        if (!source.isEmpty()) {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The new and old core contents differ, so the check below tells which file ended up
            // in the server folder.
            file.write("new core");
        }
        if (alreadyThere) {
            QFile existing(serverFile(chosen));
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("old core");
        }
        QStringList asked;
        filedialogs::setAnswerHook([&asked, source](const QString& dialog) {
            asked << dialog;
            return source;
        });
        answerBoxes();
        field(u"编辑框4")->setText(QStringLiteral("current.jar"));

        click(u"超级按钮34");
        QCOMPARE(asked, QStringList{QStringLiteral("核心对话框")});
        QCOMPARE(m_boxes, expectedBoxes);
        // A moved core is gone from its source, while a refused one stays.
        if (!source.isEmpty())
            QCOMPARE(QFile::exists(source), !moved);
        if (moved || alreadyThere) {
            QFile installed(serverFile(chosen));
            QVERIFY(installed.open(QIODevice::ReadOnly));
            QCOMPARE(installed.readAll(), moved ? QByteArray("new core") : QByteArray("old core"));
        }
        // Installing neither refreshes the list nor touches the core field.
        QCOMPARE(field(u"编辑框4")->text(), QStringLiteral("current.jar"));
    }

    void extraArgumentsGetTheirLeadingDash()
    {
        QLineEdit* extra = field(u"编辑框18");
        extra->setFocus();
        // Typing "Xmx2G" into an empty field gets a leading dash, giving "-Xmx2G".
        QTest::keyClicks(extra, QStringLiteral("Xmx2G"));
        QCOMPARE(extra->text(), QStringLiteral("-Xmx2G"));
        // Clearing leaves the field empty, with no lone dash added.
        extra->clear();
        QCOMPARE(extra->text(), QString());
        // Text set in one go also gets the dash, but only at its start: "-Dbar=2" is left as it
        // is.
        extra->setText(QStringLiteral("Dfoo=1 -Dbar=2"));
        QCOMPARE(extra->text(), QStringLiteral("-Dfoo=1 -Dbar=2"));
    }

    void autosaveFallsBackToThreeAfterAPause_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("cleared") << QString();
        QTest::newRow("zero") << QStringLiteral("0");
    }
    void autosaveFallsBackToThreeAfterAPause()
    {
        QFETCH(QString, typed);
        QLineEdit* autosave = field(u"编辑框2");
        autosave->setText(QStringLiteral("15"));
        // An empty or "0" value is kept at first and replaced by 3 after a pause; QTRY_COMPARE
        // polls up to its default timeout for that.
        autosave->setText(typed);
        QCOMPARE(autosave->text(), typed); // not at once: the user may still be typing
        QTRY_COMPARE(autosave->text(), QStringLiteral("3"));
    }

    void defaultButtonsFillTheirFields()
    {
        field(u"编辑框2")->setText(QStringLiteral("10"));
        field(u"编辑框6")->setText(QStringLiteral("Admin"));
        // 超级按钮30 resets the autosave field 2 to 3, and 超级按钮68 resets the chat name field 6 to
        // "&f后台".
        click(u"超级按钮30");
        click(u"超级按钮68");
        QCOMPARE(field(u"编辑框2")->text(), QStringLiteral("3"));
        QCOMPARE(field(u"编辑框6")->text(), QStringLiteral("&f后台"));
        // The default buttons fill fields only; the chat-name setting stays unset.
        QCOMPARE(settings::readServerSetting(settings::ChatNameKey), QString()); // nothing is saved
    }

    // Each row names the button pressed in the extra-arguments window and the text expected in
    // 编辑框18; 超级按钮2 closes the window and leaves -Xmx1G in place.
    void extraArgsWindowPresets_data()
    {
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nukkit") << QStringLiteral("nukkit")
                                << QStringLiteral("-Djline.terminal=jline.UnsupportedTerminal");
        QTest::newRow("utf_8") << QStringLiteral("utf_8") << QStringLiteral("-Dfile.encoding=UTF-8");
        QTest::newRow("close") << QStringLiteral("超级按钮2") << QStringLiteral("-Xmx1G");
    }
    void extraArgsWindowPresets()
    {
        QFETCH(QString, pressed);
        QFETCH(QString, expected);
        field(u"编辑框18")->setText(QStringLiteral("-Xmx1G"));
        click(u"超级按钮38");
        // QPointer turns null once the window is deleted, which the check at the end waits for.
        QPointer<ExtraArgsWindow> tool = m_controller->extraArgsWindow();
        QVERIFY(tool);
        QVERIFY(tool->isVisible());
        QCOMPARE(tool->size(), QSize(650, 350));
        QVERIFY(tool->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(controls::find<QLabel>(tool, QStringLiteral("标签12"))->text(),
                 QStringLiteral("开服后置参数"));
        QCOMPARE(controls::find<FlatButton>(tool, QStringLiteral("nukkit"))->text(),
                 QStringLiteral("兼容模式开服参数"));
        QCOMPARE(controls::find<FlatButton>(tool, QStringLiteral("utf_8"))->text(),
                 QStringLiteral("UTF-8 编码参数"));

        // A second click reuses the open window instead of making another.
        click(u"超级按钮38"); // one window at a time
        QCOMPARE(m_controller->extraArgsWindow(), tool.data());
        QCOMPARE(window()->findChildren<ExtraArgsWindow*>().size(), 1);

        QTest::mouseClick(controls::find<FlatButton>(tool, pressed), Qt::LeftButton);
        // A preset replaces the field's text: "-Xmx1G" is not kept in front of it.
        QCOMPARE(field(u"编辑框18")->text(), expected);
        // The window is deleted after any of its buttons, and the controller forgets it.
        QTRY_VERIFY(!tool);
        QVERIFY(!m_controller->extraArgsWindow());
    }

    // The line is the quoted Java path, -Xmx and -Xms from the memory field, the extra arguments
    // if any, then -jar and the core, e.g. "\"C:\\jre\\bin\\java.exe\" -Xmx1024M -Xms1024M -jar
    // spigot.jar".
    void exportWritesTheStartLineInGbk_data()
    {
        QTest::addColumn<QString>("javaPath");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QByteArray>("expectedBytes");
        QTest::newRow("no extra arguments")
            << QStringLiteral("C:\\jre\\bin\\java.exe") << QString()
            << QByteArray("\"C:\\jre\\bin\\java.exe\" -Xmx1024M -Xms1024M -jar spigot.jar");
        // 用户 is D3 C3 BB A7 in GBK.
        QTest::newRow("chinese path with extra arguments")
            << QStringLiteral("/home/用户/jre/bin/java") << QStringLiteral("-Dfile.encoding=UTF-8")
            << QByteArray("\"/home/\xD3\xC3\xBB\xA7/jre/bin/java\" -Xmx1024M -Xms1024M -Dfile.encoding=UTF-8 "
                          "-jar spigot.jar");
    }
    void exportWritesTheStartLineInGbk()
    {
        QFETCH(QString, javaPath);
        QFETCH(QString, extra);
        QFETCH(QByteArray, expectedBytes);
        answerBoxes();
        field(u"编辑框3")->setText(javaPath);
        field(u"编辑框5")->setText(QStringLiteral("1024"));
        field(u"编辑框4")->setText(QStringLiteral("spigot.jar"));
        field(u"编辑框18")->setText(extra);
        // 超级按钮66 writes the start file into panel/server and reports it in an info box of kind 1.
        click(u"超级按钮66");
        QCOMPARE(m_boxes,
                 QStringList{QStringLiteral("导出Cmd格式|已导出Cmd格式开服文件在/panel/server/文件夹中|1")});
        QFile exported(serverFile(QStringLiteral("Velk开服.bat")));
        QVERIFY(exported.open(QIODevice::ReadOnly));
#ifdef Q_OS_WIN
        QCOMPARE(exported.readAll(), expectedBytes + "\r\n"); // a batch file's line end on Windows
#else
        QCOMPARE(exported.readAll(), expectedBytes);
#endif
    }

    void exportRefusesAPathGbkCannotHold()
    {
        answerBoxes();
        // The emoji has no GBK form, so the export must fail.
        field(u"编辑框3")->setText(QStringLiteral("/home/😀/jre/bin/java"));
        field(u"编辑框5")->setText(QStringLiteral("1024"));
        field(u"编辑框4")->setText(QStringLiteral("spigot.jar"));
        click(u"超级按钮66");
        // The failure shows one info box of kind 2 and leaves no start file behind.
        QCOMPARE(m_boxes, QStringList{QStringLiteral("导出Cmd格式|导出失败，再试试|2")});
        QVERIFY(!QFile::exists(serverFile(QStringLiteral("Velk开服.bat"))));
    }
};

// QTEST_MAIN builds the QApplication and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(LaunchSettingsPageTest)
#include "LaunchSettingsPage_test.moc"
