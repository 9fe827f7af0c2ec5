#include "platform/PortOwner.h"

#include <vector>

// The system headers in the order they need: windows.h (or winsock2.h) first.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

namespace {

// The listening sockets of one address family with their owners, from the system's TCP table.
template <typename Table> qint64 ownerIn(ULONG family, int port)
{
    std::vector<char> buffer(16 * 1024);
    for (int attempt = 0; attempt < 5; ++attempt) {
        DWORD size = DWORD(buffer.size());
        const DWORD result =
            ::GetExtendedTcpTable(buffer.data(), &size, FALSE, family, TCP_TABLE_OWNER_PID_LISTENER, 0);
        if (result == ERROR_INSUFFICIENT_BUFFER) {
            buffer.resize(size + 4096); // the table may grow between the two calls
            continue;
        }
        if (result != NO_ERROR)
            return 0;
        const auto* table = reinterpret_cast<const Table*>(buffer.data());
        for (DWORD i = 0; i < table->dwNumEntries; ++i) {
            // The port is the low 16 bits, in network byte order.
            if (::ntohs(u_short(table->table[i].dwLocalPort & 0xffff)) == port)
                return qint64(table->table[i].dwOwningPid);
        }
        return 0;
    }
    return 0;
}

} // namespace

// The system keeps its own table of listening sockets with their owners; `procRoot` belongs to the
// Linux form and means nothing here.
qint64 findPortOwner(int port, const QString& procRoot)
{
    Q_UNUSED(procRoot);
    if (port <= 0 || port > 65535)
        return 0;
    if (const qint64 owner = ownerIn<MIB_TCPTABLE_OWNER_PID>(AF_INET, port))
        return owner;
    return ownerIn<MIB_TCP6TABLE_OWNER_PID>(AF_INET6, port);
}
