#include "line_head.h"

#include <bit>
#include <cstring>

namespace vantrel::app {

LineHead::LineHead(OutputStyle style) : style(style)
{
    // Room for the usual sender, so that a change of sender allocates nothing.
    text.reserve(64);
    senderIp.reserve(64);
    opening.reserve(128);
    address.reserve(64);
    typeTags.reserve(64);
}

const std::string& LineHead::For(const MonitorReport& report, std::uint64_t newCycle)
{
    auto portBits = std::bit_cast<std::uint32_t>(report.senderPort);
    // A text line shows no cycle.
    bool sameCycle = style == OutputStyle::Text || newCycle == cycle;
    if (valid && sameCycle && portBits == senderPortBits &&
        std::strcmp(report.senderIp, senderIp.c_str()) == 0)
        return text;
    text.clear();
    AppendHead(text, report, newCycle, style);
    senderIp.assign(report.senderIp);
    senderPortBits = portBits;
    cycle = newCycle;
    valid = true;
    return text;
}

const std::string& LineHead::OpeningFor(const MonitorReport& report)
{
    if (openingValid && std::strcmp(report.address, address.c_str()) == 0 &&
        std::strcmp(report.typeTags, typeTags.c_str()) == 0)
        return opening;
    opening.clear();
    AppendMessageOpening(opening, report, style);
    address.assign(report.address);
    typeTags.assign(report.typeTags);
    openingValid = true;
    return opening;
}

}  // namespace vantrel::app
