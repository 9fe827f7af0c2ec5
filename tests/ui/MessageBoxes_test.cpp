/*
 * Tests the boxes message-box API on its own, with no launcher window. Info boxes block their
 * caller while timers keep running, and they choose a picture from the kind given. Confirm boxes
 * return at once, and their OK and cancel actions are picked from rows registered by title or by
 * text. Boxes are answered either from the box-shown hook or by pressing named buttons on the
 * boxes in boxes::openBoxes(). cleanup closes any box left open and waits until none remain, so
 * every test starts with no box.
 */
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

class MessageBoxesTest : public QObject {
    Q_OBJECT

private:
    static QString label(QWidget* box, const char16_t* name)
    {
        // Reads a label found by object name. The lookup is not checked, so the label must exist.
        return box->findChild<QLabel*>(QString::fromUtf16(name))->text();
    }

private slots:
    void cleanup()
    {
        boxes::setBoxShownHook(nullptr);
        for (QWidget* box : boxes::openBoxes())
            box->close();
        // Closing may finish after close() returns, so the test polls until the open list is
        // empty.
        QTRY_VERIFY(boxes::openBoxes().isEmpty());
    }

    void infoBoxIsModalAndTimersKeepRunning()
    {
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        // A 5 ms timer that must keep ticking while showInfoBox blocks.
        timer.start(5);
        QString seenTitle;
        boxes::setBoxShownHook([&](QWidget* box) {
            seenTitle = label(box, u"标签1");
            // The box blocks its caller and is modal.
            QVERIFY(box->isModal());
            // Answer once the timer has run inside the box's own event loop.
            QTimer::singleShot(60, box, [box] { boxes::pressButton(box, QStringLiteral("确定")); });
        });
        // Does not return until the hook's timer presses 确定. The empty title falls back to 温馨提示,
        // as the checks below show.
        boxes::showInfoBox(QStringLiteral("保存数据成功"), QString(), boxes::Success);
        QCOMPARE(seenTitle, QStringLiteral("温馨提示"));
        QCOMPARE(boxes::lastInfoTitle(), QStringLiteral("温馨提示"));
        // A tick during the call shows that timers were served while the box was open.
        QVERIFY(ticks > 0);
        // Once the call has returned, the box is no longer listed as open.
        QVERIFY(boxes::openBoxes().isEmpty());
    }

    void infoBoxPictureFollowsTheKind()
    {
        // × dismisses every box as soon as it is shown, so each showInfoBox call returns.
        boxes::setBoxShownHook([](QWidget* box) { boxes::pressButton(box, QStringLiteral("×")); });
        boxes::showInfoBox(QStringLiteral("a"), QStringLiteral("t"), boxes::Success);
        // boxes::Success gives kind 1.
        QCOMPARE(boxes::lastInfoKind(), 1);
        boxes::showInfoBox(QStringLiteral("b"), QStringLiteral("t"), boxes::SelectFirst);
        QCOMPARE(boxes::lastInfoKind(), 2); // the same red cross as kind 2
        boxes::showInfoBox(QStringLiteral("c"), QStringLiteral("t"), 7);
        QCOMPARE(boxes::lastInfoKind(), 2); // an unknown kind keeps the previous picture
    }

    void confirmRowsAreTestedInTableOrder()
    {
        QStringList ran;
        // One row matches the title 删除文件 and another matches the text 是否要取消编辑？. The box asked
        // below fits both.
        boxes::addConfirmAction(ConfirmOrder::DeleteEntry, boxes::MatchOn::Title, QStringLiteral("删除文件"),
                                [&](QWidget*) { ran << QStringLiteral("delete"); });
        boxes::addConfirmAction(ConfirmOrder::LeaveEditor, boxes::MatchOn::Text,
                                QStringLiteral("是否要取消编辑？"),
                                [&](QWidget*) { ran << QStringLiteral("leave editor"); });

        // The call returns with the box still open.
        boxes::askConfirm(QStringLiteral("是否要取消编辑？"), QStringLiteral("删除文件"));
        QCOMPARE(boxes::openBoxes().size(), 1); // the call does not wait
        // pressButton returns true when the box has a button with that caption.
        QVERIFY(boxes::pressButton(boxes::openBoxes().first(), QStringLiteral("确定")));
        // Only the LeaveEditor row ran. When both rows fit, the row that comes first in
        // ConfirmOrder wins.
        QCOMPARE(ran, QStringList{QStringLiteral("leave editor")});
        QTRY_VERIFY(boxes::openBoxes().isEmpty());

        // A title that differs by a trailing space matches nothing and the box stays open.
        boxes::askConfirm(QStringLiteral("x"), QStringLiteral("删除文件 "));
        QWidget* box = boxes::openBoxes().first();
        // With no matching row, OK runs nothing and leaves the box open. Only 取消 then closes it.
        boxes::pressButton(box, QStringLiteral("确定"));
        QCOMPARE(ran.size(), 1);
        QCOMPARE(boxes::openBoxes().size(), 1);
        boxes::pressButton(box, QStringLiteral("取消"));
        QTRY_VERIFY(boxes::openBoxes().isEmpty());
    }

    void okActsOnItsOwnBox()
    {
        QStringList ran;
        boxes::addConfirmAction(ConfirmOrder::DeleteTask, boxes::MatchOn::Text,
                                QStringLiteral("确定要删除这个任务吗？"),
                                [&](QWidget*) { ran << QStringLiteral("task"); });
        boxes::addConfirmAction(ConfirmOrder::CreateFolder, boxes::MatchOn::Title,
                                QStringLiteral("创建文件夹"),
                                [&](QWidget*) { ran << QStringLiteral("folder"); });
        // Two confirm boxes stay open at the same time. lastConfirmTitle follows the newest.
        boxes::askConfirm(QStringLiteral("确定要删除这个任务吗？"), QStringLiteral("计划任务"));
        boxes::askConfirm(QStringLiteral("?"), QStringLiteral("创建文件夹"));
        QCOMPARE(boxes::lastConfirmTitle(), QStringLiteral("创建文件夹"));
        const QList<QWidget*> open = boxes::openBoxes();
        QCOMPARE(open.size(), 2);
        boxes::pressButton(open.last(), QStringLiteral("确定")); // the older box
        // OK runs the row matching the box it was pressed on, here the task box's text, not the
        // newest box's title.
        QCOMPARE(ran, QStringList{QStringLiteral("task")});
    }

    void cancelRunsOnlyForItsTitleAndCloseOnlyCloses()
    {
        int cancels = 0;
        // A cancel action is registered for one title only.
        boxes::addCancelAction(QStringLiteral("检测端口占用"), [&](QWidget*) { ++cancels; });
        boxes::askConfirm(QStringLiteral("结束进程ID：1"), QStringLiteral("检测端口占用"));
        // × closes the box without running the cancel action.
        boxes::pressButton(boxes::openBoxes().first(), QStringLiteral("×"));
        QTRY_VERIFY(boxes::openBoxes().isEmpty());
        QCOMPARE(cancels, 0);
        boxes::askConfirm(QStringLiteral("结束进程ID：1"), QStringLiteral("检测端口占用"));
        boxes::pressButton(boxes::openBoxes().first(), QStringLiteral("取消"));
        // 取消 runs the action once for the matching title.
        QCOMPARE(cancels, 1);
        QTRY_VERIFY(boxes::openBoxes().isEmpty());
        boxes::askConfirm(QStringLiteral("t"), QStringLiteral("强制关闭"));
        boxes::pressButton(boxes::openBoxes().first(), QStringLiteral("取消"));
        // 取消 on a box with another title runs nothing.
        QCOMPARE(cancels, 1);
    }
};

// Creates the QApplication and runs each private slot in turn.
QTEST_MAIN(MessageBoxesTest)
#include "MessageBoxes_test.moc"
