/*
 * Writes arrival and bundle times into a finished output line, and reads those bundle times from
 * the tree. BundleDue looks up its two channels once, at construction; TimeTag and Read then go by
 * what the packet channel holds at the moment of the call. Both values fit into an EventStamp,
 * from which StampLine edits the line in place, as text or JSON. The channel pointers are
 * borrowed, so a BundleDue must not outlive the tree's channels.
 */
#include "event_times.h"

#include "line_writer.h"
#include "number_text.h"
#include "sent_text.h"
#include "sheafsifter_contract.h"

#include <cstdio>
#include <ctime>

namespace vantrel::app {
namespace {

using WallClock = std::chrono::system_clock;

// The calendar fields of `time`, in local time or UTC, and its milliseconds.
std::tm Fields(WallClock::time_point time, bool local, int& milliseconds)
{
    auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    long long seconds = sinceEpoch / 1000;
    milliseconds = static_cast<int>(sinceEpoch % 1000);
    // Division truncates toward zero, so a time before 1970 leaves a negative remainder: -1500 ms
    // gives -1 s and -500 ms, corrected here to -2 s and 500 ms.
    if (milliseconds < 0) {
        milliseconds += 1000;
        --seconds;
    }
    std::time_t whole = static_cast<std::time_t>(seconds);
    std::tm fields{};
#ifdef _WIN32
    if (local)
        localtime_s(&fields, &whole);
    else
        gmtime_s(&fields, &whole);
#else
    if (local)
        localtime_r(&whole, &fields);
    else
        gmtime_r(&whole, &fields);
#endif
    return fields;
}

bool IsType(Tarv_Channel* channel, const TarvGuid& id)
{
    return channel && channel->GetChannelType()->typeId == id;
}

}  // namespace

std::string LocalClockText(WallClock::time_point time)
{
    int milliseconds = 0;
    std::tm fields = Fields(time, true, milliseconds);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", fields.tm_hour, fields.tm_min, fields.tm_sec,
                  milliseconds);
    return text;
}

std::string UtcIsoText(WallClock::time_point time)
{
    int milliseconds = 0;
    std::tm fields = Fields(time, false, milliseconds);
    char text[64];  // room for any int the compiler can imagine in each field
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", fields.tm_year + 1900,
                  fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec,
                  milliseconds);
    return text;
}

void StampLine(std::string& line, const EventStamp& stamp, OutputStyle style)
{
    if (!stamp.shown) return;
    // Time tag 0 means 1900: read as the sender most likely meant it.
    const bool zeroTag = stamp.timeTag && *stamp.timeTag == 0;
    const std::optional<float> due = zeroTag ? std::optional<float>(0.0f) : stamp.due;
    if (style == OutputStyle::Text) {
        line.insert(0, LocalClockText(stamp.arrival) + ' ');
        if (stamp.timeTag) {
            line += " sent ";
            if (zeroTag) {
                line += "0 (read as immediately, as the sender most likely meant)";
            } else {
                // The writer ends with this block, before line is added to directly again.
                LineWriter out(line);
                AppendTimeTag(out, *stamp.timeTag);
            }
        }
        if (!due) return;
        if (*due == 0.0f) {
            line += " due now";
            return;
        }
        char text[48];
        std::snprintf(text, sizeof text, " due %+.3fs", static_cast<double>(*due));
        line += text;
        return;
    }
    // A line that does not end in its closing brace, such as one that already has a newline, stays
    // as it is. Otherwise the brace comes off, the fields go inside the object and the brace is
    // put back.
    if (line.empty() || line.back() != '}') return;
    line.pop_back();
    line += ",\"time\":\"";
    line += UtcIsoText(stamp.arrival);
    line += '"';
    if (stamp.timeTag) {
        line += ",\"timetag\":";
        {
            LineWriter out(line);
            AppendTimeTagJson(out, *stamp.timeTag);
        }
        if (zeroTag) line += ",\"timetagRead\":\"immediately\"";
    }
    if (due) {
        line += ",\"due\":";
        // Minus zero also equals 0 and comes out as a plain 0.
        line += *due == 0.0f ? std::string("0") : FloatText(*due);
    }
    line += '}';
}

// The search ends at the first matching node even when a slot there holds another type; that
// slot's pointer then stays null and Read gives nothing.
BundleDue::BundleDue(const Tree& tree)
{
    for (const Tree::Node& node : tree.Nodes()) {
        if (!node.fromModule || node.kind != "Sheafsifter") continue;
        Tarv_Channel* input = node.channel->GetChildFromLinkPosition(sheafsifter::kPacketSlot, 0);
        Tarv_Channel* stamp = node.channel->GetChildFromLinkPosition(sheafsifter::kTimeStampSlot, 0);
        if (IsType(input, kBufferTypeId)) packet = static_cast<Tarv_BufferChannel*>(input);
        if (IsType(stamp, kValueTypeId)) due = static_cast<Quen_FloatChannel*>(stamp);
        return;
    }
}

std::optional<std::uint64_t> BundleDue::TimeTag() const
{
    if (!packet) return std::nullopt;
    const unsigned char* data = packet->GetData();
    if (!data || packet->GetByteCount() < 16 || data[0] != '#') return std::nullopt;
    std::uint64_t tag = 0;
    // The tag follows the eight bytes of "#bundle" and its zero, most significant byte first:
    // seven zero bytes and a 1 give tag 1.
    for (int i = 8; i < 16; ++i) tag = tag << 8 | data[i];
    return tag;
}

std::optional<float> BundleDue::Read() const
{
    // Unlike TimeTag, this needs both channels. For a packet that is no bundle, whatever number
    // due holds is withheld.
    if (!packet || !due) return std::nullopt;
    const unsigned char* data = packet->GetData();
    if (!data || packet->GetByteCount() == 0 || data[0] != '#') return std::nullopt;
    return due->Quen_FloatChannel::GetFloat();
}

}  // namespace vantrel::app
