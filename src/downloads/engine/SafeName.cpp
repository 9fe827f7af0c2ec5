/*
 * Turns a suggested name or an address into a single file name for the save folder, and builds
 * numbered variants of it. baseNameFromAddress strips the scheme, query, fragment and host, takes
 * the last path segment and percent-decodes it before safeBaseName. Decoding first means an
 * encoded "%2F" becomes a real slash, and safeBaseName then cuts the name at it.
 */
#include "downloads/engine/SafeName.h"

namespace xl {
namespace {

// 255 bytes is the usual limit of a name; ".cfg.tmp" and a " (999)" number must still fit.
constexpr std::size_t kMaxNameBytes = 200;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs two hex digits after '%': "a%2Fb" becomes "a/b", while "%zz" and a trailing "%4"
        // stay as they are.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Cuts at `limit` bytes without splitting a UTF-8 sequence.
std::string cutUtf8(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    // text[end] exists because the text is longer than limit. A continuation byte (10xxxxxx) there
    // means a sequence straddles the cut, so the cut moves back to its lead byte: a two-byte
    // character at 199-200 with limit 200 gives 199 bytes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

std::string safeBaseName(const std::string& name)
{
    const std::size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string clean;
    for (char c : base) {
        // Bytes of 0x80 and above stay, so UTF-8 names survive; only 0x00-0x1F and 0x7F go.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            clean += c;
    }
    // Trailing spaces and dots make names that other systems cannot open; they carry no meaning.
    while (!clean.empty() && (clean.back() == ' ' || clean.back() == '.'))
        clean.pop_back();
    while (!clean.empty() && clean.front() == ' ')
        clean.erase(clean.begin());
    clean = cutUtf8(clean, kMaxNameBytes);
    if (clean.empty() || clean == "." || clean == "..")
        return "download";
    return clean;
}

std::string baseNameFromAddress(const std::string& address)
{
    std::string rest = address;
    // Without "://" the text is taken as host followed by path.
    const std::size_t scheme = rest.find("://");
    if (scheme != std::string::npos)
        rest = rest.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("?#"));
    const std::size_t pathStart = rest.find('/');
    const std::string path = pathStart == std::string::npos ? std::string() : rest.substr(pathStart);
    const std::size_t last = path.find_last_of('/');
    const std::string segment = last == std::string::npos ? path : path.substr(last + 1);
    return safeBaseName(percentDecoded(segment));
}

std::string numberedName(const std::string& name, int n)
{
    const std::string number = " (" + std::to_string(n) + ")";
    const std::size_t dot = name.find_last_of('.');
    // Only the last dot counts: "a.tar.gz" becomes "a.tar (1).gz", and ".bashrc" becomes ".bashrc
    // (1)".
    if (dot == std::string::npos || dot == 0)
        return name + number;
    return name.substr(0, dot) + number + name.substr(dot);
}

} // namespace xl
