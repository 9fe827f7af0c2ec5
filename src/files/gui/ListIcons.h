#pragma once

#include <QIcon>

// The two images of the server folder list, drawn once: index 0 a folder, index 1 a file.
namespace listicons {
QIcon folder();
QIcon file();
} // namespace listicons
