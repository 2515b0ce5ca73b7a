// The arguments of a message as sent, written for the line:
//   text  3 0.5 true "x" 0.1 [ 1 2 ] blob(3: 01 02 03) 2027-01-01T03:00:00.250000Z
//   json  3,0.5,true,"x",0.1,[1,2],{"base64":"AQID","length":3},{"seconds":1798772400.25,"raw":...}
#pragma once

#include "line_writer.h"
#include "output_format.h"
#include "sent_message.h"

#include <cstdint>

namespace vantrel::app {

// Each argument: text with a blank before each; JSON as the elements of an
// array, without its brackets, nested arrays as arrays (closed at the end
// when the bytes did not close them).
void AppendSentArguments(LineWriter& out, const SentMessage& message, OutputStyle style);

// A whole number in decimal.
void AppendInteger(LineWriter& out, long long value);

// The bytes in hex, "01 02 03", at most `most` of them, then " ..." when
// there are more.
void AppendHexBytes(LineWriter& out, const unsigned char* bytes, std::uint32_t count, std::uint32_t most);

// A time tag as sent: "immediately" for 1, otherwise the UTC time it names
// to the microsecond, "2027-01-01T03:00:00.250000Z".
void AppendTimeTag(LineWriter& out, std::uint64_t timeTag);
// The same as JSON: {"seconds":<Unix time, round-trip exact>,"raw":<the 64 bits>}.
void AppendTimeTagJson(LineWriter& out, std::uint64_t timeTag);

// Seconds between the time tags' epoch (1900) and Unix time's (1970).
constexpr std::uint64_t kTimeTagEpochOffset = 2208988800u;

}  // namespace vantrel::app
