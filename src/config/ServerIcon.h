#pragma once

#include <QString>

// panel/server/server-icon.png, the picture the game server shows in the players' server list. The
// launcher moves a chosen PNG file there and deletes it; it never reads the picture's header (the
// server wants 64 x 64 pixels, which the page only states).
namespace servericon {

QString iconPath();

// Whether the chosen file's name (after the last "/" or "\") ends in the letters "png", exactly in
// that case; a dot before them is not required.
bool hasPngName(const QString& chosenPath);

// Moves the chosen file to the icon's place, replacing an icon already there. On failure the chosen
// file stays where it was and the icon in place is unchanged. May take as long as a copy across file
// systems: call it off the user-interface thread.
bool moveIntoPlace(const QString& chosenPath);

enum class DeleteResult { Missing, Deleted, Failed };
DeleteResult deleteIcon();

} // namespace servericon
