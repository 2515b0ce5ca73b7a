// The debug outputs of the small host: each line goes to the sink a program
// set, with its second argument as text.
#include "small_host.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

VantrelDebugSink sink = nullptr;

void Emit(TarvDebugOutput::Kind kind, const char* text, const char* value)
{
    if (sink) sink(kind, text ? text : "", value);
}

}  // namespace

void VantrelSetDebugSink(VantrelDebugSink newSink) { sink = newSink; }

void TarvDebugOutput::ShowDebugMessage(const char* text) const { Emit(kind, text, ""); }

void TarvDebugOutput::ShowDebugMessage(const char* text, int value) const
{
    char number[16];
    _snprintf(number, sizeof number, "%d", value);
    number[sizeof number - 1] = '\0';
    Emit(kind, text, number);
}

void TarvDebugOutput::ShowDebugMessage(const char* text, const char* value) const
{
    Emit(kind, text, value ? value : "(null)");
}

// The shortest of the usual forms that reads back as the same float.
void TarvDebugOutput::ShowDebugMessage(const char* text, float value) const
{
    char number[32];
    for (int digits = 1; digits <= 9; ++digits) {
        _snprintf(number, sizeof number, "%.*g", digits, static_cast<double>(value));
        number[sizeof number - 1] = '\0';
        if (static_cast<float>(atof(number)) == value) break;
    }
    Emit(kind, text, number);
}
