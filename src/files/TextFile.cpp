#include "files/TextFile.h"

#include "platform/CodePage.h"

#include <QList>

#include <algorithm>

namespace textfile {
namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

LineEnds majorityLineEnds(const QByteArray& bytes)
{
    qsizetype crlf = 0;
    qsizetype lf = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n')
            continue;
        if (i > 0 && bytes[i - 1] == '\r')
            ++crlf;
        else
            ++lf;
    }
    return crlf > lf ? LineEnds::CrLf : LineEnds::Lf;
}

// What the edit box does to line breaks anyway: CRLF and a lone CR each start a new line.
QString withNewlines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The kind of each line break of `text`, in the order withNewlines() turns them into "\n".
QByteArray lineBreaksOf(const QString& text)
{
    QByteArray breaks;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            breaks += lineend::Lf;
        } else if (text[i] == u'\r') {
            const bool pair = i + 1 < text.size() && text[i + 1] == u'\n';
            breaks += pair ? lineend::CrLf : lineend::Cr;
            i += pair ? 1 : 0;
        }
    }
    return breaks;
}

QByteArray inEncoding(const QString& lines, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return lines.toUtf8();
    case Encoding::Utf8Bom:
        return Utf8Bom + lines.toUtf8();
    case Encoding::Gb18030:
        return codepage::toGb18030(lines);
    }
    return {};
}

} // namespace

Decoded decode(const QByteArray& bytes)
{
    Decoded result;
    result.lineEnds = majorityLineEnds(bytes);
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray shown = zero >= 0 ? bytes.left(zero) : bytes;
    if (bytes.startsWith(Utf8Bom) && codepage::isValidUtf8(shown)) {
        result.encoding = Encoding::Utf8Bom;
        result.text = QString::fromUtf8(shown.mid(Utf8Bom.size()));
    } else if (codepage::isValidUtf8(shown)) {
        result.encoding = Encoding::Utf8;
        result.text = QString::fromUtf8(shown);
    } else if (codepage::fromGb18030(shown, &result.text)) {
        result.encoding = Encoding::Gb18030;
    } else {
        result.encoding = Encoding::Gb18030;
        result.text = codepage::fromGbkExtended(shown);
        result.readability = Readability::NotText;
    }
    if (zero >= 0)
        result.readability = Readability::HasZeroByte;
    result.lineBreaks = lineBreaksOf(result.text);
    result.text = withNewlines(result.text);
    return result;
}

QByteArray encode(const QString& text, Encoding encoding, LineEnds lineEnds)
{
    QString lines = withNewlines(text);
    if (lineEnds == LineEnds::CrLf)
        lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return inEncoding(lines, encoding);
}

QByteArray encodeEdited(const QString& edited, const Decoded& original)
{
    const QString text = withNewlines(edited);
    const QList<QStringView> before = QStringView(original.text).split(u'\n');
    const QList<QStringView> after = QStringView(text).split(u'\n');
    if (original.lineBreaks.size() != before.size() - 1)
        return encode(text, original.encoding, original.lineEnds);

    // The lines the edit left alone: a common run at the start and one at the end. When the edit
    // kept the number of lines, the lines between them also keep their places (changed in place).
    const qsizetype common = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < common && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < common - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const qsizetype shift = before.size() - after.size();
    const char usual = original.lineEnds == LineEnds::CrLf ? lineend::CrLf : lineend::Lf;
    // The end of line `line` of the edited text, as the original line it stands for had it.
    const auto endOf = [&](qsizetype line) {
        qsizetype source = -1;
        if (line < head || shift == 0)
            source = line;
        else if (line >= after.size() - tail)
            source = line + shift;
        return source >= 0 && source < original.lineBreaks.size() ? original.lineBreaks[source] : usual;
    };

    QString out;
    out.reserve(text.size() + after.size());
    for (qsizetype line = 0; line < after.size(); ++line) {
        out += after[line];
        if (line + 1 == after.size())
            break;
        switch (endOf(line)) {
        case lineend::CrLf:
            out += QStringLiteral("\r\n");
            break;
        case lineend::Cr:
            out += u'\r';
            break;
        default:
            out += u'\n';
        }
    }
    return inEncoding(out, original.encoding);
}

bool hasRefusedEnding(const QString& name)
{
    static const char* const endings[] = {".dat", ".jar", ".dat_old", ".lock", ".mca", ".log.gz"};
    for (const char* ending : endings)
        if (name.endsWith(QLatin1String(ending), Qt::CaseSensitive))
            return true;
    return false;
}

} // namespace textfile
