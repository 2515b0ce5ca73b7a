// The IPv4 addresses of this machine's interfaces, to name when a receiver
// is given an address that none of them has.
#pragma once

#include <string>
#include <vector>

namespace vantrel::app {

// Dotted decimal, sorted, each once; empty when they cannot be read.
std::vector<std::string> LocalIpv4Addresses();

}  // namespace vantrel::app
