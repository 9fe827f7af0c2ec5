#pragma once

#include "files/TextFile.h"
#include "files/gui/FilesPage.h"

#include <QObject>

#include <functional>
#include <memory>

class FolderBrowser;
class QTextDocument;

// The text editor on page 1 of 选择夹3: opens the browser's selected file into 超级编辑框1 and saves
// it back in the encoding and line ends it was read with, by an atomic rewrite. A file with a zero
// byte, or one that is text in none of the encodings tried, opens read-only; a file that cannot be
// read, or is too large, is not opened at all, so nothing is ever saved over content never read.
class TextEditor : public QObject {
    Q_OBJECT

public:
    TextEditor(const filespage::Controls& page, FolderBrowser& browser, QObject* parent = nullptr);

    // The browser path of the open file (e.g. /plugins/x/config.yml), shown in 标签70.
    QString editedPath() const { return m_editedPath; }
    bool isReadOnly() const { return !m_file.editable(); }

    void openEditor();
    void reloadText();
    void saveText();
    void cancelEdit();

    // True while a file is being read for "编辑文件" or "刷新".
    bool isLoading() const { return m_loading; }

signals:
    // A read for "编辑文件" or "刷新" ended: the text is shown, or the reason it is not.
    void loadFinished();

private:
    // Reads and decodes the file in the background, then shows it with `show`, or says why it
    // cannot be edited at all.
    void load(const QString& browserPath, std::function<void(const textfile::Decoded&)> show);
    void showDecoded(const textfile::Decoded& decoded);
    QString fullPath() const;
    QString boxText() const;

    filespage::Controls m_page;
    FolderBrowser& m_browser;
    QString m_editedPath;
    textfile::Decoded m_file; // the open file as read: its text, encoding, line ends, readability
    bool m_loading = false;
    std::unique_ptr<QTextDocument> m_loadedDocument; // built in the background, until shown
};
