/*
 * Builds the file page's controls on the window's Files page, then the folder browser and the text
 * editor, which is given the browser; the Files navigation action sends the browser home.
 */
#include "files/gui/FilesFeature.h"

#include "files/gui/FolderBrowser.h"
#include "files/gui/TextEditor.h"
#include "ui/MainWindow.h"
#include "ui/Navigation.h"

#include <QPlainTextEdit>

FilesFeature::FilesFeature(const FeatureContext& context)
    : m_page(filespage::build(context.window.page(Page::Files)))
{
    m_browser = new FolderBrowser(m_page, this);
    m_editor = new TextEditor(m_page, *m_browser, this);
    FolderBrowser* browser = m_browser;
    context.navigation.setPageAction(Page::Files, [browser] { browser->goHome(); });
}

QWidget* FilesFeature::editorBox() const
{
    return m_page.editor.box;
}
