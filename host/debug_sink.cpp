/*
 * Turns the modules' debug messages into DebugLine records and passes them to one process-wide
 * sink, stderr by default. Between BeginCycleLines and EndCycleLines the lines go through the
 * collapser when collapsing is on; otherwise each goes straight to the sink. FormatDebugLine joins
 * a line's text and value for printing.
 */
#include "debug_sink.h"

#include "line_collapser.h"
#include "number_text.h"

#include <cstdio>

namespace vantrel {
namespace {

void PrintToStderr(const DebugLine& line, void*)
{
    std::fprintf(stderr, "%s %s\n", OutputName(line.output), FormatDebugLine(line).c_str());
}

DebugSink currentSink = PrintToStderr;
void* currentContext = nullptr;
bool collapsing = true;
LineCollapser collapser;

void Emit(const DebugLine& line)
{
    // Outside a cycle no account is open, so lines are passed on at once even with collapsing on.
    if (collapsing && collapser.InCycle())
        collapser.Take(line, currentSink, currentContext);
    else
        currentSink(line, currentContext);
}

}  // namespace

void SetDebugSink(DebugSink sink, void* context, CycleRepeats repeats)
{
    // The account of a cycle under way belongs to the sink that saw its lines.
    if (collapser.InCycle()) collapser.End(currentSink, currentContext);
    // A null sink restores the stderr printer, drops the context and turns collapsing on, whatever
    // repeats says.
    currentSink = sink ? sink : PrintToStderr;
    currentContext = sink ? context : nullptr;
    collapsing = sink ? repeats == CycleRepeats::Collapsed : true;
}

void BeginCycleLines() { collapser.Begin(); }

void EndCycleLines()
{
    if (collapser.InCycle()) collapser.End(currentSink, currentContext);
}

const char* OutputName(TarvDebugOutput::Kind output)
{
    switch (output) {
    case TarvDebugOutput::Banner: return "banner";
    case TarvDebugOutput::Warning: return "warning";
    case TarvDebugOutput::Message: break;
    }
    return "message";
}

std::string FormatDebugLine(const DebugLine& line)
{
    // Null pointers are replaced here and in the String case, because std::string must not be
    // given one.
    std::string out = line.text ? line.text : "";
    switch (line.form) {
    case DebugForm::Text: break;
    case DebugForm::Int: out += std::to_string(line.intValue); break;
    case DebugForm::String: out += line.stringValue ? line.stringValue : "(null)"; break;
    case DebugForm::Float: out += FloatText(line.floatValue); break;
    }
    return out;
}

}  // namespace vantrel

using vantrel::DebugForm;
using vantrel::DebugLine;

void TarvDebugOutput::ShowDebugMessage(const char* text) const
{
    vantrel::Emit(DebugLine{kind, text, DebugForm::Text, 0, nullptr, 0.0f});
}

void TarvDebugOutput::ShowDebugMessage(const char* text, int value) const
{
    vantrel::Emit(DebugLine{kind, text, DebugForm::Int, value, nullptr, 0.0f});
}

void TarvDebugOutput::ShowDebugMessage(const char* text, const char* value) const
{
    vantrel::Emit(DebugLine{kind, text, DebugForm::String, 0, value, 0.0f});
}

void TarvDebugOutput::ShowDebugMessage(const char* text, float value) const
{
    vantrel::Emit(DebugLine{kind, text, DebugForm::Float, 0, nullptr, value});
}
