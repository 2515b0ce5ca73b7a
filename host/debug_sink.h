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

// What a sink gets of the lines written within one cycle: every line (for a
// test that counts the plug-ins' calls), or each distinct line once and after
// the cycle how many more times it came (for a log a sender must not flood).
enum class CycleRepeats { Every, Collapsed };

// Sends the lines to `sink`; null restores the default, which prints to
// stderr with the repeats collapsed.
void SetDebugSink(DebugSink sink, void* context, CycleRepeats repeats = CycleRepeats::Every);

// Called by the cycle around its evaluations: the bounds of the account that
// a collapsing sink keeps. The counts are written at the end.
void BeginCycleLines();
void EndCycleLines();

// "message", "banner" or "warning".
const char* OutputName(TarvDebugOutput::Kind output);

// The line as the host writes it: the text, then the second argument right
// after it (numbers in the shortest form that reads back the same).
std::string FormatDebugLine(const DebugLine& line);

}  // namespace vantrel
