// A receiver's address given as a host name ("localhost"), as a user may
// type it: the plug-in takes dotted IPv4 text only, so the name is resolved
// first (the system's own resolver: /etc/hosts, then DNS).
#pragma once

#include <optional>
#include <string>

namespace vantrel::app {

// `text` itself when it is an address (dotted IPv4 text; an old form or an
// IPv6 address, which the receiver refuses); else the first IPv4 address the name resolves to; none
// with the reason when it resolves to none.
std::optional<std::string> Ipv4Address(const std::string& text, std::string* error);

}  // namespace vantrel::app
