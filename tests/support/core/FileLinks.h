#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#ifdef Q_OS_WIN
#include <string>
#include <windows.h>
#endif

// Makes `link` a symbolic link to `target` (absolute, or relative to the link's folder), the kind of
// link a user or a server leaves in a folder. On Windows QFile::link makes a shell shortcut instead:
// a file of its own bytes that the file system never follows, so the system's symbolic link is made
// there. False where the system makes none: Wine 8's CreateSymbolicLinkW reports success and creates
// nothing (and it sets no junction either), and Windows refuses a user without developer mode.
inline bool makeSymbolicLink(const QString& target, const QString& link)
{
#ifdef Q_OS_WIN
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (QFileInfo(QDir(QFileInfo(link).path()), target).isDir())
        flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    const std::wstring from = QDir::toNativeSeparators(link).toStdWString();
    const std::wstring to = QDir::toNativeSeparators(target).toStdWString();
    if (!::CreateSymbolicLinkW(from.c_str(), to.c_str(), flags))
        return false;
    const DWORD attributes = ::GetFileAttributesW(from.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
    return QFile::link(target, link);
#endif
}

// A system folder outside every test's folders, for a link that leads far out.
inline QString systemFolder()
{
#ifdef Q_OS_WIN
    return QDir::rootPath();
#else
    return QStringLiteral("/etc");
#endif
}

// Ends a test that needs links where the system makes none (see makeSymbolicLink): a skip on
// Windows, a failure elsewhere.
#ifdef Q_OS_WIN
#define NO_LINKS_HERE() QSKIP("this system makes no symbolic links (Wine 8 creates none)")
#else
#define NO_LINKS_HERE() QFAIL("no symbolic link could be made")
#endif

// Makes the link, or ends the test as NO_LINKS_HERE does.
#define LINK_OR_SKIP(target, link)                                                                           \
    do {                                                                                                     \
        if (!makeSymbolicLink((target), (link)))                                                             \
            NO_LINKS_HERE();                                                                                 \
    } while (false)

// Makes the link where the system can; elsewhere than on Windows a failure fails the test. For a
// test whose checks hold with or without the link.
#ifdef Q_OS_WIN
#define LINK_IF_POSSIBLE(target, link) static_cast<void>(makeSymbolicLink((target), (link)))
#else
#define LINK_IF_POSSIBLE(target, link) QVERIFY(makeSymbolicLink((target), (link)))
#endif
