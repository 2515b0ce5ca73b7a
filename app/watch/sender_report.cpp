/*
 * Keeps counters for each sender while the program runs and turns them into a report with a hint
 * for each problem. Datagram, Message and Refused each look up the sender's row through Find,
 * which creates it on first sight, and raise counters in it through Add. Text then walks the rows
 * and pairs each reason's counter with its wording in kWords. All of it shares one fixed table
 * without a lock, so the recording calls and Text must not overlap.
 */
#include "sender_report.h"

#include "decoder_hint.h"
#include "line_writer.h"
#include "sent_text.h"
#include "text_escape.h"

#include <cstring>

namespace vantrel::app {
namespace {

// The enum value is the index into kWords, so a new reason needs its row at the same position in
// both. The name and the hint go into JSON unescaped and must hold no double quote or backslash.
struct ReasonWords {
    const char* what;  // "integers beyond 2^24", counted
    const char* name;  // the JSON name
    const char* hint;
};

// In the order of SenderReport's reasons.
const ReasonWords kWords[] = {
    {"integers beyond 2^24, which the tree's 32-bit floats round", "integer beyond 2^24",
     "send integers within 16777216, or a larger one as a string or in parts"},
    {"messages without a type tag string", "no type tag string",
     "have the sender send a type tag string (a lone ',' when there are no arguments)"},
    {"messages that are no well-formed OSC", "malformed", "check how the sender writes OSC"},
    {"addresses of 128 characters or more, which the decoder cuts", "long address",
     "send addresses of at most 127 characters"},
    {"bundles inside bundles, whose elements the walker does not open", "nested bundle",
     "send the inner bundle's messages in the outer bundle, or on their own"},
    {"bundles cut short at an element the decoder refused", "bundle cut",
     "check how the sender writes that element"},
    {"datagrams over 1518 bytes, which the receiver refuses", "too long",
     "send shorter messages, or fewer messages in each bundle"},
    {"datagrams that are no OSC", "no OSC", "set the sender to send OSC, or run with another --mode"},
};

void AppendCount(LineWriter& out, std::uint64_t value) { AppendInteger(out, static_cast<long long>(value)); }

// The hint for a tag the decoder does not read, as the line gives it.
void AppendTagHint(LineWriter& out, char tag)
{
    // The hint is asked for with a whole type tag string, so the tag T is passed as ",T".
    const char tags[] = {',', tag, 0};
    AppendDecoderHint(out, tags);
}

// Leaves the line open after the colon; the caller adds the hint and the newline. An empty
// example, as Refused records it, drops the "(on ...)" part.
void AppendReasonText(LineWriter& out, std::uint64_t count, const char* what, const char* example)
{
    out += "    ";
    AppendCount(out, count);
    out += ' ';
    out.append(what);
    if (*example) {
        out += " (on ";
        AppendEscaped(out, example);
        out += ')';
    }
    out += ": ";
}

// Leaves the object open inside its hint string, so the caller must add the hint and close both.
// One `first` serves all reasons of a sender, which puts commas between them whichever comes
// first. A tag of 0 means the name stands alone; otherwise "type tag" and T give "type tag T".
void AppendReasonJson(LineWriter& out, bool& first, std::uint64_t count, const char* name, char tag,
                      const char* example)
{
    if (!first) out += ',';
    first = false;
    out += "{\"reason\":\"";
    out.append(name);
    if (tag) {
        const char text[] = {tag, 0};
        out += ' ';
        AppendEscaped(out, text);
    }
    out += "\",\"count\":";
    AppendCount(out, count);
    out += ",\"example\":";
    AppendQuoted(out, example);
    out += ",\"hint\":\"";
}

}  // namespace

// Text "  127.0.0.1:50123 datagrams=5 messages=5\n", JSON
// {"from":"127.0.0.1:50123","datagrams":5,"messages":5,"reasons":[
void SenderReport::AppendSenderHead(LineWriter& out, const Sender& sender, bool json)
{
    out.append(json ? "{\"from\":\"" : "  ");
    AppendEscaped(out, sender.ip);
    out += ':';
    AppendCount(out, static_cast<std::uint64_t>(sender.port));
    out.append(json ? "\",\"datagrams\":" : " datagrams=");
    AppendCount(out, sender.datagrams);
    out.append(json ? ",\"messages\":" : " messages=");
    AppendCount(out, sender.messages);
    // The JSON array opened here is closed by Text after the sender's last reason.
    out.append(json ? ",\"reasons\":[" : "\n");
}

// Adds a row for an unknown sender, so a lookup can change the table. Rows are never removed; once
// all are taken, a new sender gets nullptr, which each caller has to handle. The port is part of
// the key: one address with two ports has two rows.
SenderReport::Sender* SenderReport::Find(const char* ip, int port)
{
    for (int i = 0; i < used; ++i)
        if (senders[i].port == port && std::strcmp(senders[i].ip, ip) == 0) return &senders[i];
    if (used == kMaxSenders) return nullptr;
    Sender& sender = senders[used++];
    // Copies at most 15 characters, the length of 255.255.255.255. The last byte stays zero from
    // the row's initialization, which ends the string.
    std::strncpy(sender.ip, ip, sizeof sender.ip - 1);
    sender.port = port;
    return &sender;
}

void SenderReport::Add(Count& count, const char* address)
{
    // Only the first call stores an example. It is cut to 63 characters, and the zero the array
    // began with ends it.
    if (count.count++ == 0) std::strncpy(count.example, address, sizeof count.example - 1);
}

void SenderReport::Datagram(const char* ip, int port, Clock::time_point now)
{
    Sender* sender = Find(ip, port);
    if (!sender) {
        ++restDatagrams;
        return;
    }
    ++sender->datagrams;
    // A second starts at a datagram, not at a clock tick: arrivals at 0.0, 0.5 and 0.9 s count 3,
    // and one at 1.0 s starts again at 1. A count of 0 means that no second has started yet, when
    // secondStart means nothing.
    if (sender->thisSecond == 0 || now - sender->secondStart >= std::chrono::seconds(1)) {
        sender->secondStart = now;
        sender->thisSecond = 0;
    }
    if (++sender->thisSecond > sender->busiestSecond) sender->busiestSecond = sender->thisSecond;
}

void SenderReport::Message(const MonitorReport& report, const SentMessage& sent,
                           const SentDifference& difference)
{
    Sender* sender = Find(report.senderIp, static_cast<int>(report.senderPort));
    if (!sender) return;
    ++sender->messages;
    // The message is already counted here, but the checks below need a report that carries one.
    // They are independent, so one message can raise several reasons.
    if (!report.message) return;
    const char* address = sent.address;
    if (std::strlen(address) >= 128) Add(sender->reasons[kLongAddress], address);
    if (!sent.typeTags) Add(sender->reasons[kNoTypeTags], address);
    if (sent.fault != SentFault::None) Add(sender->reasons[kMalformed], address);
    // The first whole number a 32-bit float cannot hold is 16777217, which becomes 16777216.
    if (difference.integersRounded) Add(sender->reasons[kIntegerBeyondFloat], address);
    // Each tag the decoder does not read, once per message.
    for (int i = 0; i < sent.argumentCount; ++i) {
        char tag = sent.arguments[i].tag;
        if (tag == 'i' || tag == 'f' || tag == 's') continue;
        bool seen = false;
        // Looks back over the earlier arguments, so the tags ",TTi" count T once.
        for (int j = 0; j < i && !seen; ++j) seen = sent.arguments[j].tag == tag;
        if (seen) continue;
        // Takes the row that has this tag or else the first free one, marked by tag 0. Rows fill
        // from the front and are never freed, so a tag cannot sit behind a free row. When all are
        // taken by other tags, a further tag is not counted.
        for (TagCount& row : sender->tags) {
            if (row.tag != 0 && row.tag != tag) continue;
            row.tag = tag;
            Add(row.count, address);
            break;
        }
    }
}

// No address is known for these events, so their examples are empty. They leave the busiest second
// alone, as only Datagram measures it.
void SenderReport::Refused(const DatagramEvent& event)
{
    Sender* sender = Find(event.senderIp, event.senderPort);
    if (!sender) return;
    switch (event.kind) {
    case DatagramEvent::Kind::NotOsc: Add(sender->reasons[kNotOsc], ""); return;
    case DatagramEvent::Kind::MessageRefused:
    case DatagramEvent::Kind::BundleShort: Add(sender->reasons[kMalformed], ""); return;
    case DatagramEvent::Kind::BundleCut:
        Add(sender->reasons[event.nestedBundle ? kNestedBundle : kBundleCut], "");
        return;
    case DatagramEvent::Kind::TooLong:
        // Refused, so not among the datagrams the receiver took: counted here.
        ++sender->datagrams;
        Add(sender->reasons[kTooLong], "");
        return;
    }
}

std::string SenderReport::Text(OutputStyle style, double cycleRate,
                               std::optional<std::uint64_t> dropped) const
{
    std::string text;
    LineWriter out(text);
    bool json = style == OutputStyle::Json;
    if (json) {
        out += "{\"senders\":[";
    } else {
        out += "senders ";
        AppendCount(out, static_cast<std::uint64_t>(used));
        out += '\n';
    }
    for (int s = 0; s < used; ++s) {
        const Sender& sender = senders[s];
        if (json && s) out += ',';
        AppendSenderHead(out, sender, json);
        bool first = true;
        for (const TagCount& row : sender.tags) {
            // Tag rows fill from the front, so the first free one ends the list.
            if (!row.tag) break;
            const char tag[] = {row.tag, 0};
            if (json) {
                AppendReasonJson(out, first, row.count.count, "type tag", row.tag, row.count.example);
                AppendTagHint(out, row.tag);
                out += "\"}";
                continue;
            }
            out += "    ";
            AppendCount(out, row.count.count);
            out += " messages with ";
            AppendEscaped(out, tag);
            out += " (on ";
            AppendEscaped(out, row.count.example);
            out += "): ";
            AppendTagHint(out, row.tag);
            out += '\n';
        }
        for (int r = 0; r < kReasons; ++r) {
            const Count& count = sender.reasons[r];
            if (!count.count) continue;
            if (json)
                AppendReasonJson(out, first, count.count, kWords[r].name, 0, count.example);
            else
                AppendReasonText(out, count.count, kWords[r].what, count.example);
            // Completes what either function above left open: the hint string and its object in
            // JSON, the line in text.
            out.append(kWords[r].hint);
            out.append(json ? "\"}" : "\n");
        }
        // One datagram per cycle: a sender whose datagrams fill nearly every
        // cycle of a second sends as fast as the cycles take them or faster,
        // and the socket's queue grows until the kernel drops.
        if (cycleRate > 0.0 && static_cast<double>(sender.busiestSecond) >= 0.9 * cycleRate) {
            // At a cycleRate of 50 this is reached from 45 datagrams in one second. With cycleRate
            // 0, for cycles run back to back, there is no limit to compare with and the row is
            // left out.
            const char* hint = "bundle the messages, or raise --rate";
            if (json) {
                // The count here is the busiest second's, not a total. Two more fields follow the
                // hint, so this object is closed separately.
                AppendReasonJson(out, first, sender.busiestSecond, "as fast as the cycles", 0, "");
                out.append(hint);
                out += "\",\"cycleRate\":";
                AppendCount(out, static_cast<std::uint64_t>(cycleRate));
                out += ",\"dropped\":";
                // One number for the whole run, not this sender's share; it repeats for each
                // sender that gets this row.
                if (dropped)
                    AppendCount(out, *dropped);
                else
                    out += "null";
                out += '}';
            } else {
                out += "    up to ";
                AppendCount(out, sender.busiestSecond);
                out += " datagrams a second, as many as the cycles take (";
                AppendCount(out, static_cast<std::uint64_t>(cycleRate));
                out += " a second, one datagram each); the kernel dropped ";
                if (dropped)
                    AppendCount(out, *dropped);
                else
                    out += "an unknown number";
                out += ": ";
                out.append(hint);
                out += '\n';
            }
        }
        if (json) out += "]}";
    }
    if (json) {
        // JSON carries the rest even at 0, so its shape stays the same; text mentions it only when
        // there is some.
        out += "],\"rest\":{\"datagrams\":";
        AppendCount(out, restDatagrams);
        out += "}}\n";
    } else if (restDatagrams) {
        out += "  (the rest: ";
        AppendCount(out, restDatagrams);
        // The 32 is written out and has to follow kMaxSenders.
        out += " datagrams from senders beyond the first 32)\n";
    }
    // Flushed before the return, so that the result has everything written through the writer.
    out.Flush();
    return text;
}

}  // namespace vantrel::app
