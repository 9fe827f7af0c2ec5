// Console chunk processing, two ways compared: the matcher the console uses against the plain
// search of each notice, marker and phrase (the reference), for fuzzed chunks, start-up flags and
// language files whose phrases are drawn from the markers, their replacements and the chunk's own
// pieces, so that phrases overlap, chain and form each other. Every run must come out the same.
// Also the replace-all rule with fuzzed search and replacement texts (which must end).
#include "FuzzSupport.h"
#include "console/ChunkRewrite.h"
#include "console/ConsoleProcessor.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Pieces that make the rare paths and the overlaps likely.
const char* const Pieces[] = {
    " INFO]:",
    " WARN]:",
    " ERROR]:",
    " INFO] [Sponge]:",
    " 信息]",
    " 警告]",
    " 错误]",
    "信息",
    "警告",
    "错误",
    "Done (",
    "Done",
    "启动完成",
    "s)! For help, type \"help\"",
    " or \"?\"",
    "\r\n",
    "\n",
    "There are",
    "players online",
    "left the game",
    "the game",
    "ab",
    "a",
    "b",
    "[12:00:00",
    "We appear to be missing one or more essential library files.",
    "You will need to add them to your server before FML and Forge will run successfully.",
    "**** SERVER IS RUNNING IN OFFLINE/INSECURE MODE!",
    "**** server is running in offline/insecure mode!",
    "java.lang.ClassNotFoundException: net.minecraft.launchwrapper.Launch",
    "Ｋ",
    "\u212a",
    "ß",
};

QString piece(FuzzedDataProvider& input)
{
    if (input.ConsumeBool())
        return QString::fromUtf8(Pieces[input.ConsumeIntegralInRange<size_t>(0, std::size(Pieces) - 1)]);
    return QString::fromUtf8(input.ConsumeRandomLengthString(6));
}

QString text(FuzzedDataProvider& input, int maxPieces)
{
    QString out;
    const int pieces = input.ConsumeIntegralInRange(0, maxPieces);
    for (int i = 0; i < pieces; ++i)
        out += piece(input);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString search = QString::fromUtf8(input.ConsumeRandomLengthString(8));
    const QString replacement = QString::fromUtf8(input.ConsumeRandomLengthString(8));
    replaceAll(replacement + search + search, search, replacement);

    chunkrewrite::Translations language;
    const int phrases = input.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < phrases; ++i) {
        const QString phrase = text(input, 3);
        const QString translation = text(input, 3);
        if (!phrase.isEmpty() && !translation.isEmpty()) // as the language file's reader gives them
            language.append({phrase, translation});
    }
    const bool startupDone = input.ConsumeBool();
    const QString chunk = text(input, 24);

    std::atomic<bool> plainStartup{startupDone};
    std::atomic<bool> matchedStartup{startupDone};
    const ConsoleLines expected = chunkrewrite::plain(chunk, plainStartup, language);
    const ConsoleLines got =
        chunkrewrite::matched(chunk, matchedStartup, language, chunkrewrite::phraseMatcher(language));
    fuzzsupport::check(got == expected, "the matcher's runs differ from the plain search's");
    fuzzsupport::check(plainStartup.load() == matchedStartup.load(), "the start-up flag differs");
    consoleByteCount(got);
    return 0;
}
