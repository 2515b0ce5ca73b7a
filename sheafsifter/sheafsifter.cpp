/*
 * Pulls an OSC packet from a linked Buffer and feeds it to a linked decoder one message at a time.
 * GetFloat runs Evaluate, which copies the packet into bundleBuffer and looks up the output
 * children; DispatchPacket then chooses by first byte between HandOnMessage and WalkBundle. Both
 * go through HandOn, which writes slot 2 before it asks the decoder for its float, so the decoder
 * reads the bytes just written. The later steps use the child pointers that Evaluate stored, so
 * they must run after it.
 */
#include "sheafsifter.h"

#include "channel_frame.h"
#include "cleared_array.h"
#include "class_ids.h"
#include "tagsifter/osc_words.h"
#include "time_tag.h"

#include <cstring>
#include <iterator>
#include <new>

using namespace vantrel::sheafsifter;

namespace vantrel::module {
const char kClassName[] = "Sheafsifter";
const TarvGuid kClassId = kSheafsifterClassId;
Tarv_Channel* NewInstance() noexcept { return new (std::nothrow) Sheafsifter; }
}  // namespace vantrel::module

namespace {

using vantrel::frame::SlotDeclaration;

// A row's index is its slot number, so the rows must stay in the order of the Slot enum; the
// assertion below compares only their number.
const SlotDeclaration kSlots[] = {
    {"Buffer", kBufferTypeId, "IN OSC package (Buffer)", false, 1},
    {"Value", kValueTypeId, "OUT budle time stamp(Value)", false, 0},
    {"Buffer", kBufferTypeId, "OUT OSC Message Buffer", false, 1},
    {"Value", kValueTypeId, "OUT Tagsifter (Value)", false, 2},
    {"ZANDO", kWildcardTypeId, "OUT Processing tree (Any)", false, 0},
};
static_assert(std::size(kSlots) == kSlotCount);

}  // namespace

Sheafsifter::Sheafsifter()
    : bundleBuffer{}, bundleWritten(0), elementCount(0), elementSize{}, bufferChild(nullptr),
      elementOutChild(nullptr), decoderChild(nullptr), processingTreeChild(nullptr), timeStampChild(nullptr),
      instanceNumber(0)
{
    vantrel::frame::Construct(*this, vantrel::module::kClassName, instanceNumber, kSlots,
                              static_cast<int>(std::size(kSlots)));
}

Sheafsifter::Sheafsifter(const Sheafsifter& other) = default;

Sheafsifter& Sheafsifter::operator=(const Sheafsifter& other)
{
    // memcpy on overlapping arrays is undefined, so self-assignment has to leave before the
    // copies.
    if (this == &other) return *this;
    Quen_FloatChannel::operator=(other);
    std::memcpy(bundleBuffer, other.bundleBuffer, sizeof bundleBuffer);
    // Travels with bundleBuffer: it marks where that array's zeros begin, so one copied without
    // the other would break the pairing.
    bundleWritten = other.bundleWritten;
    elementCount = other.elementCount;
    std::memcpy(elementSize, other.elementSize, sizeof elementSize);
    bufferChild = other.bufferChild;
    elementOutChild = other.elementOutChild;
    decoderChild = other.decoderChild;
    processingTreeChild = other.processingTreeChild;
    timeStampChild = other.timeStampChild;
    instanceNumber = other.instanceNumber;
    return *this;
}

Sheafsifter::~Sheafsifter() = default;

bool Sheafsifter::SaveChannel(TarvFileSaver& saver) { return Tarv_Channel::SaveChannel(saver); }

bool Sheafsifter::LoadChannel(TarvFileLoader& loader, Tarv_ChannelGroup* group)
{
    return Tarv_Channel::LoadChannel(loader, group);
}

void Sheafsifter::DoDependencyInit(Tarv_List* list) { vantrel::frame::DeclareRuntimeFiles(*this, list); }

float Sheafsifter::GetFloat()
{
    currentValue = Evaluate();
    return currentValue;
}

float Sheafsifter::Evaluate()
{
    const TarvDebugOutput& log = debugOutputs->messageOut;
    bufferChild = GetChild(kPacketSlot);
    if (!bufferChild) {
        log.ShowDebugMessage("Sheafsifter: Buffer child missing");
        return kRefused;
    }
    auto* buffer = static_cast<Tarv_BufferChannel*>(bufferChild);
    std::uint32_t count = buffer->GetByteCount();
    // 8192 bytes still pass and 8193 do not; the test must come before the copy, which has only
    // the array's size to fill.
    if (count > sizeof bundleBuffer) {
        vantrel::frame::ClearWritten(bundleBuffer, bundleWritten);
        log.ShowDebugMessage("Sheafsifter Error: Buffer size > ", kPacketCapacity);
        return kRefused;
    }
    if (count <= 5) {
        vantrel::frame::ClearWritten(bundleBuffer, bundleWritten);
        log.ShowDebugMessage("Sheafsifter Error: Buffer underflow");
        return kRefused;
    }
    vantrel::frame::ClearAndCopy(bundleBuffer, bundleWritten, buffer->GetData(), count);
    // These lookups come after the size checks, so a refused packet leaves the pointers of the
    // previous evaluation. Each of the four may be null, and each use tests for that.
    elementOutChild = GetChild(kElementSlot);
    decoderChild = GetChild(kDecoderSlot);
    processingTreeChild = GetChild(kProcessingTreeSlot);
    timeStampChild = GetChild(kTimeStampSlot);
    return DispatchPacket(count);
}

float Sheafsifter::DispatchPacket(unsigned int count)
{
    const vantrel::osc::PacketReader packet(bundleBuffer, count);
    switch (packet.At(0)) {
    case '#': return WalkBundle(packet);
    case '/': return HandOnMessage(packet);
    default:
        debugOutputs->messageOut.ShowDebugMessage("Sheafsifter: bundle start not understood");
        return kRefused;
    }
}

// An accepted message gives 1 whatever the decoder returned, so a decoder result of 0 or 7 both
// become 1, while -3 is passed on as -3. The tree at slot 4 is not called on this path.
float Sheafsifter::HandOnMessage(const vantrel::osc::PacketReader& packet)
{
    // The whole packet, as received; the checks of GetFloat keep it in the array.
    auto verdict = HandOn(packet.Span(0, packet.Count()), packet.Count());
    if (verdict.accepted) return 1.0f;
    debugOutputs->messageOut.ShowDebugMessage("Sheafsifter: abort initiated by Tagsifter, value= ",
                                              static_cast<float>(verdict.code));
    return static_cast<float>(verdict.code);
}

float Sheafsifter::WalkBundle(const vantrel::osc::PacketReader& packet)
{
    const TarvDebugOutput& log = debugOutputs->messageOut;
    if (packet.Count() < kBundleHeadSize) {
        log.ShowDebugMessage("Sheafsifter Error: bundle shorter than 16 bytes");
        return kRefused;
    }
    elementCount = 0;
    unsigned int position = kBundleHeadSize;
    // A bundle of exactly 16 bytes has no elements: it gives 0, and slot 1 keeps its earlier
    // value.
    if (packet.Left(position) == 0) return 0.0f;
    // Done before the first element, so that the decoder and the tree already find this bundle's
    // time at slot 1.
    WriteTimeStamp(packet);

    // Each element is handed on from where it lies in bundleBuffer: the
    // Buffer channel copies it, so a copy of our own first would change
    // nothing it holds. Each element moves position on by at least its
    // 4-byte size field and never past the count, so the walk ends.
    while (packet.Left(position) > 0) {
        if (!packet.ReadWord(position, elementSize)) {
            log.ShowDebugMessage("Sheafsifter Error: element size field cut off");
            return kRefused;
        }
        // The size arrives big-endian: bytes 00 00 00 14 become 20 once swapped.
        Swap4(reinterpret_cast<char*>(elementSize));
        std::uint32_t size;
        std::memcpy(&size, elementSize, sizeof size);
        // With 40 bytes received and position 16, a size of 20 spans bytes 20 to 39 and passes,
        // while 24 gives null. Span compares the size with what is left instead of adding it, so a
        // huge size cannot wrap past the check.
        const unsigned char* content = packet.Span(position + 4, size);
        if (!content) {
            log.ShowDebugMessage("Sheafsifter Error: element size past end of bundle");
            return kRefused;
        }
        auto verdict = HandOn(content, size);
        // A refusal ends the walk at once. Elements before it have already been decoded and
        // processed, but the caller gets the code, not their number.
        if (!verdict.accepted) {
            log.ShowDebugMessage("Sheafsifter: abort initiated byTagsifter ",
                                 static_cast<float>(verdict.code));
            return static_cast<float>(verdict.code);
        }
        // Must run before the next HandOn, which overwrites slot 2 and evaluates the decoder
        // again.
        if (processingTreeChild) processingTreeChild->CallChannel();
        // Even with empty elements of 4 bytes each, a full packet holds (8192 - 16) / 4 = 2044,
        // which fits the 16-bit counter.
        ++elementCount;
        position += 4 + size;
    }
    return static_cast<float>(elementCount);
}

void Sheafsifter::WriteTimeStamp(const vantrel::osc::PacketReader& packet)
{
    const unsigned char* tag = packet.Span(8, 8);
    if (!timeStampChild || !tag) return;
    // The subtraction is done in double because seconds since 1900 need more digits than a float
    // has; only the small difference is narrowed. A tag 1.5 seconds ahead gives 1.5, a late one a
    // negative number.
    double seconds = vantrel::osc::SecondsUntilDue(vantrel::osc::ParseTimeTag(tag), vantrel::osc::UnixNow());
    static_cast<Quen_FloatChannel*>(timeStampChild)->SetFloat(static_cast<float>(seconds));
}

vantrel::osc::DecoderVerdict Sheafsifter::HandOn(const unsigned char* bytes, unsigned int size)
{
    if (elementOutChild) static_cast<Tarv_BufferChannel*>(elementOutChild)->SetData(bytes, size);
    // The bytes have reached slot 2 even when no decoder is linked; the callers then treat this
    // code like a decoder's refusal.
    if (!decoderChild) return {false, kNoDecoder};
    return vantrel::osc::JudgeDecoderResult(static_cast<Quen_FloatChannel*>(decoderChild)->GetFloat());
}

void Sheafsifter::Swap4(char* p) { vantrel::osc::Swap4(p); }

int Sheafsifter::Padd4(unsigned int n) { return vantrel::osc::Padd4(n); }
