/*
 * Builds the console's coloured runs from chunks of server output and keeps the side state the
 * console reader needs. Setters on other threads store under their own lock: the language name
 * also raises an atomic flag, and the watch list sets an atomic switch. process() takes the name
 * over once per change and rebuilds the phrase matcher only when the language file's version
 * moves. It then hands the chunk to chunkrewrite::matched. Raw lines holding a watched text are
 * collected before any rewriting.
 */
#include "console/ConsoleProcessor.h"

#include "platform/CodePage.h"

#include <QMutexLocker>

ConsoleLines consoleClearedNotice(const QTime& time)
{
    return {{consolecolor::Ordinary, QLatin1Char('[') + clockText(time)},
            {consolecolor::Launcher, QStringLiteral(" 管理系统")},
            {consolecolor::Ordinary,
             QStringLiteral("] 由于控制台信息量超过 200000 长度，系统已经自动帮你清理了")}};
}

qsizetype consoleByteCount(const ConsoleLines& lines)
{
    qsizetype bytes = 0;
    for (const ConsoleLine& line : lines)
        bytes += codepage::gbkByteLength(line.text);
    return bytes;
}

void ConsoleProcessor::setLanguageName(const QString& fileName)
{
    QMutexLocker lock(&m_nameMutex);
    m_chosenName = fileName;
    // The flag is raised after the name is stored, so process() never sees the flag without the
    // new name.
    m_nameChanged.store(true);
}

void ConsoleProcessor::setWatchedTexts(const QStringList& texts)
{
    std::lock_guard lock(m_watchMutex);
    m_watchedTexts = texts;
    m_watchedLines.clear();
    m_watchTail.clear();
    // Clearing the tail drops any half line seen under the old texts; an empty list switches
    // watching off.
    m_watching.store(!texts.isEmpty());
}

QStringList ConsoleProcessor::takeWatchedLines()
{
    std::lock_guard lock(m_watchMutex);
    return std::exchange(m_watchedLines, {});
}

// Chunks may end inside a line, so the unfinished end waits for the next chunk.
void ConsoleProcessor::noteWatched(const QString& chunk)
{
    std::lock_guard lock(m_watchMutex);
    const QStringList lines = (m_watchTail + chunk).split(QLatin1Char('\n'));
    // The last split element is the text after the final '\n' and is empty when the chunk ends on
    // one. Only its last 4096 characters are carried over.
    m_watchTail = lines.last().right(4096);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        for (const QString& text : std::as_const(m_watchedTexts))
            if (lines[i].contains(text)) {
                m_watchedLines.append(lines[i].trimmed());
                // A line holding several watched texts is kept once.
                break;
            }
}

ConsoleLines ConsoleProcessor::process(const QString& chunk)
{
    if (m_watching.load() && !chunk.isEmpty())
        noteWatched(chunk);
    if (chunk.isEmpty())
        return {};
    // exchange() clears the flag before the copy, so a name set meanwhile raises it again and is
    // read at the next chunk.
    if (m_nameChanged.exchange(false)) {
        QMutexLocker lock(&m_nameMutex);
        m_languageName = m_chosenName;
    }
    const LanguageFileCache::Content& language = m_languageFile.load(m_languageName, LanguageRecheckMs);
    // Comparing versions keeps the matcher from being rebuilt for every chunk.
    if (language.version != m_phrasesVersion) {
        m_phrases = chunkrewrite::phraseMatcher(language.translations);
        m_phrasesVersion = language.version;
    }
    return chunkrewrite::matched(chunk, m_startupDone, language.translations, m_phrases);
}
