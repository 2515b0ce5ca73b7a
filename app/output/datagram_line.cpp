#include "datagram_line.h"

#include "line_writer.h"
#include "sent_message.h"
#include "sent_text.h"
#include "text_escape.h"

namespace vantrel::app {
namespace {

// Bytes shown of a datagram: enough to tell what sent it.
constexpr std::uint32_t kBytesShown = 16;

// The words of each kind: what happened, and what to change at the sender.
struct Words {
    const char* kind;
    const char* reason;
    const char* hint;
};

Words WordsOf(const DatagramEvent& event, SentMessage& scratch)
{
    switch (event.kind) {
    case DatagramEvent::Kind::NotOsc:
        return {"no OSC", "an OSC packet starts with '/' (a message) or '#' (a bundle)",
                "set the sender to send OSC, or run with another --mode"};
    case DatagramEvent::Kind::MessageRefused:
        ReadSent(event.bytes, event.size, scratch);
        return {"refused",
                scratch.fault != SentFault::None ? SentFaultText(scratch.fault)
                                                 : "the decoder takes messages of 6 to 1518 bytes",
                "check how the sender writes OSC"};
    case DatagramEvent::Kind::BundleShort:
        return {"refused", "a bundle holds at least its 16-byte head", "check how the sender writes OSC"};
    case DatagramEvent::Kind::BundleCut:
        if (event.nestedBundle)
            return {"bundle cut", "a bundle inside the bundle, which the walker does not open",
                    "send the inner bundle's messages in the outer bundle, or on their own"};
        return {"bundle cut", "no message the decoder takes", "check how the sender writes that element"};
    case DatagramEvent::Kind::TooLong:
        return {"too long", "the receiver takes datagrams of up to 1518 bytes",
                "send shorter messages, or fewer messages in each bundle"};
    }
    return {"", "", ""};
}

void AppendText(LineWriter& out, const DatagramEvent& event, const Words& words)
{
    switch (event.kind) {
    case DatagramEvent::Kind::BundleCut:
        out += " bundle of ";
        AppendInteger(out, event.elements);
        out += " elements, ";
        AppendInteger(out, event.shown);
        out += " shown: element ";
        AppendInteger(out, event.stoppedAt);
        out += " is ";
        out.append(words.reason);
        out += "; ";
        AppendInteger(out, event.elements - event.shown);
        out += " not shown; ";
        out.append(words.hint);
        return;
    case DatagramEvent::Kind::TooLong:
        if (event.size) {
            out += " datagram of ";
            AppendInteger(out, event.size);
            out += " bytes refused: ";
        } else {
            out += " datagram refused, its size not told by the system: ";
        }
        out.append(words.reason);
        out += "; ";
        out.append(words.hint);
        return;
    default:
        out += " datagram of ";
        AppendInteger(out, event.size);
        out.append(event.kind == DatagramEvent::Kind::NotOsc ? " bytes, no OSC: " : " bytes, refused: ");
        out.append(words.reason);
        out += "; ";
        out.append(words.hint);
        out += ": ";
        AppendHexBytes(out, event.bytes, event.size, kBytesShown);
        return;
    }
}

void AppendJson(LineWriter& out, const DatagramEvent& event, const Words& words)
{
    out += ",\"datagram\":{\"kind\":\"";
    out.append(words.kind);
    out += "\",\"size\":";
    if (event.size)
        AppendInteger(out, event.size);
    else
        out += "null";
    if (event.bytes) {
        out += ",\"bytes\":\"";
        AppendHexBytes(out, event.bytes, event.size, kBytesShown);
        out += '"';
    }
    if (event.kind == DatagramEvent::Kind::BundleCut) {
        out += ",\"elements\":";
        AppendInteger(out, event.elements);
        out += ",\"shown\":";
        AppendInteger(out, event.shown);
        out += ",\"stoppedAt\":";
        AppendInteger(out, event.stoppedAt);
    }
    // The words hold no character that JSON escapes.
    out += ",\"reason\":\"";
    out.append(words.reason);
    out += "\",\"hint\":\"";
    out.append(words.hint);
    out += "\"}}";
}

}  // namespace

void AppendDatagramLine(std::string& line, const DatagramEvent& event, std::uint64_t cycle, OutputStyle style,
                        SentMessage& scratch)
{
    Words words = WordsOf(event, scratch);
    LineWriter out(line);
    if (style == OutputStyle::Json) {
        out += "{\"cycle\":";
        AppendInteger(out, static_cast<long long>(cycle));
        out += ",\"from\":";
    }
    if (*event.senderIp) {
        if (style == OutputStyle::Json) out += '"';
        AppendEscaped(out, event.senderIp);
        out += ':';
        AppendInteger(out, event.senderPort);
        if (style == OutputStyle::Json) out += '"';
    } else {
        out.append(style == OutputStyle::Json ? "null" : "?");
    }
    if (style == OutputStyle::Json)
        AppendJson(out, event, words);
    else
        AppendText(out, event, words);
}

}  // namespace vantrel::app
