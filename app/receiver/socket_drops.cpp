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

}  // namespace

std::optional<std::uint64_t> SocketDrops(int port)
{
    std::ifstream table("/proc/net/udp");
    if (!table) return std::nullopt;
    const std::set<std::string> inodes = OwnSocketInodes();
    std::string row;
    std::getline(table, row);  // the column names
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ref pointer
    // drops
    while (std::getline(table, row)) {
        std::istringstream fields(row);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode, ref, pointer;
        std::uint64_t drops = 0;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
              timeout >> inode >> ref >> pointer >> drops))
            continue;
        std::size_t colon = local.find(':');
        if (colon == std::string::npos) continue;
        if (std::strtoul(local.c_str() + colon + 1, nullptr, 16) == static_cast<unsigned long>(port) &&
            inodes.count(inode))
            return drops;
    }
    return 0;
}
#else
std::optional<std::uint64_t> SocketDrops(int) { return std::nullopt; }
#endif

}  // namespace vantrel::app
