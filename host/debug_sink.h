// Where the channels' debug outputs go: the program prints them, tests capture them.
#pragma once

#include "host_channel.h"

#include <string>

namespace vantrel {

// The form of a line: the text alone or the text with a second argument.
enum class DebugForm { Text, Int, String, Float };

// One line as a channel wrote it; the pointers live only during the call.
struct DebugLine {
    TarvDebugOutput::Kind output;
    const char* text;
    DebugForm form;
    int intValue;
    const char* stringValue;
    float floatValue;
};

using DebugSink = void (*)(const DebugLine& line, void* context);

// Sends every line to `sink`; null restores the default, which prints to stderr.
void SetDebugSink(DebugSink sink, void* context);

// "message", "banner" or "warning".
const char* OutputName(TarvDebugOutput::Kind output);

// The line as the host writes it: the text, then the second argument right
// after it (numbers in the shortest form that reads back the same).
std::string FormatDebugLine(const DebugLine& line);

}  // namespace vantrel
