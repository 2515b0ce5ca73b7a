/*
 * Writes the addition to a message's line that shows what was sent when the tree got something
 * else. AppendSentPart is the gate: it writes nothing unless the comparison says the two differ,
 * then picks the text or the JSON form. Apart from the short text form for rounded integers, both
 * take their advice from AppendSentHint, so the wording for a cause lives in one place.
 */
#include "sent_line.h"

#include "decoder_hint.h"
#include "sent_text.h"
#include "text_escape.h"

#include <cstring>

namespace vantrel::app {
namespace {

// Bytes shown of a message without a type tag string.
constexpr std::uint32_t kRestShown = 32;

// True when each tag is one the decoder reads into the tree: ",ifs" passes, ",ifT" does not,
// although T carries no data. A message without arguments passes too.
bool ReadsAll(const SentMessage& sent)
{
    for (int i = 0; i < sent.argumentCount; ++i) {
        char tag = sent.arguments[i].tag;
        if (tag != 'i' && tag != 'f' && tag != 's') return false;
    }
    return true;
}

void AppendText(LineWriter& out, const SentMessage& sent, const SentDifference& difference)
{
    // CompareSent leaves this set only when address, tags and all other values agree, so the sent
    // values alone show the difference.
    if (difference.integersRounded) {
        out += " (sent";
        AppendSentArguments(out, sent, OutputStyle::Text);
        out += ')';
        return;
    }
    out += " (received ";
    AppendEscaped(out, sent.address);
    if (!sent.typeTags) {
        out += " without a type tag string";
        if (sent.restSize) {
            out += ", then ";
            AppendHexBytes(out, sent.rest, sent.restSize, kRestShown);
        }
    } else {
        out += ' ';
        AppendEscaped(out, sent.typeTags);
        AppendSentArguments(out, sent, OutputStyle::Text);
    }
    if (sent.fault != SentFault::None) {
        out += " <stopped: ";
        out.append(SentFaultText(sent.fault));
        out += '>';
    }
    out += ": ";
    AppendSentHint(out, sent, difference);
    // misreadFrom counts from 0 and this text from 1: 2 is shown as argument 3. The JSON form
    // writes the number as it is.
    if (difference.misreadFrom >= 0) {
        out += "; the tree's values from its argument ";
        AppendInteger(out, difference.misreadFrom + 1);
        out += " on are read from the wrong bytes";
    }
    out += ')';
}

void AppendJson(LineWriter& out, const SentMessage& sent, const SentDifference& difference)
{
    out += ",\"received\":{\"address\":";
    AppendQuoted(out, sent.address);
    out += ",\"types\":";
    if (sent.typeTags)
        AppendQuoted(out, sent.typeTags);
    else
        out += "null";
    out += ",\"args\":[";
    AppendSentArguments(out, sent, OutputStyle::Json);
    out += ']';
    // A fault in the address or in the tag string also leaves typeTags null, with restSize 0, and
    // "bytes" is then an empty string. Giving restSize as the limit too keeps the bytes whole,
    // where the text form stops at kRestShown.
    if (!sent.typeTags) {
        out += ",\"bytes\":\"";
        AppendHexBytes(out, sent.rest, sent.restSize, sent.restSize);
        out += '"';
    }
    if (sent.fault != SentFault::None) {
        out += ",\"fault\":\"";
        out.append(SentFaultText(sent.fault));
        out += '"';
    }
    if (difference.misreadFrom >= 0) {
        out += ",\"misread\":";
        AppendInteger(out, difference.misreadFrom);
    }
    // The hints hold no character that JSON escapes.
    out += ",\"hint\":\"";
    AppendSentHint(out, sent, difference);
    out += "\"}";
}

}  // namespace

// The first cause that holds wins, so the order matters. Faults come first because those found
// before the tags leave typeTags null, which would otherwise pass for a missing tag string; and
// typeTags must be known to be there before AppendDecoderHint gets it.
void AppendSentHint(LineWriter& out, const SentMessage& sent, const SentDifference& difference)
{
    if (sent.fault != SentFault::None) {
        out += "the bytes are no well-formed OSC message; check how the sender writes it";
    } else if (!sent.typeTags) {
        out +=
            "the decoder reads a message only with its type tag string; have the sender send one (a lone ',' "
            "when there are no arguments)";
    } else if (!ReadsAll(sent)) {
        AppendDecoderHint(out, sent.typeTags);
    } else if (std::strlen(sent.address) >= 128) {
        out += "the decoder keeps addresses of up to 127 characters; send a shorter address";
    } else if (difference.integersRounded) {
        out +=
            "the tree's values are 32-bit floats, exact for integers up to 2^24 (16777216); send a larger "
            "integer as a string or in parts";
    } else {
        out += "the tree got other values than were sent";
    }
}

void AppendSentPart(LineWriter& out, const SentMessage& sent, const SentDifference& difference,
                    OutputStyle style)
{
    if (!difference.differs) return;
    if (style == OutputStyle::Text)
        AppendText(out, sent, difference);
    else
        AppendJson(out, sent, difference);
}

}  // namespace vantrel::app
