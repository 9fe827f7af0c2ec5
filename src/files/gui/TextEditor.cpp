#include "files/gui/TextEditor.h"

#include "files/ServerFolder.h"
#include "files/gui/FolderBrowser.h"
#include "platform/AtomicFile.h"
#include "ui/MessageBoxes.h"
#include "ui/widgets/FlatButton.h"

#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

const QString Title = QStringLiteral("在线编辑");
const QString CancelQuestion = QStringLiteral("是否要取消编辑？");

void info(const QString& text, int kind)
{
    boxes::showInfoBox(text, Title, kind);
}

} // namespace

TextEditor::TextEditor(const filespage::Controls& page, FolderBrowser& browser, QObject* parent)
    : QObject(parent), m_page(page), m_browser(browser)
{
    const filespage::EditorControls& c = m_page.editor;
    connect(m_page.browser.edit, &FlatButton::clicked, this, &TextEditor::openEditor);
    connect(c.save, &FlatButton::clicked, this, &TextEditor::saveText);
    connect(c.cancel, &FlatButton::clicked, this, &TextEditor::cancelEdit);
    connect(c.reload, &FlatButton::clicked, this, &TextEditor::reloadText);

    FolderBrowser* shownBrowser = &m_browser;
    boxes::addConfirmAction(
        ConfirmOrder::LeaveEditor, boxes::MatchOn::Text, CancelQuestion,
        [shownBrowser](QWidget*) {
            shownBrowser->showInnerPage(filespage::BrowserPage);
            shownBrowser->listFolder();
        },
        this);
}

QString TextEditor::fullPath() const
{
    return serverfolder::rootPath() + m_editedPath;
}

void TextEditor::openEditor()
{
    const std::optional<FolderBrowser::Selection> selected = m_browser.selectedEntry();
    if (!selected) {
        info(QStringLiteral("请选择一个文件"), boxes::SelectFirst);
        return;
    }
    if (selected->kind == serverfolder::EntryKind::Folder) {
        info(QStringLiteral("这个是文件夹不是文件"), boxes::Error);
        return;
    }
    if (textfile::hasRefusedEnding(selected->name)) {
        info(QStringLiteral("不支持编辑此文件"), boxes::Error);
        return;
    }
    const QString path = m_browser.currentPath() + selected->name;
    textfile::Decoded decoded;
    if (!loadText(serverfolder::rootPath() + path, &decoded))
        return;
    m_editedPath = path;
    m_page.editor.editedPath->setText(m_editedPath);
    showDecoded(decoded);
    m_browser.showInnerPage(filespage::EditorPage);
    if (!decoded.editable())
        info(decoded.readability == textfile::Readability::HasZeroByte
                 ? QStringLiteral("此文件含有空字节，不是纯文本，已只读打开（只显示到第一个空字节）")
                 : QStringLiteral("此文件不是可识别的文本编码，已只读打开"),
             boxes::Error);
}

bool TextEditor::loadText(const QString& path, textfile::Decoded* out)
{
    // A link that leads out of the server folder is shown in the list but never read through.
    const bool gone = !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
    if (!gone && !serverfolder::isInsideRoot(path)) {
        info(QStringLiteral("不支持编辑此文件"), boxes::Error);
        return false;
    }
    const FileRead read = readFile(path, textfile::MaxEditableBytes);
    switch (read.status) {
    case ReadStatus::Read:
        *out = textfile::decode(read.bytes);
        return true;
    case ReadStatus::Missing:
        // Gone since it was listed: an empty text, as for an empty file; saving makes it again.
        *out = textfile::decode({});
        return true;
    case ReadStatus::TooLarge:
        info(QStringLiteral("文件超过 %1 MB，无法在线编辑").arg(textfile::MaxEditableBytes / (1024 * 1024)),
             boxes::Error);
        return false;
    case ReadStatus::Failed:
        break;
    }
    info(QStringLiteral("无法读取此文件，未打开编辑"), boxes::Error);
    return false;
}

void TextEditor::showDecoded(const textfile::Decoded& decoded)
{
    m_file = decoded;
    m_file.text.clear();
    m_page.editor.box->setReadOnly(!decoded.editable());
    showText(decoded.text);
}

void TextEditor::showText(const QString& text)
{
    QTextEdit* box = m_page.editor.box;
    box->clear();
    QTextCharFormat format;
    format.setFont(QFont(QStringLiteral("微软雅黑"), 10));
    format.setForeground(box->palette().text());
    QTextCursor cursor(box->document());
    cursor.setCharFormat(format);
    cursor.insertText(text);
    box->setCurrentCharFormat(format);
    box->moveCursor(QTextCursor::Start);
    box->document()->setModified(false);
}

QString TextEditor::boxText() const
{
    // The raw text keeps every character as typed (the plain text would turn a no-break space into
    // a blank); block and line separators become line feeds.
    QString text = m_page.editor.box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void TextEditor::reloadText()
{
    if (m_editedPath.isEmpty())
        return;
    textfile::Decoded decoded;
    if (loadText(fullPath(), &decoded))
        showDecoded(decoded);
}

void TextEditor::saveText()
{
    if (m_editedPath.isEmpty())
        return;
    if (!m_file.editable()) {
        info(QStringLiteral("此文件为只读打开，不能保存"), boxes::Error);
        return;
    }
    const QString path = fullPath();
    const QFileInfo target(path);
    const bool inside = serverfolder::isInsideRoot(target.path()) &&
                        (!target.exists() || serverfolder::isInsideRoot(path)) &&
                        !(target.isSymLink() && !target.exists());
    const QByteArray bytes = textfile::encode(boxText(), m_file.encoding, m_file.lineEnds);
    if (!inside || !writeFileAtomically(path, bytes)) {
        info(QStringLiteral("保存") + m_editedPath + QStringLiteral("数据失败"), boxes::Error);
        return;
    }
    m_page.editor.box->document()->setModified(false);
    info(QStringLiteral("保存") + m_editedPath + QStringLiteral("数据成功"), boxes::Success);
    m_browser.showInnerPage(filespage::BrowserPage);
    m_browser.listFolder();
}

void TextEditor::cancelEdit()
{
    boxes::askConfirm(CancelQuestion, Title);
}
