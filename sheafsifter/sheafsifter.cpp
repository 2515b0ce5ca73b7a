/*
 * Evaluates one OSC packet per GetFloat call. TakeInput fills bundleBuffer, DispatchPacket picks a
 * path by the first byte, and both paths end in HandOn, which fills the element Buffer channel and
 * then evaluates the decoder. For a bundle, WalkBundle first writes the time stamp, then repeats
 * HandOn and the processing tree per element until the bytes run out or the decoder refuses. The
 * child pointers are members set by Evaluate, so it must run before the methods that use them.
 */
#include "sheafsifter.h"

#include "buffer_input.h"
#include "channel_frame.h"
#include "class_ids.h"
#include "osc_words.h"
#include "time_tag.h"

#include <string.h>

using namespace vantrel::sheafsifter;

namespace vantrel::module {
const char kClassName[] = "Sheafsifter";
const TarvGuid kClassId = kSheafsifterClassId;
Tarv_Channel* NewInstance() noexcept { return new Sheafsifter; }
}  // namespace vantrel::module

void* Sheafsifter::operator new(size_t size) noexcept { return vantrel::module::Allocate(size); }
void Sheafsifter::operator delete(void* storage) noexcept { vantrel::module::Free(storage); }

namespace {

using vantrel::frame::SlotDeclaration;

// A row's index is its slot number, so the order has to agree with the slot constants used in
// Evaluate. The assertion below catches a missing row but not two rows swapped.
const SlotDeclaration kSlots[] = {
    {"Buffer", kBufferTypeId, "IN OSC package (Buffer)", false, 1},
    {"Value", kValueTypeId, "OUT budle time stamp(Value)", false, 0},
    {"Buffer", kBufferTypeId, "OUT OSC Message Buffer", false, 1},
    {"Value", kValueTypeId, "OUT Tagsifter (Value)", false, 2},
    {"ZANDO", kWildcardTypeId, "OUT Processing tree (Any)", false, 0},
};
static_assert(sizeof kSlots / sizeof kSlots[0] == kSlotCount);

const vantrel::frame::InputRefusals kInputRefusals = {"Sheafsifter: Buffer child missing",
                                                      "Sheafsifter Error: Buffer size > ",
                                                      "Sheafsifter Error: Buffer underflow"};

}  // namespace

// The members are set before Construct runs, because Construct is given the object itself and
// instanceNumber.
Sheafsifter::Sheafsifter()
    : bundleBuffer{}, bundleWritten(0), elementCount(0), elementSize{}, bufferChild(nullptr),
      elementOutChild(nullptr), decoderChild(nullptr), processingTreeChild(nullptr), timeStampChild(nullptr),
      instanceNumber(0)
{
    vantrel::frame::Construct(*this, vantrel::module::kClassName, instanceNumber, kSlots, kSlotCount);
}

Sheafsifter::Sheafsifter(const Sheafsifter& other) = default;

Sheafsifter& Sheafsifter::operator=(const Sheafsifter& other) = default;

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
    // A count of 0 ends the evaluation here, before the output children are looked up again and
    // before anything is handed on.
    const uint32_t count = vantrel::frame::TakeInput(*this, kPacketSlot, bufferChild, bundleBuffer,
                                                     bundleWritten, kInputRefusals);
    if (count == 0) return kRefused;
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
    // A bundle of exactly 16 bytes is valid but empty: the result is 0 and the time stamp channel
    // is not written.
    if (packet.Left(position) == 0) return 0.0f;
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
        // The size arrives big-endian: 00 00 00 0C becomes 0C 00 00 00, which memcpy then reads as
        // 12 on a little-endian processor.
        Swap4(reinterpret_cast<char*>(elementSize));
        uint32_t size;
        memcpy(&size, elementSize, sizeof size);
        // ReadWord has shown that position + 4 is within the count, and Span compares size with
        // what is left, so even a size of 0xFFFFFFFF cannot wrap. Size 0 passes and hands on an
        // empty element.
        const unsigned char* content = packet.Span(position + 4, size);
        if (!content) {
            log.ShowDebugMessage("Sheafsifter Error: element size past end of bundle");
            return kRefused;
        }
        auto verdict = HandOn(content, size);
        // A refusal ends the walk: later elements are not handed on, and the decoder's code is
        // returned instead of the number of elements done.
        if (!verdict.accepted) {
            log.ShowDebugMessage("Sheafsifter: abort initiated byTagsifter ",
                                 static_cast<float>(verdict.code));
            return static_cast<float>(verdict.code);
        }
        // The tree runs before the next element is handed on, while the channels still hold this
        // element's data.
        if (processingTreeChild) processingTreeChild->CallChannel();
        ++elementCount;
        // The size is taken as it stands, without rounding. With 32 bytes received and a size of
        // 12 at position 16, the content starts at 20 and position becomes 32, which ends the walk
        // with a count of 1.
        position += 4 + size;
    }
    return static_cast<float>(elementCount);
}

void Sheafsifter::WriteTimeStamp(const vantrel::osc::PacketReader& packet)
{
    const unsigned char* tag = packet.Span(8, 8);
    if (!timeStampChild || !tag) return;
    // The subtraction is done in double and only the difference is narrowed: a float near 1.7
    // billion seconds has steps of 128 seconds.
    double seconds = vantrel::osc::SecondsUntilDue(vantrel::osc::ParseTimeTag(tag), vantrel::osc::UnixNow());
    static_cast<Quen_FloatChannel*>(timeStampChild)->SetFloat(static_cast<float>(seconds));
}

vantrel::osc::DecoderVerdict Sheafsifter::HandOn(const unsigned char* bytes, unsigned int size)
{
    // The data must be in the Buffer channel before the decoder is evaluated, since a decoder such
    // as Tagsifter fetches its input during GetFloat.
    if (elementOutChild) static_cast<Tarv_BufferChannel*>(elementOutChild)->SetData(bytes, size);
    // Without a decoder the verdict is a refusal, so a bundle stops after its first element,
    // although that element has already been written to the Buffer channel.
    if (!decoderChild) return {false, kNoDecoder};
    return vantrel::osc::JudgeDecoderResult(static_cast<Quen_FloatChannel*>(decoderChild)->GetFloat());
}

void Sheafsifter::Swap4(char* p) { vantrel::osc::Swap4(p); }

int Sheafsifter::Padd4(unsigned int n) { return vantrel::osc::Padd4(n); }
