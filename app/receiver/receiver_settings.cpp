/*
 * Finds the receiver of a tree and writes or reads the settings linked to its slots. An override
 * goes through SettingChannel, which reuses the linked channel or makes one, so it ends up in the
 * tree as an ordinary channel. The port readers check that the linked channel is the host's own
 * Value before they cast it.
 */
#include "receiver_settings.h"

#include "number_text.h"
#include "wirecatch_contract.h"

#include <cmath>

namespace vantrel::app {
namespace {

// Leads from a bare channel pointer back to its node, which knows the kind and origin that a cast
// depends on. A linear search; null when no node holds the channel.
const Tree::Node* NodeOf(const Tree& tree, const Tarv_Channel* channel)
{
    for (const Tree::Node& node : tree.Nodes())
        if (node.channel.get() == channel) return &node;
    return nullptr;
}

}  // namespace

Tarv_Channel* SettingChannel(Tree& tree, Tarv_Channel& receiver, int slot, const char* type,
                             const char* option, const char* name, std::string* error)
{
    const std::string receiverId = tree.IdOf(&receiver);
    Tarv_Channel* linked = receiver.GetChildFromLinkPosition(slot, 0);
    if (!linked) {
        const std::string id = receiverId + "." + name;
        Tarv_Channel* made = tree.Make(id, type, error);
        if (!made || !tree.Link(receiverId, slot, id, error)) return nullptr;
        return made;
    }
    const Tree::Node* node = NodeOf(tree, linked);
    // Callers cast the returned channel by `type` without another check, so a module's channel is
    // refused even when its kind has the same name.
    if (node->fromModule || node->kind != type) {
        *error = std::string(option) + ": slot " + std::to_string(slot) + " of \"" + receiverId +
                 "\" holds \"" + node->id + "\", a " + node->kind + ", not a " + type + " channel to set";
        return nullptr;
    }
    return linked;
}

namespace {

bool SetValue(Tree& tree, Tarv_Channel& receiver, int slot, const char* option, const char* name, int value,
              std::string* error)
{
    Tarv_Channel* channel = SettingChannel(tree, receiver, slot, "Value", option, name, error);
    if (!channel) return false;
    // A float holds integers up to 16777216 exactly, so a port arrives unchanged.
    static_cast<Quen_FloatChannel*>(channel)->SetFloat(static_cast<float>(value));
    return true;
}

}  // namespace

bool IsReceiver(const Tree::Node& node)
{
    // The origin counts as much as the kind: a host channel of kind "Wirecatch" or a module's
    // "Tap" is no receiver.
    return node.fromModule ? node.kind == "Wirecatch" : node.kind == kTapKind;
}

Tarv_Channel* FirstReceiver(const Tree& tree)
{
    for (const Tree::Node& node : tree.Nodes())
        if (IsReceiver(node)) return node.channel.get();
    return nullptr;
}

bool ApplyReceiverOverrides(Tree& tree, const ReceiverOverrides& overrides, std::string* error)
{
    // With no override given, a tree without a receiver is no error.
    if (!overrides.ip && !overrides.port && !overrides.mode) return true;
    Tarv_Channel* receiver = FirstReceiver(tree);
    if (!receiver) {
        *error = "--ip, --port and --mode set a Wirecatch, and the project has none";
        return false;
    }
    // The settings are written one after another and not rolled back: when the port is refused, an
    // ip given with it is already in its channel.
    if (overrides.ip) {
        Tarv_Channel* ip =
            SettingChannel(tree, *receiver, wirecatch::kLocalIpSlot, "Text", "--ip", "localIp", error);
        if (!ip) return false;
        static_cast<Tarv_TextChannel*>(ip)->SetText(overrides.ip->c_str());
    }
    if (overrides.port &&
        !SetValue(tree, *receiver, wirecatch::kLocalPortSlot, "--port", "localPort", *overrides.port, error))
        return false;
    if (overrides.mode && !SetValue(tree, *receiver, wirecatch::kDecodeModeSlot, "--mode", "decodeMode",
                                    *overrides.mode, error))
        return false;
    return true;
}

std::string PortOutOfRange(const Tree& tree)
{
    for (const Tree::Node& node : tree.Nodes()) {
        if (!node.fromModule || node.kind != "Wirecatch") continue;
        Tarv_Channel* port = node.channel->GetChildFromLinkPosition(wirecatch::kLocalPortSlot, 0);
        // A negative index means that no node of the tree is linked here. Such a slot, like one
        // holding a module's channel or another kind, is passed over, not reported.
        const long at = tree.IndexOf(port);
        const Tree::Node* value = at < 0 ? nullptr : &tree.Nodes()[static_cast<std::size_t>(at)];
        if (!value || value->fromModule || value->kind != "Value") continue;
        const float number = static_cast<Quen_FloatChannel*>(port)->GetFloat();
        // A fraction passes, as the port is truncated later: 65535.5 becomes 65535. NaN fails both
        // comparisons and is therefore reported.
        if (number >= 0.0f && number < 65536.0f) continue;
        return "channel \"" + value->id + "\": \"value\" " + FloatText(number) + " is the port of \"" +
               node.id + "\" and must be from 0 to 65535";
    }
    return {};
}

std::optional<int> ReceiverPort(const Tree& tree)
{
    Tarv_Channel* receiver = FirstReceiver(tree);
    Tarv_Channel* port =
        receiver ? receiver->GetChildFromLinkPosition(wirecatch::kLocalPortSlot, 0) : nullptr;
    if (!port) return std::nullopt;
    const Tree::Node* node = NodeOf(tree, port);
    if (node->fromModule || node->kind != "Value") return std::nullopt;
    float value = static_cast<Quen_FloatChannel*>(port)->GetFloat();
    // Negating the whole range also turns NaN away. 0.5 gives no port, 5000.9 gives 5000.
    if (!(value >= 1.0f && value < 65536.0f)) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace vantrel::app
