#pragma once

#include <string>

namespace xl {

// The file name a download is saved under, reduced to a plain name inside the save folder: the part
// after the last '/' or '\', without control characters, never "." or "..", never empty ("download"
// then), and short enough for the ".td" and ".cfg" files beside it.
std::string safeBaseName(const std::string& name);

// The name an address names: its path's last segment, percent-decoded (the query and fragment do not
// count), made safe with safeBaseName.
std::string baseNameFromAddress(const std::string& address);

// "name.jar" -> "name (n).jar"; a name without an extension (or only a leading dot) gets " (n)" at
// its end.
std::string numberedName(const std::string& name, int n);

} // namespace xl
