#include "default_tree.h"

#include "monitor.h"

namespace vantrel::app {
namespace {

// Wirecatch's slots.
enum : int {
    kReceiverIp = 0,
    kReceiverPort = 1,
    kReceiverMode = 2,
    kReceiverText = 3,
    kReceiverValue = 4,
    kReceiverVector = 5,
    kReceiverMatrix = 6,
    kReceiverBuffer = 7,
    kReceiverSenderIp = 8,
    kReceiverSenderPort = 9,
};
// Sheafsifter's slots.
enum : int { kBundleInput = 0, kBundleElement = 2, kBundleDecoder = 3, kBundleTree = 4 };
// Tagsifter's slots.
enum : int { kMessageInput = 0, kMessageAddress = 1, kMessageTexts = 2, kMessageValues = 3,
             kMessageTypeTags = 4 };

// Makes and links channels, stopping at the first failure.
class Builder {
public:
    Builder(Tree& tree, std::string* error) : tree(tree), error(error) {}

    Tarv_Channel* Make(const std::string& id, const std::string& kind)
    {
        // After the first failure Make and Link do nothing, so the error keeps its first reason
        // and callers can list their steps and test `ok` once at the end. Make then returns null,
        // so its result needs a check before use.
        if (!ok) return nullptr;
        Tarv_Channel* channel = tree.Make(id, kind, error);
        ok = channel != nullptr;
        return channel;
    }

    void Link(const std::string& parent, int slot, const std::string& child)
    {
        if (ok) ok = tree.Link(parent, slot, child, error);
    }

    bool ok = true;

private:
    Tree& tree;
    std::string* error;
};

// The decode mode's output slot and the host type that goes there.
struct ModeOutput {
    int slot;
    const char* type;
};

ModeOutput OutputOf(int mode)
{
    switch (mode) {
    case 1: return {kReceiverValue, "Value"};
    case 2: return {kReceiverVector, "Value Vector"};
    case 3: return {kReceiverMatrix, "Matrix"};
    default: return {kReceiverText, "Text"};  // modes 0 and 5
    }
}

void BuildDecoders(Builder& build)
{
    build.Make("packet", "Buffer");
    build.Make("bundles", "Sheafsifter");
    build.Make("element", "Buffer");
    build.Make("messages", "Tagsifter");
    build.Make("address", "Text");
    build.Make("typeTags", "Text");
    build.Link("receiver", kReceiverBuffer, "packet");
    build.Link("bundles", kBundleInput, "packet");
    build.Link("bundles", kBundleElement, "element");
    build.Link("bundles", kBundleDecoder, "messages");
    build.Link("bundles", kBundleTree, "monitor");
    build.Link("messages", kMessageInput, "element");
    build.Link("messages", kMessageAddress, "address");
    build.Link("messages", kMessageTypeTags, "typeTags");
    build.Link("monitor", kMonitorAddress, "address");
    build.Link("monitor", kMonitorTypeTags, "typeTags");
    build.Link("monitor", kMonitorMessage, "element");
    for (int i = 1; i <= kArgumentChannels; ++i) {
        std::string text = "text" + std::to_string(i);
        std::string value = "value" + std::to_string(i);
        build.Make(text, "Text");
        build.Make(value, "Value");
        build.Link("messages", kMessageTexts, text);
        build.Link("messages", kMessageValues, value);
        build.Link("monitor", kMonitorTextArgs, text);
        build.Link("monitor", kMonitorValueArgs, value);
    }
}

}  // namespace

bool BuildDefaultTree(Tree& tree, const TreeSettings& settings, std::string* error)
{
    Builder build(tree, error);
    build.Make("receiver", "Wirecatch");
    if (Tarv_Channel* ip = build.Make("localIp", "Text"))
        static_cast<Tarv_TextChannel*>(ip)->SetText(settings.ip.c_str());
    if (Tarv_Channel* port = build.Make("localPort", "Value"))
        static_cast<Quen_FloatChannel*>(port)->SetFloat(static_cast<float>(settings.port));
    if (Tarv_Channel* mode = build.Make("decodeMode", "Value"))
        static_cast<Quen_FloatChannel*>(mode)->SetFloat(static_cast<float>(settings.mode));
    build.Make("senderIp", "Text");
    build.Make("senderPort", "Value");
    build.Make("monitor", "Monitor");
    build.Link("receiver", kReceiverIp, "localIp");
    build.Link("receiver", kReceiverPort, "localPort");
    build.Link("receiver", kReceiverMode, "decodeMode");
    build.Link("receiver", kReceiverSenderIp, "senderIp");
    build.Link("receiver", kReceiverSenderPort, "senderPort");
    build.Link("monitor", kMonitorSenderIp, "senderIp");
    build.Link("monitor", kMonitorSenderPort, "senderPort");
    build.Link("monitor", kMonitorMode, "decodeMode");

    Cycle& cycle = tree.TheCycle();
    if (settings.mode == 4) {
        BuildDecoders(build);
        if (!build.ok) return false;
        // The Buffers keep their last content between datagrams, so the bundle
        // decoder runs only on a fresh one. It calls the monitor for bundle
        // elements only; a single message reaches it through the third entry.
        cycle.Add({tree.Find("receiver")});
        cycle.Add({tree.Find("bundles"), 0});
        cycle.Add({tree.Find("monitor"), 1, true});
        return true;
    }
    ModeOutput output = OutputOf(settings.mode);
    build.Make("output", output.type);
    build.Link("receiver", output.slot, "output");
    build.Link("monitor", kMonitorModeOutput, "output");
    if (!build.ok) return false;
    cycle.Add({tree.Find("receiver")});
    cycle.Add({tree.Find("monitor"), 0});
    return true;
}

}  // namespace vantrel::app
