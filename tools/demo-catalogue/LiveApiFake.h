#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The live sources as the demo host plays them: small answers shaped as each API's published
// documentation shows (PaperMC download service v3, Purpur v2, the game's version manifest v2,
// Fabric meta v2, Modrinth v2, Hangar v1), paging included, and the files they point at.
//
//   /<api>/...            papermc, purpur, mojang, fabric, modrinth, hangar, each at its own paths
//   /<fault>/<api>/...    the same API, answering with a fault:
//       fail503    every answer is "503 Service Unavailable"
//       garbage    every answer is 200 with a body that is not JSON
//       busy       the first request of each address is refused with 429 and "Retry-After: 1"
//       busylong   every answer is 429 with "Retry-After: 120"
//       badsum     the published checksums do not match the files
//   /live-files/NAME      a file the answers point at
//
// PaperMC's answers, as its service does, refuse a request whose User-Agent does not name the
// program and a contact.
namespace liveapifake {

struct Answer {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QByteArray extraHeaders; // whole lines with their "\r\n"
    bool file = false;       // a file: served with ranges like the catalogue's files
};

// `target` is the request target as sent (path and query); `base` the server's own address.
std::optional<Answer> answer(const QByteArray& target, const QByteArray& userAgent, const QString& base);

} // namespace liveapifake
