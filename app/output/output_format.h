// One shown event as a line of text or as one JSON object.
#pragma once

#include "monitor.h"
#include "sent_message.h"

#include <cstdint>
#include <string>

namespace vantrel::app {

enum class OutputStyle { Text, Json };

// Replaces `line` with the event the monitor reported in cycle `cycle`,
// without a line end:
//   text  127.0.0.1:50123 /foo ,isf 1000 "hi" 1.5      127.0.0.1:50123 vector 1 2 3
//   json  {"cycle":7,"from":"127.0.0.1:50123","address":"/foo","types":",isf","args":[1000,"hi",1.5]}
//         {"cycle":7,"from":"127.0.0.1:50123","mode":"text","data":"hello"}
// Where the tree got other than was sent, the line shows what was sent
// (sent_line.h).
void FormatReport(std::string& line, const MonitorReport& report, std::uint64_t cycle, OutputStyle style);
// The line in two parts, the second following the first: the head (the
// cycle and the sender, which all the messages of one datagram share) and
// the body (the rest, from the separator after the head on). `sent` is the
// message as read from report.message, for a message's report.
void AppendHead(std::string& line, const MonitorReport& report, std::uint64_t cycle, OutputStyle style);
void AppendBody(std::string& line, const MonitorReport& report, const SentMessage& sent, OutputStyle style);
// A message's body in two parts, the second following the first: its
// opening (the address and the type tags, which the messages to one address
// share) and the rest (the arguments and the end):
//   text  " /foo ,isf" + " 1000 \"hi\" 1.5"
//   json  ",\"address\":\"/foo\",\"types\":\",isf\",\"args\":[" + "1000,\"hi\",1.5]}"
void AppendMessageOpening(std::string& line, const MonitorReport& report, OutputStyle style);
void AppendMessageRest(std::string& line, const MonitorReport& report, const SentMessage& sent,
                       OutputStyle style);

// Appends the message's arguments: text " 3 0.75 \"hi\"", JSON "3,0.75,\"hi\"".
void AppendArguments(std::string& out, const MonitorReport& report, OutputStyle style);
// The name of a decode mode as shown: "text", "value", "vector", "matrix",
// "hex"; the number for any other but 4.
void AppendModeName(std::string& out, int mode);

}  // namespace vantrel::app
