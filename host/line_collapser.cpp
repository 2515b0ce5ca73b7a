/*
 * Passes the first copy of each line straight to the sink and holds back only counts, which End
 * turns into summary lines. Begin opens the account, Take fills it and End reports and empties it.
 * The entries of `seen` outlive the cycle; seenCount alone says how many are current.
 */
#include "line_collapser.h"

namespace vantrel {
namespace {

void WriteText(TarvDebugOutput::Kind output, const std::string& text, DebugSink sink, void* context)
{
    sink(DebugLine{output, text.c_str(), DebugForm::Text, 0, nullptr, 0.0f}, context);
}

}  // namespace

LineCollapser::LineCollapser() : seen(kMostDistinct) {}

void LineCollapser::Begin()
{
    seenCount = 0;
    notWritten = 0;
    inCycle = true;
}

void LineCollapser::Take(const DebugLine& line, DebugSink sink, void* context)
{
    formatted = FormatDebugLine(line);
    // Compares the formatted text, so a line with a separate argument equals one that has the same
    // characters in its text.
    for (std::size_t i = 0; i < seenCount; ++i) {
        if (seen[i].output == line.output && seen[i].text == formatted) {
            ++seen[i].repeats;
            return;
        }
    }
    // Tested after the search, so a known text still counts as a repeat when the table is full.
    if (seenCount == kMostDistinct) {
        ++notWritten;
        return;
    }
    Seen& first = seen[seenCount++];
    first.output = line.output;
    first.text = formatted;
    first.repeats = 0;
    sink(line, context);
}

void LineCollapser::End(DebugSink sink, void* context)
{
    inCycle = false;
    for (std::size_t i = 0; i < seenCount; ++i) {
        // Three copies leave repeats at 2, as the first was already written.
        if (seen[i].repeats == 0) continue;
        summary = seen[i].text;
        summary += " (";
        summary += std::to_string(seen[i].repeats);
        summary += seen[i].repeats == 1 ? " more time in this cycle)" : " more times in this cycle)";
        WriteText(seen[i].output, summary, sink, context);
    }
    if (notWritten > 0) {
        summary = std::to_string(notWritten);
        summary += notWritten == 1 ? " more line" : " more lines";
        summary += " in this cycle not written: at most " + std::to_string(kMostDistinct) +
                   " different lines are written per cycle";
        WriteText(TarvDebugOutput::Warning, summary, sink, context);
    }
    seenCount = 0;
    notWritten = 0;
}

}  // namespace vantrel
