// The monitor: a channel type of the host layer's own that shows, each time
// it is called, what the channels linked to its slots hold. It prints
// nothing itself: every call hands one report to the sink the program set.
#pragma once

#include "host_channel.h"
#include "message_head.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

// The Monitor's type identifier; the host's own, beside those of Text, Value, ...
constexpr TarvGuid kMonitorTypeId = {
    0x5a3c9e10u, 0x7d21u, 0x4b8fu, {0x9a, 0x01, 0x3e, 0x6c, 0x52, 0xd4, 0x10, 0x10}};

// Its slots, as declared.
enum MonitorSlot : int {
    kMonitorAddress = 0,     // Text: the decoder's address pattern
    kMonitorTypeTags = 1,    // Text: the decoder's type tag string
    kMonitorTextArgs = 2,    // list of Text: the decoder's string arguments
    kMonitorValueArgs = 3,   // list of Value: the decoder's numeric arguments
    kMonitorSenderIp = 4,    // Text: the receiver's sender address
    kMonitorSenderPort = 5,  // Value: the receiver's sender port
    kMonitorMode = 6,        // Value: the decode mode the receiver reads
    kMonitorModeOutput = 7,  // any type: the receiver's output of that mode
    kMonitorMessage = 8,     // Buffer: the message the decoder read
};

// The address the decoder writes for a message with a type tag it does not read.
constexpr char kNotUnderstood[] = "NOT UNDERSTOOD";

// One argument of the message, in tag order.
struct MonitorArgument {
    char tag;          // 'i', 'f' or 's'
    float value;       // for 'i' and 'f'
    const char* text;  // for 's'; never null
};

// What one call saw. Texts are never null ("" when unlinked or never set)
// and live only during the sink's call.
struct MonitorReport {
    const char* senderIp;
    float senderPort;  // 0 when unlinked
    int mode;          // as the receiver reads it: truncated, low 16 bits; 0 when unlinked

    // Mode 4, the decoded message.
    const char* address;
    const char* typeTags;
    const MonitorArgument* arguments;
    int argumentCount;
    // When the decoder wrote kNotUnderstood and a Buffer is linked at
    // kMonitorMessage: the address and type tags the message itself holds;
    // null otherwise.
    const char* receivedAddress;
    const char* receivedTypeTags;
    // The bytes of the message the decoder read, when a Buffer is linked at
    // kMonitorMessage; null and 0 otherwise.
    const unsigned char* message;
    std::uint32_t messageSize;

    // Other modes, the output channel's content: a text (Text channel) or
    // floats (Value 1, Value Vector 3, Matrix 16); neither for other types.
    const char* outputText;  // null unless the output is a Text channel
    const float* outputValues;
    int outputValueCount;
};

// The address the message came with: the decoder's, or for one it did not
// understand, what the message's own bytes hold.
inline const char* ArrivedAddress(const MonitorReport& report)
{
    return report.receivedAddress ? report.receivedAddress : report.address;
}

using MonitorSink = void (*)(const MonitorReport& report, void* context);

class MonitorChannel : public Tarv_Channel {
public:
    // At most one argument per tag of a 127-character type tag string.
    static constexpr int kMaxArguments = 127;

    MonitorChannel();
    // Not copied: what it keeps of its links belongs to this channel's links.
    MonitorChannel(const MonitorChannel&) = delete;
    MonitorChannel& operator=(const MonitorChannel&) = delete;

    // Marks the channel evaluated, then reports to the sink (none: nothing).
    void CallChannel() override;

    void SetSink(MonitorSink sink, void* context);

private:
    enum class OutputKind { None, Text, Value, Vector, Matrix };
    // The channels linked at its slots, and the output's kind: read once per
    // change of the links, not per call.
    struct Linked {
        Tarv_Channel* address = nullptr;
        Tarv_Channel* typeTags = nullptr;
        Tarv_Channel* senderIp = nullptr;
        Tarv_Channel* senderPort = nullptr;
        Tarv_Channel* mode = nullptr;
        Tarv_Channel* output = nullptr;
        Tarv_Channel* message = nullptr;
        OutputKind outputKind = OutputKind::None;
        const std::vector<Tarv_Channel*>* textArguments = nullptr;
        const std::vector<Tarv_Channel*>* valueArguments = nullptr;
    };

    const Linked& Links();
    void ReadArguments(const Linked& linked, const char* typeTags, MonitorReport& report);
    void ReadOutput(const Linked& linked, MonitorReport& report);
    void ReadReceived(MonitorReport& report);

    MonitorSink sink = nullptr;
    void* sinkContext = nullptr;
    MonitorArgument arguments[kMaxArguments] = {};
    float outputValue = 0.0f;
    MessageHead received = {};
    Linked links;
    std::optional<std::uint64_t> linksAt;  // the link change `links` was read at; none before the first call
};

}  // namespace vantrel
