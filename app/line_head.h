// The head of an event's line (its cycle and sender) kept from one line to
// the next: the messages of one datagram share it, and one sender's
// datagrams share its sender, so it is formatted again only when it changes.
#pragma once

#include "monitor.h"
#include "output_format.h"

#include <cstdint>
#include <string>

namespace vantrel::app {

class LineHead {
public:
    explicit LineHead(OutputStyle style);

    // What AppendHead writes for this report and cycle.
    const std::string& For(const MonitorReport& report, std::uint64_t cycle);

private:
    OutputStyle style;
    std::string text;
    // What `text` was made from; the port's bits, so that -0 and 0 differ.
    std::string senderIp;
    std::uint32_t senderPortBits = 0;
    std::uint64_t cycle = 0;
    bool valid = false;
};

}  // namespace vantrel::app
