#include "decoder_hint.h"

namespace vantrel::app {
namespace {

struct TagHint {
    char tag;
    const char* instead;
};

// One per OSC type tag the decoder does not read.
const TagHint kHints[] = {
    {'T', "send the toggle as a float"},
    {'F', "send the toggle as a float"},
    {'d', "send the double as a float"},
    {'h', "send the 64-bit integer as a 32-bit one (i)"},
    {'b', "send the blob's content as a string or as numbers"},
    {'t', "send the time tag as a float"},
    {'N', "send the trigger as a message without arguments"},
    {'I', "send the trigger as a message without arguments"},
    {'c', "send the character as a string"},
    {'S', "send the symbol as a string"},
    {'r', "send the colour as an integer (i)"},
    {'m', "send the MIDI message as an integer (i)"},
    {'[', "send the array's elements as arguments of their own"},
    {']', "send the array's elements as arguments of their own"},
};

}  // namespace

void AppendDecoderHint(LineWriter& out, const char* typeTags)
{
    out += "the decoder reads i, f and s only";
    const char* tag = *typeTags ? typeTags + 1 : typeTags;
    while (*tag == 'i' || *tag == 'f' || *tag == 's') ++tag;
    for (const TagHint& hint : kHints) {
        if (*tag != hint.tag) continue;
        out += "; ";
        out.append(hint.instead);
        return;
    }
}

}  // namespace vantrel::app
