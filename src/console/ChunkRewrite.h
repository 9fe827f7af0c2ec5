#pragma once

#include "console/ConsoleLine.h"
#include "console/LanguageFileCache.h"
#include "console/PatternMatcher.h"

#include <QString>

#include <atomic>

// `text` with every occurrence of `search` replaced, left to right (letter case respected). The
// search resumes where the replacement was put, so a replacement that forms a new occurrence with
// the text after it is replaced again; a replacement that holds the search text itself is skipped
// over instead, which would otherwise never end. An empty search text changes nothing.
QString replaceAll(const QString& text, const QString& search, const QString& replacement);

// The rewriting of one chunk of server output into coloured runs, in two forms that give the same
// runs for every chunk, start-up flag and language file:
//  - plain: each notice, marker and phrase searched for on its own, one after the other, as the
//    rules read; kept as the reference that the fast form is checked against (fuzz/);
//  - matched: one pass of a matcher over the chunk finds which notices and markers it holds, and one
//    pass of the language file's phrase matcher which phrase comes next; a chunk that needs one of
//    the rare rewrites (the start-up line, the mod loader's trace, the missing library) takes the
//    plain form.
namespace chunkrewrite {

using Translations = QList<LanguageFileCache::Translation>;

ConsoleLines plain(const QString& chunk, std::atomic<bool>& startupDone, const Translations& language);

// The matcher over a language file's phrases, in file order; built once per file version.
PatternMatcher phraseMatcher(const Translations& language);

// `phrases` is phraseMatcher(language); when it could not be built (a huge file), the phrases are
// searched the plain way.
ConsoleLines matched(const QString& chunk, std::atomic<bool>& startupDone, const Translations& language,
                     const PatternMatcher& phrases);

} // namespace chunkrewrite
