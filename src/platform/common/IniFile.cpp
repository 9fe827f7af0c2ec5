/*
 * Reads and writes the launcher's profile files. Reading decodes the whole file through
 * codepage::fromGbkExtended, splits it into lines and scans them for the section and key. Writing
 * first rejects names and values that could not be read back, then reads the current file. A
 * missing file counts as empty. The lines are held twice, as decoded text to find positions and as
 * raw bytes to write, so lines that are not touched keep their exact bytes. setEntry edits both
 * lists in step, and the bytes are joined with CRLF and given to writeFileAtomically.
 */
#include "platform/common/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/Logging.h"

#include <QByteArrayList>
#include <QStringList>

namespace ini {
namespace {

// CRLF and lone CR both become LF. The empty piece after a final line break is dropped, so
// "a\r\nb\r\n" gives two lines, not three; splitByteLines must count the same way.
QStringList splitLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// The same split on the bytes. CR and LF never occur inside a GBK or GB18030 character (their
// second and fourth bytes are at least 0x30), so line k of the bytes is line k of the text.
QByteArrayList splitByteLines(QByteArray bytes)
{
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    QByteArrayList lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// A file larger than MaxFileSize comes back as not ok, so it reads as empty and is never
// rewritten.
FileRead readSettingsFile(const QString& path)
{
    return readFile(path, MaxFileSize);
}

// The section name of a "[name]" line, or a null string for any other line.
QString sectionOf(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return {};
}

// Splits at the first '=', so a value may itself hold '='. A value's quotes are stripped only as a
// matching pair: "'x'" gives x, while "\"x'" is kept whole.
bool keyMatches(const QString& line, const QString& key, QString* value)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    if (line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    if (value) {
        QString v = line.mid(eq + 1).trimmed();
        if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) ||
                              (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return true;
}

bool sameName(const QString& a, const QString& b)
{
    // Only b is trimmed here, since a comes from sectionOf, which already trims.
    return a.compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The first match wins. Lines before any header never match. A header of the same name appearing
// again turns the search back on, so a key in a second "[s]" block is still found.
QString valueInLines(const QStringList& lines, const QString& section, const QString& key)
{
    bool inSection = false;
    for (const QString& line : lines) {
        const QString name = sectionOf(line);
        if (!name.isNull()) {
            inSection = sameName(name, section);
            continue;
        }
        QString value;
        if (inSection && keyMatches(line, key, &value))
            return value;
    }
    return {};
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Sets one key in the file's lines, held both as text (to find the place) and as bytes (what is
// written). Returns false when the entry cannot be encoded.
bool setEntry(QStringList* lines, QByteArrayList* raw, const QString& section, const QString& key,
              const QString& value)
{
    bool lossless = true;
    // The entry is encoded before anything is changed, so an unencodable value returns with both
    // lists untouched.
    const QByteArray entry = codepage::toGbkExtended(key + QLatin1Char('=') + value, &lossless);
    if (!lossless)
        return false;
    qsizetype sectionStart = -1; // index of the section's header line
    // New keys go after the last non-blank line. For "[a]","x=1","","[b]", adding y lands at index
    // 2, which keeps the blank line that separates it from [b].
    qsizetype lastEntry = -1;    // last non-blank line inside the section
    for (qsizetype i = 0; i < lines->size(); ++i) {
        const QString name = sectionOf(lines->at(i));
        if (!name.isNull()) {
            // Only the first block of a matching section is searched or extended here, even if the
            // reader would also look at a later block.
            if (sectionStart >= 0)
                break; // the next section begins; the key was not in ours
            if (sameName(name, section)) {
                sectionStart = i;
                lastEntry = i;
            }
            continue;
        }
        if (sectionStart < 0)
            continue;
        if (keyMatches(lines->at(i), key, nullptr)) {
            (*lines)[i] = key + QLatin1Char('=') + value;
            (*raw)[i] = entry;
            return true;
        }
        if (!lines->at(i).trimmed().isEmpty())
            lastEntry = i;
    }
    if (sectionStart >= 0) {
        lines->insert(lastEntry + 1, key + QLatin1Char('=') + value);
        raw->insert(lastEntry + 1, entry);
        return true;
    }
    // With no such section, a header and the entry are appended at the end of the file.
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    const QByteArray headerBytes = codepage::toGbkExtended(header, &lossless);
    if (!lossless)
        return false;
    lines->append(header);
    raw->append(headerBytes);
    lines->append(key + QLatin1Char('=') + value);
    raw->append(entry);
    return true;
}

} // namespace

QString readValue(const QString& path, const QString& section, const QString& key)
{
    const FileRead file = readSettingsFile(path);
    if (!file.ok())
        return {};
    return valueInLines(splitLines(codepage::fromGbkExtended(file.bytes)), section, key);
}

QString valueIn(const QString& fileText, const QString& section, const QString& key)
{
    return valueInLines(splitLines(fileText), section, key);
}

namespace {

WriteResult tryWriteValues(const QString& path, const QString& section,
                           const QList<std::pair<QString, QString>>& values)
{
    // Every check runs before the file is read, so rejected input costs no disk access.
    if (hasLineBreak(section))
        return WriteResult::LineBreak;
    for (const auto& [key, value] : values) {
        if (hasLineBreak(key) || hasLineBreak(value))
            return WriteResult::LineBreak;
        if (key.contains(QLatin1Char('=')) || key.trimmed().startsWith(QLatin1Char('[')))
            return WriteResult::BadKey;
    }
    const FileRead file = readSettingsFile(path);
    // A missing file goes on with empty bytes: no lines exist, and setEntry appends the section.
    if (!file.ok() && file.status != ReadStatus::Missing)
        return WriteResult::Unreadable;

    QStringList lines = splitLines(codepage::fromGbkExtended(file.bytes));
    QByteArrayList raw = splitByteLines(file.bytes);
    // If the counts differ, the byte lines no longer pair with the text lines, so every line is
    // re-encoded from its decoded text.
    if (raw.size() != lines.size()) // not expected; then every line is written as decoded
        raw.clear();
    if (raw.isEmpty()) {
        for (const QString& line : std::as_const(lines))
            raw.append(codepage::toGbkExtended(line));
    }
    // Pairs are applied in order, so a repeated key takes its last value. Any failure returns
    // before writing, so the file gets all the values or none.
    for (const auto& [key, value] : values) {
        if (!setEntry(&lines, &raw, section, key, value))
            return WriteResult::Unencodable;
    }
    // Always ends in CRLF, so a file that used bare LF is rewritten with CRLF even when no value
    // changes.
    QByteArray bytes = raw.join("\r\n");
    bytes += "\r\n";
    return writeFileAtomically(path, bytes) ? WriteResult::Written : WriteResult::WriteFailed;
}

const char* resultText(WriteResult result)
{
    switch (result) {
    case WriteResult::Written:
        return "written";
    case WriteResult::LineBreak:
        return "a line break in a key or value";
    case WriteResult::BadKey:
        return "a key that could not be read back";
    case WriteResult::Unencodable:
        return "text no code page can store";
    case WriteResult::Unreadable:
        return "the file could not be read";
    case WriteResult::WriteFailed:
        return "the file could not be written";
    }
    return "?";
}

} // namespace

WriteResult writeValues(const QString& path, const QString& section,
                        const QList<std::pair<QString, QString>>& values)
{
    const WriteResult result = tryWriteValues(path, section, values);
    // Only failures are logged, and only at info level under velk.files.
    if (result != WriteResult::Written)
        qCInfo(filesLog) << "settings not written:" << path << section << resultText(result);
    return result;
}

bool writeValue(const QString& path, const QString& section, const QString& key, const QString& value)
{
    return writeValues(path, section, {{key, value}}) == WriteResult::Written;
}

} // namespace ini
