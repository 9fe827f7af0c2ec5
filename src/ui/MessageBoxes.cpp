/*
 * Implements the two pop-up boxes on process-wide state. Both kinds of box come from makeBox,
 * which records each box in a list of open boxes, and from present, which shows the box and
 * schedules the optional shown hook. showInfoBox blocks in a nested event loop until its box is
 * destroyed. askConfirm returns at once and leaves its buttons to look up actions when clicked. On
 * 确定, confirmOk runs the first live matching row in a sorted copy of the table; on 取消,
 * confirmCancel looks up an action by title. The last titles, texts and kind are kept for readers.
 */
#include "ui/MessageBoxes.h"

#include "ui/BoxPictures.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FlatButton.h"
#include "ui/widgets/PictureBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <map>

namespace boxes {
namespace {

// One table row. owner turns null when its object is destroyed, and owned records whether an owner
// was given at all, so that a row without an owner is not mistaken for one whose owner is gone.
struct ConfirmRow {
    ConfirmOrder order;
    MatchOn label;
    QString key;
    ConfirmHandler onOk;
    QPointer<QObject> owner;
    bool owned = false;

    bool alive() const { return !owned || owner; }
};

struct State {
    QString infoTitle, infoText, confirmTitle, confirmText;
    int infoKind = 0;
    QList<ConfirmRow> rows;
    // Keyed by exact title; registering the same title again replaces the earlier action.
    std::map<QString, ConfirmRow> cancelActions;
    // Entries go null when their box is deleted and are pruned on every destroyed signal.
    QList<QPointer<QWidget>> open; // oldest first
    std::function<void(QWidget*)> shownHook;
};

// A function-local static, created on first use and shared by every box.
State& state()
{
    static State s;
    return s;
}

const QColor ButtonColor(76, 184, 255);
const QSize BoxSize(380, 200);

// Returns nullptr when the main window is absent or hidden; makeBox then centres the box on the
// primary screen instead.
QWidget* activeParent()
{
    // Boxes are top-level windows of their own; they are centred over the launcher's main window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("启动窗口") && w->isVisible())
            return w;
    return nullptr;
}

QWidget* makeBox(const QString& kind, const QString& title, const QString& text, const QPixmap& picture)
{
    // The box has no parent. WA_DeleteOnClose deletes it after close, and that deletion is what
    // ends the info box's event loop and prunes the open list.
    auto* box = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::Window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(kind == QLatin1String("info") ? QStringLiteral("信息框") : QStringLiteral("询问框"));
    box->setProperty("boxKind", kind);
    // Confirm boxes always carry the window title 开服器提示; only info boxes use the given title.
    box->setWindowTitle(kind == QLatin1String("info") ? title : QStringLiteral("开服器提示"));
    box->setFixedSize(BoxSize);

    PictureBox* background = controls::picture(box, QStringLiteral("图片框1"), box->rect(), Qt::white);
    background->setDragsWindow(true);
    controls::picture(background, QStringLiteral("顶部条"), QRect(0, 0, BoxSize.width(), 3), ButtonColor);

    // confirmOk and confirmCancel find 标签1 and 标签2 by name, so these names must not change.
    QLabel* titleLabel = controls::label(box, QStringLiteral("标签1"), title, QRect(18, 12, 300, 24));
    QFont titleFont = titleLabel->font();
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);

    PictureBox* icon = controls::picture(box, QStringLiteral("图片框2"), QRect(22, 62, 48, 48));
    icon->setPicture(picture);

    QLabel* textLabel = controls::label(box, QStringLiteral("标签2"), text, QRect(86, 50, 276, 86));
    textLabel->setWordWrap(true);
    textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    FlatButton* close = controls::button(box, QStringLiteral("超级按钮1"), QStringLiteral("×"),
                                         QRect(BoxSize.width() - 40, 8, 30, 28));
    QFont closeFont = close->font();
    closeFont.setPointSize(closeFont.pointSize() + 4);
    close->setFont(closeFont);
    // × only closes the box; on a confirm box it never runs a cancel action.
    QObject::connect(close, &FlatButton::clicked, box, &QWidget::close);

    // No click handler is connected here; each caller wires 确定 itself.
    FlatButton* ok = controls::button(box, QStringLiteral("超级按钮2"), QStringLiteral("确定"),
                                      QRect(BoxSize.width() - 104, BoxSize.height() - 50, 86, 32));
    ok->setBackgroundColor(ButtonColor);
    ok->setTextColor(Qt::white);

    // Centred by subtracting half the 380×200 box, (190, 100), from the parent's centre.
    if (QWidget* parent = activeParent())
        box->move(parent->geometry().center() - QPoint(BoxSize.width() / 2, BoxSize.height() / 2));
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        box->move(screen->availableGeometry().center() - QPoint(BoxSize.width() / 2, BoxSize.height() / 2));

    state().open.append(box);
    QObject::connect(box, &QObject::destroyed,
                     [] { state().open.removeIf([](const QPointer<QWidget>& p) { return p.isNull(); }); });
    return box;
}

// The hook runs from a zero-delay timer tied to the box. It therefore fires after show returns,
// once an event loop runs, which for an info box is its nested loop. The guard skips it if the box
// is gone or the hook has been cleared.
void announce(QWidget* box)
{
    if (state().shownHook) {
        QPointer<QWidget> guard(box);
        QTimer::singleShot(0, box, [guard] {
            if (guard && state().shownHook)
                state().shownHook(guard);
        });
    }
}

void present(QWidget* box)
{
    box->show();
    // The offscreen platform of headless runs has no window stacking to ask for.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        box->raise();
        box->activateWindow();
    }
    announce(box);
}

QString labelText(QWidget* box, const QString& name)
{
    auto* label = box->findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

// Works on a copy, so an action that adds rows does not disturb the loop. stable_sort keeps rows
// with equal order in the order they were added. Dead rows are skipped here, not removed. Without
// a match the box stays open.
void confirmOk(QWidget* box)
{
    const QString title = labelText(box, QStringLiteral("标签1"));
    const QString text = labelText(box, QStringLiteral("标签2"));
    QList<ConfirmRow> rows = state().rows;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ConfirmRow& a, const ConfirmRow& b) { return a.order < b.order; });
    for (const ConfirmRow& row : rows) {
        if (!row.alive())
            continue;
        const QString& tested = row.label == MatchOn::Title ? title : text;
        if (tested != row.key)
            continue;
        // The guard covers an action that destroys or closes the box itself.
        QPointer<QWidget> guard(box);
        row.onOk(box);
        if (guard)
            guard->close();
        return;
    }
}

// The handler is copied and the box is closed before the handler runs, and it receives nullptr
// rather than the box. For a title with no live action, 取消 only closes.
void confirmCancel(QWidget* box)
{
    const QString title = labelText(box, QStringLiteral("标签1"));
    QPointer<QWidget> guard(box);
    const auto it = state().cancelActions.find(title);
    if (it != state().cancelActions.end() && it->second.alive()) {
        const ConfirmHandler onCancel = it->second.onOk;
        box->close();
        onCancel(nullptr);
        return;
    }
    if (guard)
        guard->close();
}

} // namespace

// Kind 1 maps to Success, and kinds 2 and 3 both map to Error. Any other kind keeps the previous
// infoKind, so the box repeats the last picture, or shows none before any. For example, kind 5
// after a success box shows the tick and stores 1 in its infoKind property.
void showInfoBox(const QString& text, const QString& title, int kind)
{
    State& s = state();
    s.infoTitle = title.isEmpty() ? QStringLiteral("温馨提示") : title;
    s.infoText = text;
    if (kind == Success)
        s.infoKind = Success;
    else if (kind == Error || kind == SelectFirst)
        s.infoKind = Error; // the same red cross for both
    QPixmap picture;
    if (s.infoKind == Success)
        picture = boxpictures::successTick();
    else if (s.infoKind == Error)
        picture = boxpictures::failureCross();

    QWidget* box = makeBox(QStringLiteral("info"), s.infoTitle, text, picture);
    // A known kind is stored as passed, so kind 3 gives the property 3 while lastInfoKind is 2.
    const bool known = kind == Success || kind == Error || kind == SelectFirst;
    box->setProperty("infoKind", known ? kind : s.infoKind);
    auto* ok = box->findChild<FlatButton*>(QStringLiteral("超级按钮2"));
    QObject::connect(ok, &FlatButton::clicked, box, &QWidget::close);
    // ApplicationModal blocks input to the other windows. The nested loop still runs timers and
    // the shown hook, and it quits when the box is destroyed after closing.
    box->setWindowModality(Qt::ApplicationModal);

    QEventLoop loop;
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    present(box);
    loop.exec(QEventLoop::DialogExec);
}

void askConfirm(const QString& text, const QString& title)
{
    State& s = state();
    s.confirmTitle = title;
    s.confirmText = text;
    QWidget* box = makeBox(QStringLiteral("confirm"), title, text, boxpictures::question());
    auto* ok = box->findChild<FlatButton*>(QStringLiteral("超级按钮2"));
    // 确定 moves 96 px left, from x 276 to 180, and 取消 takes its old place.
    ok->move(ok->x() - 96, ok->y());
    FlatButton* cancel = controls::button(box, QStringLiteral("超级按钮3"), QStringLiteral("取消"),
                                          QRect(BoxSize.width() - 104, BoxSize.height() - 50, 86, 32));
    cancel->setBackgroundColor(QColor(236, 236, 236));
    // With the box as the context object, these connections end when the box is deleted.
    QObject::connect(ok, &FlatButton::clicked, box, [box] { confirmOk(box); });
    QObject::connect(cancel, &FlatButton::clicked, box, [box] { confirmCancel(box); });
    present(box);
}

void addConfirmAction(ConfirmOrder order, MatchOn label, const QString& key, ConfirmHandler onOk,
                      QObject* owner)
{
    QList<ConfirmRow>& rows = state().rows;
    // Rows whose owner is gone are dropped only here, when a new row is added.
    rows.removeIf([](const ConfirmRow& row) { return !row.alive(); });
    rows.append({order, label, key, std::move(onOk), owner, owner != nullptr});
}

void addCancelAction(const QString& title, ConfirmHandler onCancel, QObject* owner)
{
    // For cancel rows only the handler and the owner matter; order and label are placeholders.
    state().cancelActions[title] = {ConfirmOrder{},      MatchOn::Title, title,
                                    std::move(onCancel), owner,          owner != nullptr};
}

QString lastInfoTitle()
{
    return state().infoTitle;
}
QString lastInfoText()
{
    return state().infoText;
}
QString lastConfirmTitle()
{
    return state().confirmTitle;
}
QString lastConfirmText()
{
    return state().confirmText;
}
int lastInfoKind()
{
    return state().infoKind;
}

QList<QWidget*> openBoxes()
{
    QList<QWidget*> result;
    // Walks backwards so the newest box comes first, and skips deleted and hidden boxes.
    for (auto it = state().open.crbegin(); it != state().open.crend(); ++it)
        if (*it && (*it)->isVisible())
            result.append(*it);
    return result;
}

bool pressButton(QWidget* box, const QString& caption)
{
    if (!box)
        return false;
    // Takes the first visible button whose text equals the caption exactly; click() emits clicked
    // just as a user click does.
    for (FlatButton* button : box->findChildren<FlatButton*>()) {
        if (button->text() == caption && button->isVisible()) {
            button->click();
            return true;
        }
    }
    return false;
}

void setBoxShownHook(std::function<void(QWidget*)> hook)
{
    // Hook-timers already scheduled read the hook when they fire, so clearing it here also
    // silences them.
    state().shownHook = std::move(hook);
}

} // namespace boxes
