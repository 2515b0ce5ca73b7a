// The head of an event's line (its cycle and sender) kept from one line to
// the next: the messages of one datagram share it, and one sender's
// datagrams share its sender, so it is formatted again only when it changes.
// So is a message's opening (its address and type tags), which a sender's
// messages to one address share.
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
    // What AppendMessageOpening writes for this message's report.
    const std::string& OpeningFor(const MonitorReport& report);

private:
    OutputStyle style;
    std::string text;
    // What `text` was made from; the port's bits, so that -0 and 0 differ.
    std::string senderIp;
    std::uint32_t senderPortBits = 0;
    std::uint64_t cycle = 0;
    bool valid = false;
    // The opening, and the address and type tags it was made from.
    std::string opening;
    std::string address;
    std::string typeTags;
    bool openingValid = false;
};

}  // namespace vantrel::app
