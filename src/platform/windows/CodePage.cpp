#include "platform/CodePage.h"

#include <windows.h>

// GBK is the system's code page 936, GB18030 its code page 54936.
namespace codepage {
namespace {

constexpr UINT Gbk = 936;
constexpr UINT Gb18030 = 54936;
constexpr char16_t Replacement = 0xFFFD;

const wchar_t* wide(const QString& text)
{
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

// All or nothing: false when the bytes are not valid in the code page.
bool decodeStrict(UINT codePage, const char* bytes, int size, QString* out)
{
    if (size == 0) {
        out->clear();
        return true;
    }
    const int length = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, size, nullptr, 0);
    if (length <= 0)
        return false;
    out->resize(length);
    return ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, size,
                                 reinterpret_cast<wchar_t*>(out->data()), length) == length;
}

// Encodes `text`; `exact` (when given) tells whether every character had its own form. Code page
// 54936 takes no default character, so it reports nothing and writes '?' for a lone surrogate.
QByteArray encode(UINT codePage, const wchar_t* text, int size, bool* exact = nullptr)
{
    if (exact)
        *exact = true;
    if (size == 0)
        return {};
    BOOL usedDefault = FALSE;
    const bool askDefault = codePage != Gb18030;
    const DWORD flags = askDefault ? WC_NO_BEST_FIT_CHARS : 0;
    const int length = ::WideCharToMultiByte(codePage, flags, text, size, nullptr, 0,
                                             askDefault ? "?" : nullptr, askDefault ? &usedDefault : nullptr);
    if (length <= 0) {
        if (exact)
            *exact = false;
        return QByteArray(size, '?');
    }
    QByteArray out(length, Qt::Uninitialized);
    ::WideCharToMultiByte(codePage, flags, text, size, out.data(), length, askDefault ? "?" : nullptr,
                          askDefault ? &usedDefault : nullptr);
    if (exact)
        *exact = !usedDefault;
    return out;
}

bool isGb18030FourByte(const unsigned char* p)
{
    return p[0] >= 0x81 && p[0] <= 0xFE && p[1] >= 0x30 && p[1] <= 0x39 && p[2] >= 0x81 && p[2] <= 0xFE &&
           p[3] >= 0x30 && p[3] <= 0x39;
}

// Walks GBK bytes character by character, for text the fast whole-buffer decoding refused.
// `extended` also reads GB18030's forms (what toGbkExtended writes).
QString decodeByCharacter(const QByteArray& bytes, bool extended)
{
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    QString one;
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            out += QLatin1Char(char(p[i++]));
            continue;
        }
        if (extended && i + 4 <= n && isGb18030FourByte(p + i) &&
            decodeStrict(Gb18030, bytes.constData() + i, 4, &one)) {
            out += one;
            i += 4;
            continue;
        }
        if (i + 2 <= n && (decodeStrict(Gbk, bytes.constData() + i, 2, &one) ||
                           (extended && p[i] >= 0x81 && p[i + 1] >= 0x40 &&
                            decodeStrict(Gb18030, bytes.constData() + i, 2, &one)))) {
            out += one;
            i += 2;
            continue;
        }
        out += QChar(Replacement);
        ++i;
    }
    return out;
}

} // namespace

QByteArray toGbk(const QString& text)
{
    return encode(Gbk, wide(text), int(text.size()));
}

QString fromGbk(const QByteArray& bytes)
{
    QString out;
    if (decodeStrict(Gbk, bytes.constData(), int(bytes.size()), &out))
        return out;
    out = decodeByCharacter(bytes, false);
    // A truncated character at the end is dropped (its lead byte read as U+FFFD above).
    const qsizetype complete = completePrefixLength(bytes, false);
    if (complete < bytes.size() && out.endsWith(QChar(Replacement)))
        out.chop(1);
    return out;
}

QByteArray toGbkExtended(const QString& text, bool* lossless)
{
    bool exact = true;
    QByteArray out = encode(Gbk, wide(text), int(text.size()), &exact);
    if (lossless)
        *lossless = true;
    if (exact)
        return out;
    // Character by character: GBK where it holds the character, GB18030's form where it does not.
    out.clear();
    out.reserve(text.size() * 2);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        int size = 1;
        if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
            size = 2;
        const wchar_t* unit = wide(text) + i;
        if (text[i].isSurrogate() && size == 1) {
            out += '?';
            if (lossless)
                *lossless = false;
            ++i;
            continue;
        }
        bool single = true;
        const QByteArray gbk = encode(Gbk, unit, size, &single);
        out += single ? gbk : encode(Gb18030, unit, size);
        i += size;
    }
    return out;
}

QString fromGbkExtended(const QByteArray& bytes)
{
    QString out;
    if (decodeStrict(Gbk, bytes.constData(), int(bytes.size()), &out))
        return out;
    return decodeByCharacter(bytes, true);
}

QByteArray toGb18030(const QString& text)
{
    return encode(Gb18030, wide(text), int(text.size()));
}

bool fromGb18030(const QByteArray& bytes, QString* out)
{
    return decodeStrict(Gb18030, bytes.constData(), int(bytes.size()), out);
}

} // namespace codepage
