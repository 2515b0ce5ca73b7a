// The line of a datagram that no message line shows (datagram_check.h):
//   text  127.0.0.1:50123 datagram of 11 bytes, no OSC: <reason>: 68 65 6c 6c 6f ...
//         127.0.0.1:50123 bundle of 3 elements, 1 shown: element 2 is a bundle inside the bundle, ...
//         127.0.0.1:50123 datagram of 2000 bytes refused: the receiver takes at most 1518 bytes; ...
//   json  {"cycle":7,"from":"127.0.0.1:50123","datagram":{"kind":"no OSC","size":11,"bytes":"68 65 ...",
//          "reason":"...","hint":"..."}}
#pragma once

#include "datagram_event.h"
#include "output_format.h"
#include "sent_message.h"

#include <cstdint>
#include <string>

namespace vantrel::app {

// Appends the whole line, without its end; `scratch` holds the message read
// for a refused one.
void AppendDatagramLine(std::string& line, const DatagramEvent& event, std::uint64_t cycle, OutputStyle style,
                        SentMessage& scratch);

}  // namespace vantrel::app
