/*
 * Builds a tree around one decoder, links the channels a test asks for, and then passes bytes in
 * and reads results out. The constructor fills the channel pointers once; a link not asked for
 * leaves its pointer null or its list short, and Decode and MarkOutputs skip what is absent.
 */
#include "tagsifter_rig.h"

#include "linked_channel.h"
#include "module_loader.h"
#include "tagsifter_contract.h"

#include <gtest/gtest.h>

namespace vantrel::test {

TagsifterRig::TagsifterRig() : TagsifterRig(Links{}) {}

TagsifterRig::TagsifterRig(const Links& links) : tree(DefaultPluginDir())
{
    std::string error;
    decoder = static_cast<Quen_FloatChannel*>(tree.Make("decoder", "Tagsifter", &error));
    // gtest's ASSERT macros cannot be used in a constructor, so the failure is recorded by hand
    // and nothing is linked.
    if (!decoder) {
        ADD_FAILURE() << error;
        return;
    }
    using namespace tagsifter;
    if (links.buffer)
        buffer = MakeLinkedAs<Tarv_BufferChannel>(tree, "decoder", kMessageSlot, "in", "Buffer");
    if (links.address)
        address = MakeLinkedAs<Tarv_TextChannel>(tree, "decoder", kAddressSlot, "address", "Text");
    // The index keeps the channel names distinct, and the list keeps the order of linking:
    // texts[0] is "text0".
    for (int i = 0; i < links.texts; ++i)
        texts.push_back(MakeLinkedAs<Tarv_TextChannel>(tree, "decoder", kTextArgumentsSlot,
                                                       "text" + std::to_string(i), "Text"));
    for (int i = 0; i < links.values; ++i)
        values.push_back(MakeLinkedAs<Quen_FloatChannel>(tree, "decoder", kValueArgumentsSlot,
                                                         "value" + std::to_string(i), "Value"));
    if (links.typeTags)
        typeTags = MakeLinkedAs<Tarv_TextChannel>(tree, "decoder", kTypeTagsSlot, "tags", "Text");
}

float TagsifterRig::Decode(const std::string& bytes)
{
    if (buffer) buffer->SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return decoder->GetFloat();
}

void TagsifterRig::MarkOutputs()
{
    if (address) address->SetText(kUntouchedText);
    if (typeTags) typeTags->SetText(kUntouchedText);
    for (Tarv_TextChannel* text : texts) text->SetText(kUntouchedText);
    for (Quen_FloatChannel* value : values) value->SetFloat(kUntouchedValue);
}

// The qualified call bypasses the decoder's override, so reading the value neither decodes again
// nor logs.
float TagsifterRig::CurrentValue() { return decoder->Quen_FloatChannel::GetFloat(); }

std::string TagsifterRig::TextOf(Tarv_TextChannel* channel)
{
    // A std::string must not be built from a null pointer.
    const char* text = channel->GetText();
    return text ? text : "(null)";
}

}  // namespace vantrel::test
