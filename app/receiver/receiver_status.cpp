/*
 * Turns what the last cycle left in the receivers' channels into a status and a line for the user.
 * ReadReceivers starts each status from the values of unlinked slots, replaces them with the
 * linked ones and then adds the outcome of the set-up. StatusLine tests in a fixed order: not
 * evaluated, failed, receiving.
 */
#include "receiver_status.h"

#include "output_format.h"
#include "receiver_settings.h"

#include "evaluation.h"
#include "float_to_int.h"
#include "wirecatch_contract.h"
#include "wsock.h"

using namespace wsock;

namespace vantrel::app {
namespace {

using namespace vantrel::wirecatch;

// A float channel's current value, read without evaluating it again.
float CurrentValue(Tarv_Channel& channel)
{
    // The qualified call bypasses virtual dispatch, so an override in the channel's own class does
    // not run. The channel must really be a float channel, as the cast is unchecked.
    return static_cast<Quen_FloatChannel&>(channel).Quen_FloatChannel::GetFloat();
}

// What the user can change: an option for the first receiver, the project
// file for the others.
std::string Change(const ReceiverStatus& receiver, const char* option, const char* what)
{
    // For "--port" and "port" the first receiver gets " with --port"; a later one called "b" gets
    // " port for "b" in the project file". An empty `what` drops its leading space too.
    if (receiver.first) return std::string(" with ") + option;
    return (*what ? std::string(" ") + what : std::string()) + " for \"" + receiver.id +
           "\" in the project file";
}

// The cause in words, the Winsock number, then what to do.
std::string Failure(const ReceiverStatus& receiver, const std::vector<std::string>& localAddresses)
{
    const std::string code = " (Winsock " + std::to_string(receiver.setupError) + "); ";
    switch (receiver.setupError) {
    case WSAEADDRINUSE:
        return "the port is in use by another program" + code + "choose another" +
               Change(receiver, "--port", "port");
    case WSAEADDRNOTAVAIL: {
        std::string line = "no interface of this machine has this address" + code +
                           "use 0.0.0.0 for every interface or one of:";
        for (const std::string& address : localAddresses) line += " " + address;
        return line;
    }
    case WSAEACCES:
        return "the system does not let this program use the port" + code +
               "ports below 1024 need administrator rights; choose another" +
               Change(receiver, "--port", "port");
    default:
        return "the socket could not be set up" + code + "check the address and the port" +
               Change(receiver, "--ip and --port", "");
    }
}

}  // namespace

std::string Where(const ReceiverStatus& receiver)
{
    return receiver.ip + ":" + std::to_string(receiver.port);
}

std::vector<ReceiverStatus> ReadReceivers(const Tree& tree)
{
    std::vector<ReceiverStatus> receivers;
    for (const Tree::Node& node : tree.Nodes()) {
        if (!IsReceiver(node)) continue;
        Tarv_Channel& channel = *node.channel;
        // The values go by position, so they must follow the order of the struct's fields. `first`
        // is true only while the list is still empty.
        ReceiverStatus receiver{node.id, receivers.empty(), "0.0.0.0", 5000, 0, false, 0};
        if (Tarv_Channel* ip = channel.GetChildFromLinkPosition(kLocalIpSlot, 0)) {
            // A null text leaves the address at 0.0.0.0.
            const char* text = static_cast<Tarv_TextChannel*>(ip)->GetText();
            if (text) receiver.ip = text;
        }
        // The cut to 16 bits wraps a number that is too large: 70000 becomes 4464.
        if (Tarv_Channel* port = channel.GetChildFromLinkPosition(kLocalPortSlot, 0))
            receiver.port = static_cast<std::uint16_t>(TruncateToInt32(CurrentValue(*port)));
        if (Tarv_Channel* mode = channel.GetChildFromLinkPosition(kDecodeModeSlot, 0))
            receiver.mode = LowSigned16(CurrentValue(*mode));
        receiver.evaluated = EvaluatedThisCycle(channel);
        // A failed set-up is returned in every cycle; an oversized datagram
        // that came before the first cycle fails its receive only.
        int result = TruncateToInt32(CurrentValue(channel));
        // A set-up error is the result negated: -10048 is stored as 10048. Without an evaluation
        // in this cycle the result says nothing about the set-up, so the error stays 0.
        if (receiver.evaluated && result < 0 && result != -WSAEMSGSIZE) receiver.setupError = -result;
        receivers.push_back(receiver);
    }
    return receivers;
}

std::string StatusLine(const ReceiverStatus& receiver, const std::vector<std::string>& localAddresses)
{
    // This test must come first: a receiver that was not evaluated has setupError 0 and would
    // otherwise be announced as receiving.
    if (!receiver.evaluated)
        return "\"" + receiver.id + "\" is not evaluated by the cycle: it opens no socket yet";
    if (receiver.setupError != 0)
        return "cannot receive on " + Where(receiver) + ": " + Failure(receiver, localAddresses);
    std::string what;
    if (receiver.mode == kPacketMode) {
        what = "OSC";
    } else {
        // A mode outside the range from kTextMode to kHexMode gets the word "mode " before what
        // AppendModeName adds.
        if (receiver.mode < kTextMode || receiver.mode > kHexMode) what = "mode ";
        AppendModeName(what, receiver.mode);
    }
    return "receiving " + what + " on " + Where(receiver) + " (UDP); Ctrl-C stops";
}

}  // namespace vantrel::app
