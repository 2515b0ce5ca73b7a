/*
 * Hands one captured datagram per cycle to the channel tree. The constructor declares the slots
 * through Declare; GetFloat then drives the rest: it lets CountMissed look at the capture's
 * losses, takes the next datagram, and either reports it as too long or writes it to the linked
 * children. The loss total is kept in an atomic, so other threads may read it while the cycle
 * runs.
 */
#include "tap_channel.h"

#include "drop_watch.h"

#include "channel_state.h"
#include "wirecatch_contract.h"

#include <arpa/inet.h>

#include <cstring>

namespace vantrel::app {
namespace {

using namespace vantrel::wirecatch;

// The program's own type; a float channel, so it fits where a Value does.
constexpr TarvGuid kTapTypeId = {
    0x5a3c9e10u, 0x7d21u, 0x4b8fu, {0x9a, 0x01, 0x3e, 0x6c, 0x52, 0xd4, 0x10, 0x20}};

// The code the receiver returns for a datagram longer than it takes.
constexpr float kMessageTooLong = -10040.0f;

void Declare(TapChannel& channel, int slot, const char* typeName, const TarvGuid& id, const char* label)
{
    ChildCreation record;
    std::strncpy(record.type.name, typeName, sizeof record.type.name - 1);
    record.type.typeId = id;
    record.type.baseTypeId = id;
    std::strncpy(record.label, label, sizeof record.label - 1);
    record.fixedIndex = slot;
    channel.SetChildCreateType(record, slot);
}

}  // namespace

// nextCount starts at the present moment, so the first cycle already reads the loss count.
TapChannel::TapChannel(LiveCapture& capture, std::FILE* stream, double rate)
    : capture(capture), stream(stream), rate(rate), nextCount(std::chrono::steady_clock::now())
{
    ChannelType& type = hostState->type;
    // strncpy writes no terminator when the name fills its limit; the last byte, zeroed here and
    // left out of the copy, supplies it.
    std::memset(type.name, 0, sizeof type.name);
    std::strncpy(type.name, kTapKind, sizeof type.name - 1);
    type.typeId = kTapTypeId;
    type.baseTypeId = kValueTypeId;
    SetChannelName(kTapKind);
    // The receiver's slots, so that a tree built for it links here alike;
    // what is linked at 0 to 2 says what the tap watches.
    SetChildCreationCount(0);
    Declare(*this, kLocalIpSlot, "Text", kTextTypeId, "IN local IP address");
    Declare(*this, kLocalPortSlot, "Value", kValueTypeId, "IN local port");
    Declare(*this, kDecodeModeSlot, "Value", kValueTypeId, "IN interpretation decodeMode (value)");
    Declare(*this, kTextSlot, "Text", kTextTypeId, "OUT data (text)");
    Declare(*this, kValueSlot, "Value", kValueTypeId, "OUT data (value)");
    Declare(*this, kVectorSlot, "Value Vector", kValueVectorTypeId, "OUT data (vector)");
    Declare(*this, kMatrixSlot, "Matrix", kMatrixTypeId, "OUT data (matrix)");
    Declare(*this, kBufferSlot, "Buffer", kBufferTypeId, "OUT buffer");
    Declare(*this, kSenderIpSlot, "Text", kTextTypeId, "OUT sender IP address (text)");
    Declare(*this, kSenderPortSlot, "Value", kValueTypeId, "OUT sender port (value)");
}

// Sink and context are plain members without a lock: set them before the cycles begin, and keep
// the context alive as long as datagrams can be refused.
void TapChannel::SetRefusalSink(TapRefusalSink sink, void* context)
{
    refusalSink = sink;
    refusalContext = context;
}

void TapChannel::CountMissed()
{
    const auto now = std::chrono::steady_clock::now();
    if (now < nextCount) return;
    // Counted from now, not from the missed deadline, so a tree that stood still for ten seconds
    // writes one line and not ten.
    nextCount = now + std::chrono::seconds(1);
    const std::uint64_t before = missed.load(std::memory_order_relaxed);
    const std::uint64_t dropped = capture.Dropped();
    // Also keeps the unsigned difference below from wrapping. With 40 read before and 55 now, the
    // line tells of 15.
    if (dropped <= before) return;
    missed.store(dropped, std::memory_order_relaxed);
    const std::string line = DropWatch::TapLine(dropped - before, rate) + "\n";
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

float TapChannel::GetFloat()
{
    // Without a new cycle the earlier result is repeated, so a second parent asking for the value
    // does not use up another datagram.
    if (!CheckRenderCount()) return currentValue;
    // Comes before the early returns, so losses are also told in cycles that hand out nothing.
    CountMissed();
    currentValue = 0.0f;
    CaptureDatagram datagram;
    if (!capture.Next(datagram)) return currentValue;
    // Without a payload pointer, cutLength is the length that gets judged and reported.
    const std::uint32_t length = datagram.payload ? datagram.length : datagram.cutLength;
    if (length > static_cast<std::uint32_t>(kDatagramCapacity)) {
        // The sink runs inside the cycle. The children are left alone and still hold the last
        // datagram that was handed out.
        if (refusalSink) refusalSink({datagram.source, datagram.sourcePort, length}, refusalContext);
        currentValue = kMessageTooLong;
        return currentValue;
    }
    inet_ntop(AF_INET, &datagram.source, senderIp, sizeof senderIp);
    // A slot without a child is skipped. The casts are unchecked and rely on the types the
    // constructor declared for these slots.
    if (auto* buffer = static_cast<Tarv_BufferChannel*>(GetChildFromLinkPosition(kBufferSlot, 0)))
        buffer->SetData(datagram.payload, length);
    if (auto* ip = static_cast<Tarv_TextChannel*>(GetChildFromLinkPosition(kSenderIpSlot, 0)))
        ip->SetText(senderIp);
    if (auto* port = static_cast<Quen_FloatChannel*>(GetChildFromLinkPosition(kSenderPortSlot, 0)))
        port->SetFloat(static_cast<float>(datagram.sourcePort));
    currentValue = static_cast<float>(length);
    return currentValue;
}

}  // namespace vantrel::app
