#include "files/gui/TextEditor.h"

#include "files/ServerFolder.h"
#include "files/gui/FolderBrowser.h"
#include "platform/AtomicFile.h"
#include "threads/BackgroundJob.h"
#include "ui/MessageBoxes.h"
#include "ui/widgets/FlatButton.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <functional>
#include <memory>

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
    if (m_loading)
        return;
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
    load(path, [this, path](const textfile::Decoded& decoded) {
        m_editedPath = path;
        m_page.editor.editedPath->setText(m_editedPath);
        showDecoded(decoded);
        m_browser.showInnerPage(filespage::EditorPage);
        if (!decoded.editable())
            info(decoded.readability == textfile::Readability::HasZeroByte
                     ? QStringLiteral("此文件含有空字节，不是纯文本，已只读打开（只显示到第一个空字节）")
                     : QStringLiteral("此文件不是可识别的文本编码，已只读打开"),
                 boxes::Error);
    });
}

namespace {

enum class LoadStatus { Read, OutsideRoot, TooLarge, Failed };
struct Loaded {
    LoadStatus status = LoadStatus::Failed;
    textfile::Decoded decoded;
    std::unique_ptr<QTextDocument> document; // the text, ready for the box
};

// The box's document, built off the window's thread too: putting 4 MiB of text into a document
// takes most of a second, and the window must keep answering meanwhile. It gets no layout here:
// laying text out shapes it with font engines cached per thread, which end with this thread (the
// window then crashed painting it); the window's thread adds the layout. The document is handed to
// `home` (the window's thread) before it leaves this thread.
std::unique_ptr<QTextDocument> documentOf(const QString& text, const QFont& font, QThread* home)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(font);
    document->setPlainText(text);
    document->moveToThread(home);
    return document;
}

// Reads and decodes off the window's thread: a file near the 4 MiB limit takes a while to read
// and decode.
Loaded readAndDecode(const QString& path, const QFont& font, QThread* home)
{
    // A link that leads out of the server folder is shown in the list but never read through.
    const bool gone = !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
    if (!gone && !serverfolder::isInsideRoot(path))
        return {LoadStatus::OutsideRoot, {}, {}};
    const FileRead read = readFile(path, textfile::MaxEditableBytes);
    Loaded loaded;
    switch (read.status) {
    case ReadStatus::Read:
    case ReadStatus::Missing:
        // A file gone since it was listed shows as an empty text; saving makes it again.
        loaded.status = LoadStatus::Read;
        loaded.decoded = textfile::decode(read.bytes);
        loaded.document = documentOf(loaded.decoded.text, font, home);
        return loaded;
    case ReadStatus::TooLarge:
        loaded.status = LoadStatus::TooLarge;
        return loaded;
    case ReadStatus::Failed:
        break;
    }
    return loaded;
}

} // namespace

void TextEditor::load(const QString& browserPath, std::function<void(const textfile::Decoded&)> show)
{
    m_loading = true;
    threads::runInBackground(
        this,
        [path = serverfolder::rootPath() + browserPath, font = m_page.editor.box->font(), home = thread()] {
            return readAndDecode(path, font, home);
        },
        [this, show = std::move(show)](Loaded loaded) {
            m_loading = false;
            switch (loaded.status) {
            case LoadStatus::Read:
                m_loadedDocument = std::move(loaded.document);
                show(loaded.decoded);
                break;
            case LoadStatus::OutsideRoot:
                info(QStringLiteral("不支持编辑此文件"), boxes::Error);
                break;
            case LoadStatus::TooLarge:
                info(QStringLiteral("文件超过 %1 MB，无法在线编辑")
                         .arg(textfile::MaxEditableBytes / (1024 * 1024)),
                     boxes::Error);
                break;
            case LoadStatus::Failed:
                info(QStringLiteral("无法读取此文件，未打开编辑"), boxes::Error);
                break;
            }
            emit loadFinished();
        });
}

void TextEditor::showDecoded(const textfile::Decoded& decoded)
{
    m_file = decoded;
    QPlainTextEdit* box = m_page.editor.box;
    box->setReadOnly(!decoded.editable());
    // The box deletes the document it made itself; those given to it here are deleted here.
    const QPointer<QTextDocument> previous = box->document();
    if (m_loadedDocument) {
        QTextDocument* document = m_loadedDocument.release();
        document->setParent(box);
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
        box->setDocument(document);
    } else {
        box->setPlainText(decoded.text);
    }
    if (previous && previous != box->document() && previous->parent() == box)
        delete previous;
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
    if (m_editedPath.isEmpty() || m_loading)
        return;
    load(m_editedPath, [this](const textfile::Decoded& decoded) { showDecoded(decoded); });
}

void TextEditor::saveText()
{
    // Until a reload is in, the box may still show text the user means to throw away.
    if (m_editedPath.isEmpty() || m_loading)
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
    const QString text = boxText();
    const QByteArray bytes = textfile::encodeEdited(text, m_file);
    if (!inside || !writeFileAtomically(path, bytes)) {
        info(QStringLiteral("保存") + m_editedPath + QStringLiteral("数据失败"), boxes::Error);
        return;
    }
    m_file = textfile::decode(bytes);
    m_page.editor.box->document()->setModified(false);
    info(QStringLiteral("保存") + m_editedPath + QStringLiteral("数据成功"), boxes::Success);
    m_browser.showInnerPage(filespage::BrowserPage);
    m_browser.listFolder();
}

void TextEditor::cancelEdit()
{
    boxes::askConfirm(CancelQuestion, Title);
}
