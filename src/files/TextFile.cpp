#include "files/TextFile.h"

#include "platform/CodePage.h"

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
    result.text = withNewlines(result.text);
    return result;
}

QByteArray encode(const QString& text, Encoding encoding, LineEnds lineEnds)
{
    QString lines = withNewlines(text);
    if (lineEnds == LineEnds::CrLf)
        lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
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

bool hasRefusedEnding(const QString& name)
{
    static const char* const endings[] = {".dat", ".jar", ".dat_old", ".lock", ".mca", ".log.gz"};
    for (const char* ending : endings)
        if (name.endsWith(QLatin1String(ending), Qt::CaseSensitive))
            return true;
    return false;
}

} // namespace textfile
