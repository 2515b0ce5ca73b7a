#include "chain.h"

#include "links.h"
#include "module_loader.h"
#include "sheafsifter_contract.h"
#include "tagsifter_contract.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace vantrel::test {
namespace {

void CopyText(char* to, std::size_t capacity, Tarv_TextChannel* from)
{
    // A missing channel and a null text both end up as an empty string, so a Seen cannot tell them
    // apart.
    const char* text = from ? from->GetText() : nullptr;
    // strncpy writes no terminator when the text fills its limit, hence the line after it. In the
    // 16-byte typeTags a longer text is cut to 15 characters.
    std::strncpy(to, text ? text : "", capacity - 1);
    to[capacity - 1] = '\0';
}

// The cast is unchecked, so `kind` must name a channel that really derives from T. A failed make
// records a test failure and returns null.
template <class T>
T* Make(Tree& tree, const std::string& id, const std::string& kind)
{
    std::string error;
    Tarv_Channel* channel = tree.Make(id, kind, &error);
    EXPECT_NE(channel, nullptr) << error;
    return static_cast<T*>(channel);
}

void Link(Tarv_Channel* parent, int slot, Tarv_Channel* child)
{
    std::string error;
    EXPECT_TRUE(vantrel::Link(*parent, slot, *child, &error)) << error;
}

}  // namespace

const Bytes kMarkerBytes = {'M', 'A', 'R', 'K'};

bool operator==(const Seen& a, const Seen& b)
{
    // Floats are compared exactly, so expected values should be ones a float holds exactly, such
    // as -2.5.
    return std::strcmp(a.address, b.address) == 0 && std::strcmp(a.typeTags, b.typeTags) == 0 &&
           a.textLength == b.textLength && a.value == b.value && a.elementBytes == b.elementBytes;
}

void PrintTo(const Seen& seen, std::ostream* out)
{
    *out << "{" << seen.address << " " << seen.typeTags << " text length " << seen.textLength << " value "
         << seen.value << " element " << seen.elementBytes << " bytes}";
}

void Recorder::CallChannel()
{
    Seen now{};
    CopyText(now.address, sizeof now.address, address);
    CopyText(now.typeTags, sizeof now.typeTags, typeTags);
    const char* first = text ? text->GetText() : nullptr;
    now.textLength = first ? static_cast<std::uint32_t>(std::strlen(first)) : 0;
    // Without a value channel the mark stands in, the same number the constructor puts into a
    // linked one.
    now.value = value ? value->GetFloat() : kUnwritten;
    now.elementBytes = element ? element->GetByteCount() : 0;
    seen.push_back(now);
}

// Needs at least one entry in `results`, which the constructor provides. With {1, 0} successive
// calls give 1, 0, 0, because the last entry is never popped.
float ScriptedDecoder::GetFloat()
{
    ++evaluations;
    currentValue = results.front();
    if (results.size() > 1) results.pop_front();
    return currentValue;
}

bool operator==(const Line& a, const Line& b)
{
    // A NaN differs from itself, so two NaNs are taken as equal here; otherwise an expected line
    // carrying NaN could never match.
    bool sameValue = a.value == b.value || (a.value != a.value && b.value != b.value);
    return a.text == b.text && a.form == b.form && (a.form == DebugForm::Text || sameValue);
}

void PrintTo(const Line& line, std::ostream* out)
{
    *out << "\"" << line.text << "\"";
    if (line.form == DebugForm::Int) *out << " with int " << line.value;
    if (line.form == DebugForm::Float) *out << " with float " << line.value;
}

Line TextLine(const char* text) { return {text, DebugForm::Text, 0.0f}; }
Line FloatLine(const char* text, float value) { return {text, DebugForm::Float, value}; }
// SheafLines converts a logged int to float in the same way, so both sides of a comparison round
// alike.
Line IntLine(const char* text, int value) { return {text, DebugForm::Int, static_cast<float>(value)}; }

Chain::Chain(Wiring wiring) : tree(DefaultPluginDir())
{
    sheafsifter = Make<Tarv_Channel>(tree, "sheafsifter", "Sheafsifter");
    tagsifter = Make<Tarv_Channel>(tree, "tagsifter", "Tagsifter");
    input = Make<Tarv_BufferChannel>(tree, "input", "Buffer");
    element = Make<Tarv_BufferChannel>(tree, "element", "Buffer");
    timeStamp = Make<Quen_FloatChannel>(tree, "timeStamp", "Value");
    auto* address = Make<Tarv_TextChannel>(tree, "address", "Text");
    auto* text = Make<Tarv_TextChannel>(tree, "text", "Text");
    auto* value = Make<Quen_FloatChannel>(tree, "value", "Value");
    auto* secondValue = Make<Quen_FloatChannel>(tree, "secondValue", "Value");
    auto* typeTags = Make<Tarv_TextChannel>(tree, "typeTags", "Text");
    // Make has already recorded the failure; returning here keeps a null plug-in from being
    // dereferenced by the links below.
    if (!sheafsifter || !tagsifter) return;

    // The decoder reads the element Buffer whatever Sheafsifter's slots hold.
    Link(tagsifter, tagsifter::kMessageSlot, element);
    Link(tagsifter, tagsifter::kAddressSlot, address);
    Link(tagsifter, tagsifter::kTextArgumentsSlot, text);
    // Two Values share this slot. The first one linked is the one the recorder reads as the first
    // numeric argument.
    Link(tagsifter, tagsifter::kValueArgumentsSlot, value);
    Link(tagsifter, tagsifter::kValueArgumentsSlot, secondValue);
    Link(tagsifter, tagsifter::kTypeTagsSlot, typeTags);

    if (wiring.input) Link(sheafsifter, sheafsifter::kPacketSlot, input);
    if (wiring.timeStamp) Link(sheafsifter, sheafsifter::kTimeStampSlot, timeStamp);
    if (wiring.element) Link(sheafsifter, sheafsifter::kElementSlot, element);
    // With Decoder::None neither this test nor the next holds, and the slot stays empty.
    if (wiring.decoder == Wiring::Decoder::Tagsifter) Link(sheafsifter, sheafsifter::kDecoderSlot, tagsifter);
    if (wiring.decoder == Wiring::Decoder::Scripted) Link(sheafsifter, sheafsifter::kDecoderSlot, &scripted);
    if (wiring.tree) Link(sheafsifter, sheafsifter::kProcessingTreeSlot, &recorder);

    recorder.address = address;
    recorder.typeTags = typeTags;
    recorder.text = text;
    recorder.value = value;
    recorder.element = element;
    scripted.results = {1.0f};

    element->SetData(kMarkerBytes.data(), static_cast<std::uint32_t>(kMarkerBytes.size()));
    timeStamp->SetFloat(kUnwritten);
    value->SetFloat(kUnwritten);
    address->SetText("unwritten");
    // Drops whatever was logged while the plug-ins were loaded and linked.
    log.Clear();
}

float Chain::Run(const Bytes& packet)
{
    input->SetData(packet.data(), static_cast<std::uint32_t>(packet.size()));
    return Evaluate();
}

float Chain::Evaluate()
{
    log.Clear();
    return static_cast<Quen_FloatChannel*>(sheafsifter)->GetFloat();
}

// The float channel's own GetFloat, called past the override, returns the
// current value.
float Chain::CurrentValue()
{
    return static_cast<Quen_FloatChannel*>(sheafsifter)->Quen_FloatChannel::GetFloat();
}

std::vector<Line> Chain::SheafLines() const
{
    std::vector<Line> found;
    for (const CapturedLine& line : log.On(TarvDebugOutput::Message)) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that skips lines of other channels.
        if (line.text.rfind("Sheafsifter", 0) != 0) continue;
        float value = line.form == DebugForm::Int ? static_cast<float>(line.intValue) : line.floatValue;
        found.push_back({line.text, line.form, line.form == DebugForm::Text ? 0.0f : value});
    }
    return found;
}

Bytes Chain::ElementBytes()
{
    const unsigned char* data = element->GetData();
    return data ? Bytes(data, data + element->GetByteCount()) : Bytes{};
}

Bytes Cat(std::initializer_list<Bytes> pieces)
{
    Bytes joined;
    for (const Bytes& piece : pieces) joined.insert(joined.end(), piece.begin(), piece.end());
    return joined;
}

Bytes Word(std::uint32_t value)
{
    // Most significant byte first: 801 is 0x321 and gives 0, 0, 3, 33.
    return {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
            static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
}

}  // namespace vantrel::test
