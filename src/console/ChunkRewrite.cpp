#include "console/ChunkRewrite.h"

#include <QStringList>
#include <QStringMatcher>

namespace {

// Printed by every server in offline mode, several times per start; they would only alarm.
const QStringList OfflineNotices = {
    QStringLiteral("The server will make no attempt to authenticate usernames. Beware."),
    QStringLiteral("While this makes the game possible to play without internet access, it also opens up "
                   "the ability for hackers to connect with any username they choose."),
    QStringLiteral("To change this, set \"online-mode\" to \"true\" in the server.properties file."),
    QStringLiteral("**** SERVER IS RUNNING IN OFFLINE/INSECURE MODE!"),
};

// An old mod loader started without its launch wrapper prints this trace and dies; the trace
// explains nothing to the operator.
const QString ModLoaderTrace =
    QStringLiteral("java.lang.ClassNotFoundException: net.minecraft.launchwrapper.Launch\r\n"
                   "\tat java.net.URLClassLoader.findClass(Unknown Source)\r\n"
                   "\tat java.lang.ClassLoader.loadClass(Unknown Source)\r\n"
                   "\tat sun.misc.Launcher$AppClassLoader.loadClass(Unknown Source)\r\n"
                   "\tat java.lang.ClassLoader.loadClass(Unknown Source)\r\n"
                   "\tat java.lang.Class.forName0(Native Method)\r\n"
                   "\tat java.lang.Class.forName(Unknown Source)\r\n"
                   "\tat cpw.mods.fml.relauncher.ServerLaunchWrapper.run(ServerLaunchWrapper.java:25)\r\n"
                   "\tat cpw.mods.fml.relauncher.ServerLaunchWrapper.main(ServerLaunchWrapper.java:12)");

struct Rewrite {
    QString from;
    QString to;
};

// The Sponge forms first: " INFO]:" would otherwise never see them, and " INFO] [Sponge]:" must not
// keep its "[Sponge]:".
const Rewrite LevelMarkers[] = {
    {QStringLiteral(" INFO] [Sponge]:"), QStringLiteral(" 信息]")},
    {QStringLiteral(" WARN] [Sponge]:"), QStringLiteral(" 警告]")},
    {QStringLiteral(" ERROR] [Sponge]:"), QStringLiteral(" 错误]")},
    {QStringLiteral(" INFO]:"), QStringLiteral(" 信息]")},
    {QStringLiteral(" WARN]:"), QStringLiteral(" 警告]")},
    {QStringLiteral(" ERROR]:"), QStringLiteral(" 错误]")},
};

struct LevelWord {
    QString word;
    quint32 rgb;
};

const LevelWord LevelWords[] = {
    {QStringLiteral("信息"), consolecolor::Info},
    {QStringLiteral("警告"), consolecolor::Warning},
    {QStringLiteral("错误"), consolecolor::Problem},
};

// The longer form first: a vanilla server prints `For help, type "help" or "?"`.
const QString CompletionHelpTexts[] = {
    QStringLiteral("s)! For help, type \"help\" or \"?\""),
    QStringLiteral("s)! For help, type \"help\""),
};

const QString MissingLibraryTrigger =
    QStringLiteral("We appear to be missing one or more essential library files.");
const QString MissingLibraryFollowUp =
    QStringLiteral("You will need to add them to your server before FML and Forge will run successfully.");

// Case folding as a case-insensitive match does it: the ASCII letters by hand (almost every
// character of a server's output), the rest by Qt, for the few that fold to an ASCII letter
// (U+212A KELVIN SIGN folds to "k").
QString caseFolded(const QString& text)
{
    QString folded(text.size(), Qt::Uninitialized);
    const QChar* in = text.constData();
    QChar* out = folded.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = in[i].unicode();
        if (c < 0x80)
            out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
        else
            out[i] = in[i].toCaseFolded();
    }
    return folded;
}

bool shouldDrop(const QString& chunk)
{
    // Matchers built once: the reader tests every chunk of a flood against them. Folding the chunk
    // once and matching exactly is much cheaper than four case-insensitive searches.
    static const QList<QStringMatcher> notices = [] {
        QList<QStringMatcher> matchers;
        for (const QString& notice : OfflineNotices)
            matchers.append(QStringMatcher(caseFolded(notice)));
        return matchers;
    }();
    const QString folded = caseFolded(chunk);
    for (const QStringMatcher& notice : notices) {
        if (notice.indexIn(folded) >= 0)
            return true;
    }
    // Both forms of the trace start with its first line; most chunks lack it.
    static const QString traceStart = ModLoaderTrace.left(ModLoaderTrace.indexOf(QLatin1Char('\r')));
    if (!chunk.contains(traceStart))
        return false;
    if (chunk.contains(ModLoaderTrace))
        return true;
    // A server on this system ends its lines with "\n" alone.
    static const QString bareLineEndTrace =
        QString(ModLoaderTrace).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return chunk.contains(bareLineEndTrace);
}

void appendColoured(ConsoleLines& out, const QString& chunk)
{
    for (const LevelWord& level : LevelWords) {
        if (!chunk.contains(level.word))
            continue;
        qsizetype from = 0;
        for (qsizetype at = chunk.indexOf(level.word); at >= 0; at = chunk.indexOf(level.word, from)) {
            if (at > from)
                out.append({consolecolor::Ordinary, chunk.mid(from, at - from)});
            out.append({level.rgb, level.word});
            from = at + level.word.size();
        }
        if (from < chunk.size())
            out.append({consolecolor::Ordinary, chunk.mid(from)});
        return;
    }
    if (!chunk.isEmpty())
        out.append({consolecolor::Ordinary, chunk});
}

} // namespace

QString replaceAll(const QString& text, const QString& search, const QString& replacement)
{
    if (search.isEmpty())
        return text;
    // Looking again from the replacement's start would find the search text inside it forever.
    const qsizetype resumeOffset = replacement.contains(search) ? replacement.size() : 0;
    QString result = text;
    for (qsizetype at = result.indexOf(search); at >= 0; at = result.indexOf(search, at + resumeOffset))
        result.replace(at, search.size(), replacement);
    return result;
}

namespace chunkrewrite {
namespace {

ConsoleLines missingLibraryRuns(QString& text)
{
    ConsoleLines out;
    if (text.contains(MissingLibraryTrigger)) {
        out.append({consolecolor::Problem, QStringLiteral("错误分析: ")});
        out.append({consolecolor::Ordinary,
                    QStringLiteral("我们在开服过程中检测到服务器文件夹中缺少 library（lib库） 文件夹.\r\n")});
        if (text.contains(MissingLibraryFollowUp)) {
            text.clear();
            out.append({consolecolor::Problem, QStringLiteral("纠正错误: ")});
            out.append({consolecolor::Ordinary,
                        QStringLiteral("你需要将 library（lib库）添加到服务器文件夹 /panel/server/ "
                                       "中，FML 和 Forge 才能运行成功.")});
        }
    }
    return out;
}

// replaceAll for a level marker, in one pass instead of one move of the text's tail per occurrence.
// The same result: no marker's replacement holds a marker, or starts one with the text after it
// (each replacement ends in "]", each marker starts with a blank).
QString replaceMarker(const QString& text, const Rewrite& marker)
{
    qsizetype at = text.indexOf(marker.from);
    if (at < 0)
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    for (; at >= 0; at = text.indexOf(marker.from, from)) {
        result.append(QStringView(text).mid(from, at - from));
        result.append(marker.to);
        from = at + marker.from.size();
    }
    result.append(QStringView(text).mid(from));
    return result;
}

// The notices, markers and words a chunk is looked at for, in one matcher; bit i of its mask is
// pattern i. The notices are matched with the letter case folded, everything else exactly.
enum ChunkPattern {
    FirstNotice = 0,
    TraceStart = 4,
    DoneWord,
    StartedWord,
    FirstMarker,
    MissingLibrary = FirstMarker + 6,
};
constexpr quint64 bit(int pattern)
{
    return quint64(1) << pattern;
}
constexpr quint64 NoticeBits = bit(0) | bit(1) | bit(2) | bit(3);

const PatternMatcher& chunkMatcher()
{
    static const PatternMatcher matcher = [] {
        QStringList patterns = OfflineNotices;
        patterns << ModLoaderTrace.left(ModLoaderTrace.indexOf(QLatin1Char('\r'))) << QStringLiteral("Done")
                 << QStringLiteral("启动完成");
        for (const Rewrite& marker : LevelMarkers)
            patterns << marker.from;
        patterns << MissingLibraryTrigger;
        QList<bool> exact(patterns.size(), true);
        for (int i = 0; i < OfflineNotices.size(); ++i)
            exact[FirstNotice + i] = false;
        PatternMatcher built;
        built.build(patterns, PatternMatcher::Case::Folded, exact);
        return built;
    }();
    return matcher;
}

// The first of the two-character words "信息", "警告", "错误" at or after `from`: a search for the
// first character (which Qt does many units at a time) and a look at the next one. The general
// search of a two-character text costs several times more on a flood of lines.
qsizetype indexOfWord(QStringView text, const QString& word, qsizetype from)
{
    const QChar first = word.at(0);
    const QChar second = word.at(1);
    for (qsizetype at = text.indexOf(first, from); at >= 0; at = text.indexOf(first, at + 1)) {
        if (at + 1 < text.size() && text.at(at + 1) == second)
            return at;
    }
    return -1;
}

// appendColoured, with the words found by indexOfWord.
void appendColouredQuickly(ConsoleLines& out, const QString& chunk)
{
    for (const LevelWord& level : LevelWords) {
        qsizetype at = indexOfWord(chunk, level.word, 0);
        if (at < 0)
            continue;
        qsizetype from = 0;
        for (; at >= 0; at = indexOfWord(chunk, level.word, from)) {
            if (at > from)
                out.append({consolecolor::Ordinary, chunk.mid(from, at - from)});
            out.append({level.rgb, level.word});
            from = at + level.word.size();
        }
        if (from < chunk.size())
            out.append({consolecolor::Ordinary, chunk.mid(from)});
        return;
    }
    if (!chunk.isEmpty())
        out.append({consolecolor::Ordinary, chunk});
}

} // namespace

ConsoleLines plain(const QString& chunk, std::atomic<bool>& startupDone, const Translations& language)
{
    if (chunk.isEmpty() || shouldDrop(chunk))
        return {};

    QString text = chunk;
    if (!startupDone.load() &&
        (text.contains(QStringLiteral("Done")) || text.contains(QStringLiteral("启动完成")))) {
        startupDone.store(true);
        // "[12:00:00 INFO]: Done (3.2s)! For help, type "help"" becomes
        // "[12:00:00 信息] 已开服，耗时 [3.2s] 输入“help”或“?” 查看帮助". A vanilla server adds
        // ` or "?"`, which the Chinese text already says; left alone it would dangle behind it.
        text = replaceAll(text, QStringLiteral("Done ("), QStringLiteral("已开服，耗时 ["));
        for (const QString& help : CompletionHelpTexts)
            text = replaceAll(text, help, QStringLiteral("s] 输入“help”或“?” 查看帮助"));
    }

    for (const Rewrite& marker : LevelMarkers)
        text = replaceAll(text, marker.from, marker.to);

    ConsoleLines out = missingLibraryRuns(text);
    for (const LanguageFileCache::Translation& entry : language) {
        if (text.contains(entry.phrase))
            text = replaceAll(text, entry.phrase, entry.translation);
    }
    appendColoured(out, text);
    return out;
}

PatternMatcher phraseMatcher(const Translations& language)
{
    QStringList phrases;
    phrases.reserve(language.size());
    for (const LanguageFileCache::Translation& entry : language)
        phrases << entry.phrase;
    PatternMatcher matcher;
    matcher.build(phrases);
    return matcher;
}

ConsoleLines matched(const QString& chunk, std::atomic<bool>& startupDone, const Translations& language,
                     const PatternMatcher& phrases)
{
    if (chunk.isEmpty())
        return {};
    const quint64 found = chunkMatcher().presentMask(chunk);
    if (found & NoticeBits)
        return {};
    const bool startupLine = !startupDone.load() && (found & (bit(DoneWord) | bit(StartedWord)));
    if (startupLine || (found & (bit(TraceStart) | bit(MissingLibrary))))
        return plain(chunk, startupDone, language);

    // No marker's replacement forms another marker, and none removes the missing-library text: the
    // markers found in the chunk are all there are to replace, and there is nothing to explain.
    QString text = chunk;
    for (int i = 0; i < int(std::size(LevelMarkers)); ++i) {
        if (found & bit(FirstMarker + i))
            text = replaceMarker(text, LevelMarkers[i]);
    }

    // A phrase is searched for in the text as the phrases before it left it: after each
    // replacement the matcher looks again for the next phrase present, from the following one on.
    if (phrases.isBuilt() && phrases.patternCount() == language.size()) {
        for (int next = phrases.firstPresent(text); next >= 0; next = phrases.firstPresent(text, next + 1))
            text = replaceAll(text, language[next].phrase, language[next].translation);
    } else {
        for (const LanguageFileCache::Translation& entry : language) {
            if (text.contains(entry.phrase))
                text = replaceAll(text, entry.phrase, entry.translation);
        }
    }
    ConsoleLines out;
    appendColouredQuickly(out, text);
    return out;
}

} // namespace chunkrewrite
