#include "tagsifter_rig.h"

#include "module_loader.h"
#include "tagsifter/tagsifter_contract.h"

#include <gtest/gtest.h>


namespace vantrel::test {

namespace {

Tarv_Channel* MakeLinked(vantrel::Tree& tree, const std::string& id, const char* kind, int slot)
{
    std::string error;
    Tarv_Channel* channel = tree.Make(id, kind, &error);
    EXPECT_NE(channel, nullptr) << error;
    EXPECT_TRUE(tree.Link("decoder", slot, id, &error)) << error;
    return channel;
}

}  // namespace

TagsifterRig::TagsifterRig() : TagsifterRig(Links{}) {}

TagsifterRig::TagsifterRig(const Links& links) : tree(DefaultPluginDir())
{
    std::string error;
    decoder = static_cast<Quen_FloatChannel*>(tree.Make("decoder", "Tagsifter", &error));
    if (!decoder) {
        ADD_FAILURE() << error;
        return;
    }
    using namespace tagsifter;
    if (links.buffer) buffer = static_cast<Tarv_BufferChannel*>(MakeLinked(tree, "in", "Buffer", kMessageSlot));
    if (links.address)
        address = static_cast<Tarv_TextChannel*>(MakeLinked(tree, "address", "Text", kAddressSlot));
    for (int i = 0; i < links.texts; ++i)
        texts.push_back(static_cast<Tarv_TextChannel*>(
            MakeLinked(tree, "text" + std::to_string(i), "Text", kTextArgumentsSlot)));
    for (int i = 0; i < links.values; ++i)
        values.push_back(static_cast<Quen_FloatChannel*>(
            MakeLinked(tree, "value" + std::to_string(i), "Value", kValueArgumentsSlot)));
    if (links.typeTags)
        typeTags = static_cast<Tarv_TextChannel*>(MakeLinked(tree, "tags", "Text", kTypeTagsSlot));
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

float TagsifterRig::CurrentValue() { return decoder->Quen_FloatChannel::GetFloat(); }

std::string TagsifterRig::TextOf(Tarv_TextChannel* channel)
{
    const char* text = channel->GetText();
    return text ? text : "(null)";
}

}  // namespace vantrel::test
