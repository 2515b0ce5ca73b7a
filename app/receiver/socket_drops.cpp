#include "socket_drops.h"

#if defined(__linux__)
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#endif

namespace vantrel::app {

#if defined(__linux__)
namespace {

// The inodes of the sockets this process holds: /proc/self/fd/N -> "socket:[inode]".
std::set<std::string> OwnSocketInodes()
{
    std::set<std::string> inodes;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", failed)) {
        std::string target = std::filesystem::read_symlink(entry.path(), failed).string();
        const std::string prefix = "socket:[";
        if (!failed && target.rfind(prefix, 0) == 0 && target.back() == ']')
            inodes.insert(target.substr(prefix.size(), target.size() - prefix.size() - 1));
    }
    return inodes;
}

// Calls `row(inode, drops)` for each socket of the table `path` bound to
// local `port`; false when the table cannot be read.
template <typename Row>
bool ForEachOnPort(const char* path, int port, Row row)
{
    std::ifstream table(path);
    if (!table) return false;
    std::string line;
    std::getline(table, line);  // the column names
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ref pointer
    // drops
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode, ref, pointer;
        std::uint64_t drops = 0;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
              timeout >> inode >> ref >> pointer >> drops))
            continue;
        std::size_t colon = local.find(':');
        if (colon == std::string::npos) continue;
        if (std::strtoul(local.c_str() + colon + 1, nullptr, 16) == static_cast<unsigned long>(port))
            row(inode, drops);
    }
    return true;
}

}  // namespace

std::optional<std::uint64_t> SocketDrops(int port)
{
    const std::set<std::string> inodes = OwnSocketInodes();
    std::optional<std::uint64_t> found;
    const bool read =
        ForEachOnPort("/proc/net/udp", port, [&](const std::string& inode, std::uint64_t drops) {
            if (!found && inodes.count(inode)) found = drops;
        });
    if (!read) return std::nullopt;
    return found.value_or(0);
}

std::optional<PortOwners> OwnerDrops(int port)
{
    PortOwners owners;
    auto add = [&](const std::string&, std::uint64_t drops) {
        ++owners.sockets;
        owners.drops += drops;
    };
    const bool read = ForEachOnPort("/proc/net/udp", port, add);
    // A system without IPv6 has no udp6 table.
    ForEachOnPort("/proc/net/udp6", port, add);
    if (!read) return std::nullopt;
    return owners;
}
#else
std::optional<std::uint64_t> SocketDrops(int) { return std::nullopt; }
std::optional<PortOwners> OwnerDrops(int) { return std::nullopt; }
#endif

}  // namespace vantrel::app
