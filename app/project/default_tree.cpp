/*
 * Fills a tree with named channels, links them by id and lists the cycle's entries. Both public
 * functions first put a "receiver" into the tree, one from a module and one from the caller, and
 * then share BuildAround, which adds the settings, the sender, the monitor and either the decoders
 * or a single output channel. The Builder carries success or failure through all these steps, so
 * they run unchecked until the cycle's entries are due. Channels are made before the links that
 * name them.
 */
#include "default_tree.h"

#include "monitor.h"
#include "sheafsifter_contract.h"
#include "tagsifter_contract.h"
#include "wirecatch_contract.h"

namespace vantrel::app {
namespace {

// Makes and links channels, stopping at the first failure.
class Builder {
public:
    Builder(Tree& tree, std::string* error) : tree(tree), error(error) {}

    // After a failure this returns null and leaves the tree and the error text alone, so the first
    // reason survives. Callers that use the pointer must test it.
    Tarv_Channel* Make(const std::string& id, const std::string& kind)
    {
        if (!ok) return nullptr;
        Tarv_Channel* channel = tree.Make(id, kind, error);
        ok = channel != nullptr;
        return channel;
    }

    // Returns nothing: a refused link shows in `ok`, which turns the later calls into no-ops.
    void Link(const std::string& parent, int slot, const std::string& child)
    {
        if (ok) ok = tree.Link(parent, slot, child, error);
    }

    // Public because BuildStandInTree sets it from the result of Adopt, and BuildAround reads it.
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

// BuildAround handles kPacketMode before it asks here, so that mode needs no case.
ModeOutput OutputOf(int mode)
{
    switch (mode) {
    case wirecatch::kValueMode: return {wirecatch::kValueSlot, "Value"};
    case wirecatch::kVectorMode: return {wirecatch::kVectorSlot, "Value Vector"};
    case wirecatch::kMatrixMode: return {wirecatch::kMatrixSlot, "Matrix"};
    default: return {wirecatch::kTextSlot, "Text"};  // the text and hex modes
    }
}

// Needs "receiver" and "monitor" to exist already. Stages are joined by sharing a channel:
// "packet" is linked to both the receiver and the bundle decoder, "element" to the bundle decoder,
// the message decoder and the monitor.
void BuildDecoders(Builder& build)
{
    build.Make("packet", "Buffer");
    build.Make("bundles", "Sheafsifter");
    build.Make("due", "Value");  // seconds until the bundle is due, shown by --time
    build.Make("element", "Buffer");
    build.Make("messages", "Tagsifter");
    build.Make("address", "Text");
    build.Make("typeTags", "Text");
    build.Link("receiver", wirecatch::kBufferSlot, "packet");
    build.Link("bundles", sheafsifter::kPacketSlot, "packet");
    build.Link("bundles", sheafsifter::kTimeStampSlot, "due");
    build.Link("bundles", sheafsifter::kElementSlot, "element");
    build.Link("bundles", sheafsifter::kDecoderSlot, "messages");
    build.Link("bundles", sheafsifter::kProcessingTreeSlot, "monitor");
    build.Link("messages", tagsifter::kMessageSlot, "element");
    build.Link("messages", tagsifter::kAddressSlot, "address");
    build.Link("messages", tagsifter::kTypeTagsSlot, "typeTags");
    build.Link("monitor", kMonitorAddress, "address");
    build.Link("monitor", kMonitorTypeTags, "typeTags");
    build.Link("monitor", kMonitorMessage, "element");
    // Makes text1 and value1 up to text126 and value126, 252 channels in all. Decoder and monitor
    // get them in the same order, so a position in one list means the same channel in the other.
    for (int i = 1; i <= kArgumentChannels; ++i) {
        std::string text = "text" + std::to_string(i);
        std::string value = "value" + std::to_string(i);
        build.Make(text, "Text");
        build.Make(value, "Value");
        build.Link("messages", tagsifter::kTextArgumentsSlot, text);
        build.Link("messages", tagsifter::kValueArgumentsSlot, value);
        build.Link("monitor", kMonitorTextArgs, text);
        build.Link("monitor", kMonitorValueArgs, value);
    }
}

// The tree around the channel `build` has made as "receiver".
bool BuildAround(Builder& build, Tree& tree, const TreeSettings& settings)
{
    // The casts below rely on the kind named in Make: "Text" gives a Tarv_TextChannel, "Value" a
    // Quen_FloatChannel.
    if (Tarv_Channel* ip = build.Make("localIp", "Text"))
        static_cast<Tarv_TextChannel*>(ip)->SetText(settings.ip.c_str());
    // A float holds whole numbers exactly up to 16777216, so a port such as 65535 survives the
    // conversion.
    if (Tarv_Channel* port = build.Make("localPort", "Value"))
        static_cast<Quen_FloatChannel*>(port)->SetFloat(static_cast<float>(settings.port));
    if (Tarv_Channel* mode = build.Make("decodeMode", "Value"))
        static_cast<Quen_FloatChannel*>(mode)->SetFloat(static_cast<float>(settings.mode));
    build.Make("senderIp", "Text");
    build.Make("senderPort", "Value");
    build.Make("monitor", "Monitor");
    build.Link("receiver", wirecatch::kLocalIpSlot, "localIp");
    build.Link("receiver", wirecatch::kLocalPortSlot, "localPort");
    build.Link("receiver", wirecatch::kDecodeModeSlot, "decodeMode");
    build.Link("receiver", wirecatch::kSenderIpSlot, "senderIp");
    build.Link("receiver", wirecatch::kSenderPortSlot, "senderPort");
    build.Link("monitor", kMonitorSenderIp, "senderIp");
    build.Link("monitor", kMonitorSenderPort, "senderPort");
    build.Link("monitor", kMonitorMode, "decodeMode");

    Cycle& cycle = tree.TheCycle();
    // The mode shapes the tree once, here: another number set later in "decodeMode" would not make
    // the channels and links that mode needs.
    if (settings.mode == wirecatch::kPacketMode) {
        BuildDecoders(build);
        // Entries are added after this test, when the channels that Find looks up are known to
        // exist.
        if (!build.ok) return false;
        // The Buffers keep their last content between datagrams, so the bundle
        // decoder runs only on a fresh one. It calls the monitor for bundle
        // elements only; a single message reaches it through the third entry.
        cycle.Add({tree.Find("receiver")});
        // The numbers 0 here and 1 below refer to earlier entries by position, so inserting or
        // reordering entries means adjusting them.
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

}  // namespace

bool BuildDefaultTree(Tree& tree, const TreeSettings& settings, std::string* error)
{
    Builder build(tree, error);
    build.Make("receiver", "Wirecatch");
    return BuildAround(build, tree, settings);
}

bool BuildStandInTree(Tree& tree, ChannelPtr standIn, const char* kind, const TreeSettings& settings,
                      std::string* error)
{
    Builder build(tree, error);
    build.ok = tree.Adopt("receiver", kind, std::move(standIn), error) != nullptr;
    // Works on a copy with the mode replaced, so the caller's mode is ignored, also for the value
    // put into "decodeMode".
    TreeSettings packets = settings;
    packets.mode = wirecatch::kPacketMode;
    return BuildAround(build, tree, packets);
}

}  // namespace vantrel::app
