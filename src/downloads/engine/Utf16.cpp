/*
 * Converts text between UTF-8 and fixed-size UTF-16LE byte fields. UTF-8 input is first decoded
 * into code points, with each malformed byte turned into U+FFFD, and then encoded as surrogate
 * pairs or single units. In the other direction, UTF-16 units are read up to a NUL or the end of
 * the field and encoded back to UTF-8.
 */
#include "downloads/engine/Utf16.h"

#include <cstring>
#include <vector>

namespace xl {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::vector<char32_t> decodeUtf8(const std::string& text)
{
    // These are the smallest values that 1, 2, 3 and 4 byte sequences may carry, so an overlong
    // encoding such as C0 80 for NUL is rejected.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    std::vector<char32_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = s[i];
        const int extra = b < 0x80             ? 0
                          : (b & 0xE0) == 0xC0 ? 1
                          : (b & 0xF0) == 0xE0 ? 2
                          : (b & 0xF8) == 0xF0 ? 3
                                               : -1;
        // The whole sequence must lie inside the text, so a multibyte lead byte near the end is a
        // failure and never reads past it.
        bool ok = extra >= 0 && i + extra < n;
        // The mask keeps the lead byte's payload bits. For C3 A9 it keeps 0x03, then the loop adds
        // 0x29, giving (0x03 << 6) | 0x29 = 0xE9.
        char32_t c = ok ? char32_t(b & (0x7F >> extra)) : 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (s[i + k] & 0x3F);
        }
        if (!ok || c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(kReplacement);
            // Only one byte is skipped, so each bad byte yields its own U+FFFD and the byte after
            // it is tried again as a lead.
            ++i;
            continue;
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

} // namespace

std::string utf16FieldToUtf8(const unsigned char* field, std::size_t fieldBytes)
{
    std::string out;
    const std::size_t units = fieldBytes / 2;
    for (std::size_t i = 0; i < units; ++i) {
        // Each unit is little-endian: the low byte comes first.
        const char16_t u = static_cast<char16_t>(field[2 * i] | (field[2 * i + 1] << 8));
        if (u == 0)
            break;
        // A high surrogate in the last unit has no partner and falls through to the replacement
        // below.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const char16_t low = static_cast<char16_t>(field[2 * i + 2] | (field[2 * i + 3] << 8));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        appendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : char32_t(u));
    }
    return out;
}

void utf8ToUtf16Field(const std::string& text, unsigned char* field, std::size_t fieldBytes)
{
    std::memset(field, 0, fieldBytes);
    if (fieldBytes < 2)
        return;
    // A 10-byte field holds 4 units of text and a NUL. With an odd size, the spare last byte stays
    // zero.
    const std::size_t capacity = fieldBytes / 2 - 1; // one unit stays for the NUL
    std::size_t used = 0;
    auto put = [&](char16_t u) {
        field[2 * used] = static_cast<unsigned char>(u & 0xFF);
        field[2 * used + 1] = static_cast<unsigned char>(u >> 8);
        ++used;
    };
    for (char32_t c : decodeUtf8(text)) {
        if (c >= 0x10000) {
            // A character that needs two units and does not fit ends the text there rather than
            // leaving half a pair.
            if (used + 2 > capacity)
                break;
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            if (used + 1 > capacity)
                break;
            put(static_cast<char16_t>(c));
        }
    }
}

} // namespace xl
