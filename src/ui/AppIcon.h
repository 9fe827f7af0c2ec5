#pragma once

#include <QIcon>

// The launcher's own icon, in every size the desktop installs it (the rendered PNGs of
// packaging/icons, carried as resources), for the title bars, task bars and window switchers.
namespace appicon {

QIcon icon();

} // namespace appicon
