#pragma once

#include "downloads/Catalog.h"

#include <QString>

// Puts a finished download where the server loads it: a core into panel/server, a plugin into
// panel/server/plugins, a mod into panel/server/mods.
namespace serverinstall {

QString targetFolder(catalog::CatalogKind kind);

enum class Outcome { Installed, Duplicate, Failed };

// Copies `file` into the kind's folder under its own name (the folder is made when missing). A file
// of that name already there is never replaced. Copies a whole core: call it off the user-interface
// thread.
Outcome install(const QString& file, catalog::CatalogKind kind);

} // namespace serverinstall
