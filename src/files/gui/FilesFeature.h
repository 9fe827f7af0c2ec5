#pragma once

#include "files/gui/FilesPage.h"
#include "ui/Feature.h"

class FolderBrowser;
class TextEditor;
class QWidget;

// The file editing page (page 3, "在线编辑"): the server folder browser with its rename and create
// forms, and the text editor. Every click on "文件编辑" returns the browser to the server folder.
class FilesFeature : public Feature {
    Q_OBJECT

public:
    explicit FilesFeature(const FeatureContext& context);

    FolderBrowser* browser() const { return m_browser; }
    TextEditor* editor() const { return m_editor; }
    // The editor's text box 超级编辑框1, where a click on the console sends the caret.
    QWidget* editorBox() const;

private:
    filespage::Controls m_page;
    FolderBrowser* m_browser = nullptr;
    TextEditor* m_editor = nullptr;
};
