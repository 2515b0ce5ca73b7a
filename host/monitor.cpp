/*
 * Gathers what the linked channels hold into one MonitorReport per call and passes it to the sink.
 * CallChannel takes the links that Links() keeps, fills the fields common to every mode, then
 * reads the decoded message in mode 4 or the output channel in any other mode. The report owns
 * nothing: it points into the linked channels and into members of this object that the next call
 * overwrites. The casts to channel types rely on the types the constructor declares for the slots.
 */
#include "monitor.h"

#include "channel_state.h"
#include "float_to_int.h"

#include <cstring>

namespace vantrel {
namespace {

// The base type counts too, so a channel with a type identifier of its own still matches when it
// names `id` as its base.
bool Is(Tarv_Channel* channel, const TarvGuid& id)
{
    const ChannelType* type = channel->GetChannelType();
    return type->typeId == id || type->baseTypeId == id;
}

// The typed slots hold only channels of their type (Link checks it once,
// when the link is made), so they are read without asking again.
const char* TextOf(Tarv_Channel* channel)
{
    if (!channel) return "";
    const char* text = static_cast<Tarv_TextChannel*>(channel)->GetText();
    // A Text channel returns null until text is first set, so the fallback keeps strcmp and the
    // tag loop supplied with a string.
    return text ? text : "";
}

// A Value channel's current value, read without evaluating it again.
float ValueOf(Tarv_Channel* channel)
{
    if (!channel) return 0.0f;
    // The qualified name fixes the call to this class's own GetFloat, even where a derived class
    // overrides it.
    return static_cast<Quen_FloatChannel*>(channel)->Quen_FloatChannel::GetFloat();
}

void Declare(MonitorChannel& channel, int slot, const char* typeName, const TarvGuid& id, const char* label,
             bool list)
{
    ChildCreation record;
    std::strncpy(record.type.name, typeName, sizeof record.type.name - 1);
    record.type.typeId = id;
    record.type.baseTypeId = id;
    std::strncpy(record.label, label, sizeof record.label - 1);
    // A list slot gets -1, a single slot its own number: kMonitorTextArgs gives -1, kMonitorMode
    // gives 6.
    record.fixedIndex = list ? -1 : slot;
    channel.SetChildCreateType(record, slot);
}

}  // namespace

MonitorChannel::MonitorChannel()
{
    ChannelType& type = hostState->type;
    std::strncpy(type.name, "Monitor", sizeof type.name - 1);
    type.typeId = kMonitorTypeId;
    type.baseTypeId = kMonitorTypeId;
    SetChannelName("Monitor");

    SetChildCreationCount(0);
    // Links() casts by these declarations without asking again, so a type changed here must change
    // in TextOf, ValueOf or CallChannel too.
    Declare(*this, kMonitorAddress, "Text", kTextTypeId, "IN OSC Address Pattern (Text)", false);
    Declare(*this, kMonitorTypeTags, "Text", kTextTypeId, "IN OSC Type Tag (Text)", false);
    Declare(*this, kMonitorTextArgs, "Text", kTextTypeId, "IN OSC Argument (Text)", true);
    Declare(*this, kMonitorValueArgs, "Value", kValueTypeId, "IN OSC Argument (Value)", true);
    Declare(*this, kMonitorSenderIp, "Text", kTextTypeId, "IN sender IP (Text)", false);
    Declare(*this, kMonitorSenderPort, "Value", kValueTypeId, "IN sender port (Value)", false);
    Declare(*this, kMonitorMode, "Value", kValueTypeId, "IN decode mode (Value)", false);
    // The type is open here, which is why Links() has to work out an OutputKind for this slot and
    // for no other.
    Declare(*this, kMonitorModeOutput, "", kWildcardTypeId, "IN mode output", false);
    Declare(*this, kMonitorMessage, "Buffer", kBufferTypeId, "IN OSC Message (Buffer)", false);
}

// The context is kept as given and handed back with each report; a null sink turns reporting off.
void MonitorChannel::SetSink(MonitorSink newSink, void* context)
{
    sink = newSink;
    sinkContext = context;
}

void MonitorChannel::CallChannel()
{
    Tarv_Channel::CallChannel();
    if (!sink) return;

    const Linked& linked = Links();
    MonitorReport report{};
    report.senderIp = TextOf(linked.senderIp);
    report.senderPort = ValueOf(linked.senderPort);
    // A mode of 4.9 counts as 4, and so does 65540, whose low 16 bits are 4.
    report.mode = linked.mode ? vantrel::LowSigned16(ValueOf(linked.mode)) : 0;
    report.address = "";
    report.typeTags = "";
    // argumentCount is still 0 from the initialization above, so outside mode 4 this pointer comes
    // with no elements to read.
    report.arguments = arguments;
    if (report.mode == 4) {
        report.address = TextOf(linked.address);
        report.typeTags = TextOf(linked.typeTags);
        ReadArguments(linked, report.typeTags, report);
        if (linked.message) {
            auto* buffer = static_cast<Tarv_BufferChannel*>(linked.message);
            report.message = buffer->GetData();
            report.messageSize = buffer->GetByteCount();
        }
        // An address starts with '/': its first byte tells nearly every message apart.
        if (report.address[0] == kNotUnderstood[0] && std::strcmp(report.address, kNotUnderstood) == 0)
            ReadReceived(report);
    } else {
        ReadOutput(linked, report);
    }
    sink(report, sinkContext);
}

const MonitorChannel::Linked& MonitorChannel::Links()
{
    // An empty linksAt equals no number, so the first call reads the links even if the change
    // counter is still 0.
    if (linksAt == hostState->linkChanges) return links;
    linksAt = hostState->linkChanges;
    links.address = GetChildFromLinkPosition(kMonitorAddress, 0);
    links.typeTags = GetChildFromLinkPosition(kMonitorTypeTags, 0);
    links.senderIp = GetChildFromLinkPosition(kMonitorSenderIp, 0);
    links.senderPort = GetChildFromLinkPosition(kMonitorSenderPort, 0);
    links.mode = GetChildFromLinkPosition(kMonitorMode, 0);
    links.message = GetChildFromLinkPosition(kMonitorMessage, 0);
    Tarv_Channel* output = GetChildFromLinkPosition(kMonitorModeOutput, 0);
    links.output = output;
    // The lists' own addresses are kept, not copies, so they hold only until the links change and
    // this function runs again.
    links.textArguments = &hostState->LinksAt(kMonitorTextArgs);
    links.valueArguments = &hostState->LinksAt(kMonitorValueArgs);
    // The first match wins. An output of any other type becomes None, and ReadOutput then leaves
    // the output fields null and 0.
    links.outputKind = !output                          ? OutputKind::None
                       : Is(output, kTextTypeId)        ? OutputKind::Text
                       : Is(output, kValueTypeId)       ? OutputKind::Value
                       : Is(output, kValueVectorTypeId) ? OutputKind::Vector
                       : Is(output, kMatrixTypeId)      ? OutputKind::Matrix
                                                        : OutputKind::None;
    return links;
}

// The decoder's numbering: tags from the second character on, the k-th i or
// f in the k-th Value channel, the j-th s in the j-th Text channel; an
// argument whose channel is missing is left out.
void MonitorChannel::ReadArguments(const Linked& linked, const char* typeTags, MonitorReport& report)
{
    const std::vector<Tarv_Channel*>& textChannels = *linked.textArguments;
    const std::vector<Tarv_Channel*>& valueChannels = *linked.valueArguments;
    int texts = 0;
    int values = 0;
    int count = 0;
    // An empty string stays at its terminator, since a step past it would read outside the string.
    // The bound on count keeps writes inside `arguments`.
    for (const char* tag = *typeTags ? typeTags + 1 : typeTags; *tag && count < kMaxArguments; ++tag) {
        if (*tag == 'i' || *tag == 'f') {
            // The index moves on even when no channel is found, so later tags keep their own
            // channels. With ",isf", i reads Value channel 0, s Text channel 0 and f Value channel
            // 1.
            Tarv_Channel* channel = TarvChannelState::At(valueChannels, values++);
            if (channel) arguments[count++] = {*tag, ValueOf(channel), ""};
        } else if (*tag == 's') {
            Tarv_Channel* channel = TarvChannelState::At(textChannels, texts++);
            if (channel) arguments[count++] = {*tag, 0.0f, TextOf(channel)};
        }
    }
    report.argumentCount = count;
}

void MonitorChannel::ReadReceived(MonitorReport& report)
{
    // Without message bytes both received fields stay null, and ArrivedAddress falls back to the
    // decoder's address.
    if (!report.message) return;
    ReadMessageHead(report.message, report.messageSize, received);
    report.receivedAddress = received.address;
    report.receivedTypeTags = received.typeTags;
}

void MonitorChannel::ReadOutput(const Linked& linked, MonitorReport& report)
{
    Tarv_Channel* output = linked.output;
    switch (linked.outputKind) {
    case OutputKind::Text: report.outputText = TextOf(output); break;
    case OutputKind::Value:
        // The report takes a pointer, so the value goes into a member; a local would be gone
        // before the sink runs.
        outputValue = ValueOf(output);
        report.outputValues = &outputValue;
        report.outputValueCount = 1;
        break;
    case OutputKind::Vector:
        report.outputValues = static_cast<Tarv_ValueVectorChannel*>(output)->GetVector();
        report.outputValueCount = 3;
        break;
    case OutputKind::Matrix: {
        auto* matrix = static_cast<Tarv_MatrixChannel*>(output);
        int size = matrix->GetMatrixSize();
        report.outputValues = matrix->GetMatrix();
        // The count is held to 0 through 16, whatever size the channel gives: -1 becomes 0 and 20
        // becomes 16.
        report.outputValueCount = size < 0 ? 0 : (size > 16 ? 16 : size);
        break;
    }
    case OutputKind::None: break;
    }
}

}  // namespace vantrel
