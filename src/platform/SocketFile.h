#pragma once

#include <QString>
#include <QtGlobal>

// The file-system side of a local socket: what sits at a path (without following a link), putting
// a freshly made socket in place for its owner alone, and removing it.
namespace socketfile {

// Whether a local server's name is a file made privately and then linked into place (a Unix-domain
// socket). Where it is not (a Windows named pipe), the server listens on the name itself, open to
// its own user only, and the functions below have nothing on disk to work on.
bool namesAreFiles();

// The name a QLocalServer listens on and a QLocalSocket connects to for the endpoint `path`: the
// path itself for a socket file; for a named pipe a name made from the path (a pipe name may not
// hold the path's separators or drive colon), the same for every program that asks.
QString serverName(const QString& path);

struct Identity {
    bool exists = false;
    bool isSocket = false;
    quint64 device = 0;
    quint64 inode = 0;

    bool sameFileAs(const Identity& other) const
    {
        return exists && other.exists && device == other.device && inode == other.inode;
    }
};

Identity identityOf(const QString& path);
bool remove(const QString& path);
// Gives `made` mode 0600 and links it at `target`, never replacing a file there. Returns the
// failure's reason, or an empty text when it worked.
QString publishPrivately(const QString& made, const QString& target);

} // namespace socketfile
