#pragma once

#include <QString>

// Desktop-shell operations: where the user's desktop is, and opening a folder, file or address with
// the user's default program.
namespace shell {

// The XDG desktop directory (XDG_DESKTOP_DIR from user-dirs.dirs or the environment, as
// xdg-user-dir reads it), else ~/Desktop, else home; on Windows the Desktop known folder. The
// override, when set, wins.
QString desktopFolder();
// For tests: no variable redirects the Windows known folder, and under Wine it is a link to the
// Linux home itself, so a test that downloads to the desktop names a folder of its own here.
// Empty returns to the system's desktop.
void setDesktopOverride(const QString& folder);

// Opens a folder, file or web address with xdg-open, detached. Returns false when it cannot start.
bool openWithDefaultProgram(const QString& pathOrUrl);

} // namespace shell
