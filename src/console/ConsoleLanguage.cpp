/*
 * Reads and writes the console's language files under panel/Console-lang. A file is GBK text with
 * a [lang] header holding a name, author and version, then a list of phrases each wrapped in
 * <velk>…</velk>, then one <phrase>translation</phrase> pair per phrase. phraseListOf pulls out
 * the list and translationIn finds one translation. Every read goes through languageFilePath,
 * which rejects some names, and readBoundedFile, which caps the size. runLanguageHousekeeping
 * writes the default file and records it as chosen when nothing is chosen yet, then returns the
 * chosen file's header.
 */
#include "console/ConsoleLanguage.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/RunDirectory.h"
#include "platform/common/IniFile.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>

namespace consolelang {
namespace {

const QString LanguageFolder = QStringLiteral("panel/Console-lang");
const QString HeaderSection = QStringLiteral("lang");
const QString OpenListTag = QStringLiteral("<velk>");
const QString CloseListTag = QStringLiteral("</velk>");
const QChar FullWidthBlank = QChar(0x3000);

// Only the ASCII space and the full-width space U+3000 count as blanks.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == FullWidthBlank;
}

// Only the two blanks go: a tab or a line end inside the tags is part of the phrase.
QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// A phrase cannot carry a double quote inside its own tag name in the file, so "#引号" stands for it.
QString tagText(const QString& phrase)
{
    QString text = phrase;
    text.replace(QStringLiteral("#引号"), QStringLiteral("\""));
    return text;
}

// An empty path, which is what a rejected name gives, yields no bytes. A file over
// MaxLanguageFileBytes yields nothing rather than its first part. The read is capped as well, in
// case the file grows after the size check.
QByteArray readBoundedFile(const QString& path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxLanguageFileBytes)
        return {};
    return file.read(MaxLanguageFileBytes);
}

} // namespace

// Rejects empty names, ".", "..", any slash or backslash and any NUL, returning an empty path;
// other names are joined under the language folder.
QString languageFilePath(const QString& fileName)
{
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..") ||
        fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) ||
        fileName.contains(QChar(0)))
        return {};
    return rundir::join(LanguageFolder + QLatin1Char('/') + fileName);
}

QByteArray defaultLanguageFileBytes()
{
    // Each row is an English phrase and its translation, in UTF-8.
    static const char* const phrases[][2] = {
        {"Unknown command. Type", "未知指令，请输入"},
        {"Stopping server", "服务器已关闭"},
        {"Starting Minecraft server on *", "启动我的世界服务器*"},
        {"Starting minecraft server version", "启动我的世界服务器版本"},
        {"Default game type", "默认游戏类型"},
        {"Stopping the server", "停止服务器"},
        {"left the game", "离开了游戏"},
        {"There are", "服务器人数"},
        {"players online", "在线玩家"},
        {"Preparing spawn area", "服务器地图生成"},
    };
    // The separator is "// " followed by 43 asterisks and " //".
    const QString separator = QStringLiteral("// ") + QString(43, QLatin1Char('*')) + QStringLiteral(" //");

    QStringList lines = {QStringLiteral("[lang]"),
                         QStringLiteral("语言名称=简体中文"),
                         QStringLiteral("翻译作者=Velk"),
                         QStringLiteral("翻译版本=1.0.0"),
                         QString(),
                         separator,
                         QString()};
    for (const auto& entry : phrases)
        lines << OpenListTag + QString::fromUtf8(entry[0]) + CloseListTag;
    lines << QString() << separator << QString();
    // Each pair reuses the phrase as its tag name, e.g. <Stopping server>服务器已关闭</Stopping server>.
    for (const auto& entry : phrases) {
        const QString phrase = QString::fromUtf8(entry[0]);
        lines << QLatin1Char('<') + phrase + QLatin1Char('>') + QString::fromUtf8(entry[1]) +
                     QStringLiteral("</") + phrase + QLatin1Char('>');
    }
    lines << QString() << separator;
    // Lines are joined with CRLF and encoded as GBK, the encoding readLanguageFileText decodes.
    return codepage::toGbk(lines.join(QStringLiteral("\r\n")));
}

LanguageHeader readHeader(const QString& fileName)
{
    // Read once, under the same size bound as the console reader: this runs every second.
    const QString text = readLanguageFileText(fileName);
    return {ini::valueIn(text, HeaderSection, QStringLiteral("语言名称")),
            ini::valueIn(text, HeaderSection, QStringLiteral("翻译作者")),
            ini::valueIn(text, HeaderSection, QStringLiteral("翻译版本"))};
}

// Scans left to right and stops at the first opening tag that has no closing tag after it.
// Duplicates are kept. A phrase that is empty after trimming is dropped, and the search resumes
// just after its opening tag.
QStringList phraseListOf(const QString& fileText)
{
    QStringList phrases;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = fileText.indexOf(OpenListTag, from);
        if (open < 0)
            break;
        const qsizetype textStart = open + OpenListTag.size();
        const qsizetype close = fileText.indexOf(CloseListTag, textStart);
        if (close < 0)
            break;
        const QString phrase = trimBlanks(fileText.mid(textStart, close - textStart));
        if (phrase.isEmpty()) {
            from = textStart;
        } else {
            phrases << phrase;
            from = close + CloseListTag.size();
        }
    }
    return phrases;
}

// Uses the first opening tag in the file. A missing opening or closing tag returns an empty
// string, the same as an empty translation. The text between the tags is not trimmed.
QString translationIn(const QString& fileText, const QString& phrase)
{
    const QString name = tagText(phrase);
    const QString openTag = QLatin1Char('<') + name + QLatin1Char('>');
    const QString closeTag = QStringLiteral("</") + name + QLatin1Char('>');
    const qsizetype open = fileText.indexOf(openTag);
    if (open < 0)
        return {};
    const qsizetype textStart = open + openTag.size();
    const qsizetype close = fileText.indexOf(closeTag, textStart);
    if (close < 0)
        return {};
    return fileText.mid(textStart, close - textStart);
}

// Each call reads and decodes the file again; nothing is cached here.
QString readLanguageFileText(const QString& fileName)
{
    return codepage::fromGbk(readBoundedFile(languageFilePath(fileName)));
}

QStringList loadPhraseList(const QString& fileName)
{
    return phraseListOf(readLanguageFileText(fileName));
}

QString findTranslation(const QString& fileName, const QString& phrase)
{
    return translationIn(readLanguageFileText(fileName), phrase);
}

// chosen is both input and output, and is set only once the default file has been written.
LanguageHeader runLanguageHousekeeping(QString& chosen)
{
    if (chosen.isEmpty()) {
        // The choice is made only once the file is really there; otherwise the next tick tries
        // again instead of leaving a chosen name that points at nothing.
        QDir().mkpath(rundir::join(LanguageFolder));
        // If the write fails, chosen stays empty. readHeader then gets an empty name, which
        // languageFilePath rejects, so no file is read.
        if (writeFileAtomically(languageFilePath(DefaultLanguageFileName), defaultLanguageFileBytes())) {
            chosen = DefaultLanguageFileName;
            settings::writePreference(settings::ConsoleLanguageKey, DefaultLanguageFileName);
        }
    }
    return readHeader(chosen);
}

} // namespace consolelang
