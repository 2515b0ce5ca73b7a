/*
 * Makes one set of host channels under ids built from a prefix, then links a Tagsifter to them by
 * those ids, so both functions take the same prefix and making comes first. When the tree refuses
 * a channel or a link, its message is thrown as a std::runtime_error.
 */
#include "argument_channels.h"

#include "tagsifter_contract.h"

#include <stdexcept>

namespace vantrel::bench {
namespace {

Tarv_Channel* MakeOrThrow(Tree& tree, const std::string& id, const std::string& kind)
{
    std::string error;
    Tarv_Channel* channel = tree.Make(id, kind, &error);
    if (!channel) throw std::runtime_error(error);
    return channel;
}

void LinkOrThrow(Tree& tree, const std::string& parent, int slot, const std::string& child)
{
    std::string error;
    if (!tree.Link(parent, slot, child, &error)) throw std::runtime_error(error);
}

}  // namespace

ArgumentChannels MakeArgumentChannels(Tree& tree, const std::string& prefix)
{
    ArgumentChannels out{};
    // The casts are unchecked, so the kind string in each call has to fit the pointer type it is
    // cast to.
    out.address = static_cast<Tarv_TextChannel*>(MakeOrThrow(tree, prefix + "address", "Text"));
    out.typeTags = static_cast<Tarv_TextChannel*>(MakeOrThrow(tree, prefix + "tags", "Text"));
    for (int i = 0; i < kArgumentChannels; ++i) {
        out.texts[i] =
            static_cast<Tarv_TextChannel*>(MakeOrThrow(tree, prefix + "text" + std::to_string(i), "Text"));
        out.values[i] =
            static_cast<Quen_FloatChannel*>(MakeOrThrow(tree, prefix + "value" + std::to_string(i), "Value"));
    }
    return out;
}

void LinkToTagsifter(Tree& tree, const std::string& tagsifter, const std::string& prefix)
{
    LinkOrThrow(tree, tagsifter, tagsifter::kAddressSlot, prefix + "address");
    // Both argument slots take one link per channel, in index order; prefix "out." gives out.text0
    // to out.text99.
    for (int i = 0; i < kArgumentChannels; ++i) {
        LinkOrThrow(tree, tagsifter, tagsifter::kTextArgumentsSlot, prefix + "text" + std::to_string(i));
        LinkOrThrow(tree, tagsifter, tagsifter::kValueArgumentsSlot, prefix + "value" + std::to_string(i));
    }
    LinkOrThrow(tree, tagsifter, tagsifter::kTypeTagsSlot, prefix + "tags");
}

}  // namespace vantrel::bench
