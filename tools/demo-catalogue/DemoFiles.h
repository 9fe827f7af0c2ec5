#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the demo catalogue host publishes: the catalogue pages (UTF-8 text in the catalogue format,
// entries between "|", fields between ","), the files they point at and the repost pages.
//
//   /velk/velk_api_mods.html, /velk/velk_api_plugins.html, /velk/console-lang/velk_api_lang.html,
//   /velk/jar/velk_api_<Family>_jars.html    the catalogue pages
//   /files/NAME                              a file to download
//   /slow/NAME                               the same file, sent slowly (see DemoCatalogue.cpp)
//   /repost/NAME.html                        the page that presents a resource
namespace demofiles {

// The body for a path, or nothing for an unknown path. `base` is the server's own address
// ("http://127.0.0.1:PORT"), which the pages put in front of their download addresses.
std::optional<QByteArray> content(const QString& path, const QString& base);

} // namespace demofiles
