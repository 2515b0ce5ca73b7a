/*
 * Decodes one OSC message per GetFloat call and spreads it over the linked channels. Evaluate has
 * TakeInput fill messageBuffer, turns away bundles and unknown starts, and passes a message to
 * DecodeMessage. That method moves through address, type tags and arguments in packet order, each
 * position following from the length of the field before. Text goes to Text channels, numbers to
 * Value channels, and the result is the count of decoded arguments.
 */
#include "tagsifter.h"

#include "buffer_input.h"
#include "channel_frame.h"
#include "class_ids.h"
#include "message_reader.h"
#include "osc_words.h"

#include <string.h>

using namespace vantrel::tagsifter;

namespace vantrel::module {
const char kClassName[] = "Tagsifter";
const TarvGuid kClassId = kTagsifterClassId;
Tarv_Channel* NewInstance() noexcept { return new Tagsifter; }
}  // namespace vantrel::module

void* Tagsifter::operator new(size_t size) noexcept { return vantrel::module::Allocate(size); }
void Tagsifter::operator delete(void* storage) noexcept { vantrel::module::Free(storage); }

namespace {

using vantrel::frame::SlotDeclaration;

// A row's index is its slot number, so the order has to agree with the slot constants used below.
// The two argument rows, marked true, are the ones DecodeMessage addresses with a running link
// position, one channel per argument.
const SlotDeclaration kSlots[] = {
    {"Buffer", kBufferTypeId, "IN OSC Message (Buffer)", false, 2},
    {"Text", kTextTypeId, "OUT OSC Address Pattern (Text)", false, 1},
    {"Text", kTextTypeId, "OUT OSC Argument (Text)", true, 1},
    {"Value", kValueTypeId, "OUT OSC Argument (Value)", true, 0},
    {"Text", kTextTypeId, "OUT OSC Type Tag (optional, Value)", false, 1},
};
static_assert(sizeof kSlots / sizeof kSlots[0] == kSlotCount);

const vantrel::frame::InputRefusals kInputRefusals = {"Tagsifter Error: Buffer child missing",
                                                      "Tagsifter Error: Buffer size > ",
                                                      "Tagsifter Error: Buffer underflow"};

}  // namespace

Tagsifter::Tagsifter()
    : messageBuffer{}, messageWritten(0),
      argumentValue(0.0f), argumentText{}, addressPattern{}, typeTags{}, swapWord{}, bufferChild(nullptr),
      addressChild(nullptr), textArgumentChild(nullptr), valueArgumentChild(nullptr), typeTagChild(nullptr),
      instanceNumber(0)
{
    vantrel::frame::Construct(*this, vantrel::module::kClassName, instanceNumber, kSlots, kSlotCount);
}

Tagsifter::Tagsifter(const Tagsifter& other) = default;

Tagsifter& Tagsifter::operator=(const Tagsifter& other) = default;

Tagsifter::~Tagsifter() = default;

bool Tagsifter::SaveChannel(TarvFileSaver& saver) { return Tarv_Channel::SaveChannel(saver); }

bool Tagsifter::LoadChannel(TarvFileLoader& loader, Tarv_ChannelGroup* group)
{
    return Tarv_Channel::LoadChannel(loader, group);
}

void Tagsifter::DoDependencyInit(Tarv_List* list) { vantrel::frame::DeclareRuntimeFiles(*this, list); }

float Tagsifter::GetFloat()
{
    currentValue = Evaluate();
    return currentValue;
}

float Tagsifter::Evaluate()
{
    const uint32_t count = vantrel::frame::TakeInput(*this, kMessageSlot, bufferChild, messageBuffer,
                                                     messageWritten, kInputRefusals);
    if (count == 0) return kRefused;
    // DecodeMessage uses addressChild but does not look it up, so this line must come before the
    // call.
    addressChild = GetChild(kAddressSlot);

    const TarvDebugOutput& log = debugOutputs->messageOut;
    switch (messageBuffer[0]) {
    case '#':
        log.ShowDebugMessage("Tagsifter: OSC Bundle detected, ABORT; use additional Sheafsifter !!! ");
        // Refused before any output channel is written, so the channels keep the values of the
        // message before.
        return kBundle;
    case '/': return static_cast<float>(DecodeMessage(0, count, count));
    default: log.ShowDebugMessage("Tagsifter: Error: # or / expected"); return kRefused;
    }
}

// Traced for address "/a", tags ",if" and 16 bytes: the address has length 2, so the tags start at
// 4; they have length 3, so the arguments start at 8. The integer is read at 8, the float at 12,
// and the result is 2.
int Tagsifter::DecodeMessage(unsigned int argumentOffset, unsigned int count, unsigned int)
{
    const TarvDebugOutput& log = debugOutputs->messageOut;
    const TarvDebugOutput& warn = debugOutputs->warningOut;
    const vantrel::osc::MessageReader message(messageBuffer, count);

    // A field that is terminated within the message and fits its array goes
    // to its channel from where it lies: copying it into the array first
    // would change nothing the channel sees. Fields longer than their arrays
    // are cut there, but positions follow the full lengths, so what comes
    // after them is read where it lies.
    auto address = message.ReadString(0, addressPattern, sizeof addressPattern);
    if (address.length >= sizeof addressPattern)
        warn.ShowDebugMessage("Tagsifter: Address Pattern data loss, cut to 127 characters");
    if (addressChild) static_cast<Tarv_TextChannel*>(addressChild)->SetText(address.text);

    // The added 1 counts the terminator, so an address of 3 characters takes 4 bytes and one of 4
    // takes 8. If the address has no terminator, this lands past the count, the tags read as empty
    // and the result is 0.
    unsigned int tagsAt = static_cast<unsigned int>(Padd4(address.length + 1));
    auto tags = message.ReadString(tagsAt, typeTags, sizeof typeTags);
    if (tags.length >= sizeof typeTags)
        warn.ShowDebugMessage("Tagsifter: Type Tag data loss, cut to 127 characters");
    typeTagChild = GetChildFromLinkPosition(kTypeTagsSlot, 0);
    if (typeTagChild) static_cast<Tarv_TextChannel*>(typeTagChild)->SetText(tags.text);
    // This is only reported. Decoding goes on, and the loop below passes over the first character
    // whatever it is.
    if (tags.text[0] != ',') log.ShowDebugMessage("Tagsifter: Error: no colon found at the beginning");

    unsigned int pos = vantrel::osc::AddSaturating(
        argumentOffset, tagsAt + static_cast<unsigned int>(Padd4(tags.length + 1)));
    int strings = 0;
    int numbers = 0;
    bool shortReported = false;
    // A field of an argument that lies past the received bytes: the message is
    // shorter than its tags say. Said once per message.
    auto reportShort = [&] {
        if (shortReported) return;
        shortReported = true;
        log.ShowDebugMessage("Tagsifter: Error: message shorter than its type tags");
    };

    // Only the tags that fit typeTags are decoded, from the second on.
    unsigned int kept = tags.length < sizeof typeTags ? tags.length : sizeof typeTags - 1;
    for (unsigned int i = 1; i < kept; ++i) {
        const char tag = tags.text[i];
        switch (tag) {
        case ',': break;
        case 'i':
        case 'f': {
            // A word that is cut off is still decoded, with zeros for the bytes not received: 01
            // 02 at the end of the message gives 01 02 00 00, the integer 16908288.
            if (!message.ReadWord(pos, swapWord)) reportShort();
            Swap4(reinterpret_cast<char*>(swapWord));
            if (tag == 'i') {
                int32_t integer;
                memcpy(&integer, swapWord, sizeof integer);
                // A float holds whole numbers exactly only up to 16777216; beyond that the value
                // may be rounded, as 16777217 becomes 16777216.
                argumentValue = static_cast<float>(integer);
            } else {
                // The bits are taken over, not converted: 3F 80 00 00 in the packet is 1.0 after
                // the swap.
                memcpy(&argumentValue, swapWord, sizeof argumentValue);
            }
            // Integers and floats share one counter and strings have their own. For ",isf" the
            // integer goes to value link 0, the string to text link 0 and the float to value link
            // 1.
            valueArgumentChild = GetChildFromLinkPosition(kValueArgumentsSlot, numbers);
            if (valueArgumentChild)
                static_cast<Quen_FloatChannel*>(valueArgumentChild)->SetFloat(argumentValue);
            else
                warn.ShowDebugMessage("Tagsifter: Value data loss, provide sufficient # children");
            // Position and counter advance even when no channel is linked, so the arguments after
            // it keep their own data and link positions.
            pos = vantrel::osc::AddSaturating(pos, 4);
            ++numbers;
            break;
        }
        case 's': {
            // argumentText is as large as the message array and pos lies beyond the address, so no
            // string is cut for its length. The copy is needed just for a string whose terminator
            // is missing.
            auto text = message.ReadString(pos, argumentText, sizeof argumentText);
            if (!text.terminated) reportShort();
            textArgumentChild = GetChildFromLinkPosition(kTextArgumentsSlot, strings);
            if (textArgumentChild)
                static_cast<Tarv_TextChannel*>(textArgumentChild)->SetText(text.text);
            else
                warn.ShowDebugMessage("Tagsifter: Text data loss, provide sufficient # children");
            pos = vantrel::osc::AddSaturating(pos, static_cast<unsigned int>(Padd4(text.length + 1)));
            ++strings;
            break;
        }
        default: {
            const char tagText[2] = {tag, '\0'};
            log.ShowDebugMessage("Tagsifter: unknown Type Tag = ", tagText);
            log.ShowDebugMessage("Tagsifter: OSC format not understood");
            // Replaces the address already sent above, so the address channel shows that this
            // message was not fully decoded. The unknown tag is not counted, and the loop goes on
            // with the next one.
            if (addressChild) static_cast<Tarv_TextChannel*>(addressChild)->SetText("NOT UNDERSTOOD");
            break;
        }
        }
    }
    // Arguments without a linked channel, and those completed with zeros, are included in this
    // count.
    return strings + numbers;
}

void Tagsifter::Swap4(char* p) { vantrel::osc::Swap4(p); }

int Tagsifter::Padd4(unsigned int n) { return vantrel::osc::Padd4(n); }
