#pragma once

#include <cstddef>
#include <string>

namespace xl {

// Reads a NUL-terminated UTF-16LE text from a field of `fieldBytes` bytes (the text ends at the
// field's end when it holds no NUL) and returns it as UTF-8. Unpaired surrogates become U+FFFD.
std::string utf16FieldToUtf8(const unsigned char* field, std::size_t fieldBytes);

// Writes `text` (UTF-8; invalid bytes become U+FFFD) into a field of `fieldBytes` bytes as
// UTF-16LE, NUL-terminated and zero-filled, cut at the field's size without splitting a pair.
void utf8ToUtf16Field(const std::string& text, unsigned char* field, std::size_t fieldBytes);

} // namespace xl
