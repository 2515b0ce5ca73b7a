/*
 * Compares what the receiver took in a cycle with the number of messages reported, and describes
 * any gap as a DatagramEvent. BeforeCycle notes a waiting datagram's size, the cycle runs, then
 * Check reads the receiver's result and outputs. The channels are looked up once in the
 * constructor and kept as plain pointers, so the tree must outlive this object. The returned event
 * is a member that later checks overwrite, and its bytes belong to the packet channel.
 */
#include "datagram_check.h"

#include "receiver_settings.h"
#include "wirecatch_contract.h"

#include <cstdio>

namespace vantrel::app {
namespace {

// The receiver's result for a datagram longer than it takes: the system's
// "message too long", negated.
constexpr float kTooLongResult = -10040.0f;

// "#bundle", its zero byte and the time tag.
constexpr std::uint32_t kBundleHead = 16;

// Looks at the first link of the slot only. The type identifier is compared before the cast; an
// empty slot or another type gives null.
template <typename Channel>
Channel* LinkedAs(Tarv_Channel* receiver, int slot, const TarvGuid& type)
{
    Tarv_Channel* channel = receiver->GetChildFromLinkPosition(slot, 0);
    if (!channel || channel->GetChannelType()->typeId != type) return nullptr;
    return static_cast<Channel*>(channel);
}

// Assembled byte by byte, so neither the host's byte order nor alignment matters: 00 00 00 14
// gives 20.
std::uint32_t BigEndian32(const unsigned char* bytes)
{
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           bytes[3];
}

}  // namespace

// For 40 bytes with a first size of 12, the element fills 20 to 31 and the next size is read at
// 32. If that says 8, only 4 bytes remain, so the count is 1.
int CountBundleElements(const unsigned char* bytes, std::uint32_t count, int at,
                        const unsigned char*& element, std::uint32_t& elementSize)
{
    element = nullptr;
    elementSize = 0;
    int elements = 0;
    for (std::uint32_t position = kBundleHead; count >= position + 4;) {
        std::uint32_t size = BigEndian32(bytes + position);
        // Subtracting cannot wrap, since the loop condition ensures the 4 size bytes are there;
        // adding a huge size to the position could.
        if (size > count - position - 4) break;
        if (++elements == at) {
            element = bytes + position + 4;
            elementSize = size;
        }
        // Even an element of size 0 moves on by 4 bytes, so the walk ends.
        position += 4 + size;
    }
    return elements;
}

DatagramCheck::DatagramCheck(const Tree& tree)
{
    receiver = FirstReceiver(tree);
    if (!receiver) return;
    port = ReceiverPort(tree);
    const auto& entries = tree.TheCycle().Entries();
    // Stays -1 when the receiver has no entry in the cycle, which turns off both BeforeCycle and
    // Check.
    for (std::size_t i = 0; i < entries.size() && receiverEntry < 0; ++i)
        if (entries[i].channel == receiver) receiverEntry = static_cast<int>(i);
    packet = LinkedAs<Tarv_BufferChannel>(receiver, wirecatch::kBufferSlot, kBufferTypeId);
    senderIp = LinkedAs<Tarv_TextChannel>(receiver, wirecatch::kSenderIpSlot, kTextTypeId);
    senderPort = LinkedAs<Quen_FloatChannel>(receiver, wirecatch::kSenderPortSlot, kValueTypeId);
}

void DatagramCheck::BeforeCycle()
{
    if (receiverEntry < 0 || !port) return;
    // The receiver binds its socket in its first cycle: looked for once, after it.
    if (++cycles == 2) found = peek.Find(*port);
    // Overwrites the peeked size, so Told has to come after this call, within the cycle.
    peekedSize = found ? peek.Next(peekedAddress, peekedPort) : 0;
}

const DatagramEvent* DatagramCheck::Check(const Cycle& cycle, int messagesReported)
{
    took = false;
    if (receiverEntry < 0) return nullptr;
    float result = cycle.Result(receiverEntry);
    // Exact comparison works because a float represents -10040 exactly.
    if (result == kTooLongResult) {
        ++tooLong;
        event = {};
        event.kind = DatagramEvent::Kind::TooLong;
        event.senderIp = "";
        // Sender and size are filled in only if the peeked size really exceeds the capacity;
        // otherwise the event goes out with an empty sender.
        if (peekedSize > wirecatch::kDatagramCapacity) {
            unsigned char* ip = reinterpret_cast<unsigned char*>(&peekedAddress);
            std::snprintf(peekedIp, sizeof peekedIp, "%u.%u.%u.%u", ip[0], ip[1], ip[2], ip[3]);
            event.senderIp = peekedIp;
            event.senderPort = peekedPort;
            event.size = peekedSize;
        }
        return &event;
    }
    // Written as a negation so that a NaN result also counts as nothing taken.
    if (!(result > 0.0f) || !packet || packet->GetByteCount() == 0) return nullptr;
    const unsigned char* bytes = packet->GetData();
    std::uint32_t size = packet->GetByteCount();
    event = {};
    event.senderIp = senderIp && senderIp->GetText() ? senderIp->GetText() : "";
    // The qualified name calls Quen_FloatChannel's own GetFloat, bypassing any override.
    event.senderPort = senderPort ? static_cast<int>(senderPort->Quen_FloatChannel::GetFloat()) : 0;
    event.bytes = bytes;
    event.size = size;
    took = true;
    if (bytes[0] == '#' && size < kBundleHead) {
        event.kind = DatagramEvent::Kind::BundleShort;
        return &event;
    }
    if (bytes[0] == '#') {
        const unsigned char* element;
        std::uint32_t elementSize;
        // Asks for the element after the last one reported. With 5 elements and 2 messages,
        // `shown` is 2, `stoppedAt` is 3, and that element's first byte tells whether it is a
        // nested bundle.
        event.elements = CountBundleElements(bytes, size, messagesReported + 1, element, elementSize);
        // Everything was shown, so there is no event, but `took` stays true and the sender remains
        // readable.
        if (messagesReported >= event.elements) return nullptr;
        event.kind = DatagramEvent::Kind::BundleCut;
        event.shown = messagesReported;
        event.stoppedAt = messagesReported + 1;
        event.nestedBundle = element && elementSize > 0 && element[0] == '#';
        return &event;
    }
    if (messagesReported > 0) return nullptr;
    event.kind = bytes[0] == '/' ? DatagramEvent::Kind::MessageRefused : DatagramEvent::Kind::NotOsc;
    return &event;
}

}  // namespace vantrel::app
