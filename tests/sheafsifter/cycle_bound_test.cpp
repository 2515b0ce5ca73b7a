// A tree linked in code that fans out without bound: forty Sheafsifters, each
// the decoder (slot 3) of the one before and all reading the same packet, so
// that one bundle of two elements would cost 2^41 evaluations. The host's
// bound on a cycle's work ends the cycle, with one line.
#include "log_capture.h"
#include "sheafsifter_contract.h"
#include "tagsifter_contract.h"
#include "tree.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace vantrel::test;
using namespace vantrel::test::wire;
using namespace vantrel::sheafsifter;

TEST(CycleBound, AChainOfSheafsiftersEndsItsCycleWithOneLine)
{
    LogCapture log;
    vantrel::Tree tree(vantrel::DefaultPluginDir());
    std::string error;
    ASSERT_TRUE(tree.Make("packet", "Buffer", &error) && tree.Make("element", "Buffer", &error)) << error;
    constexpr int kDepth = 40;
    for (int i = 1; i <= kDepth; ++i) {
        const std::string id = "s" + std::to_string(i);
        ASSERT_TRUE(tree.Make(id, "Sheafsifter", &error)) << error;
        ASSERT_TRUE(tree.Link(id, kPacketSlot, "packet", &error)) << error;
        ASSERT_TRUE(tree.Link(id, kElementSlot, "element", &error)) << error;
        if (i > 1) {
            ASSERT_TRUE(tree.Link("s" + std::to_string(i - 1), kDecoderSlot, id, &error)) << error;
        }
    }
    ASSERT_TRUE(tree.Make("messages", "Tagsifter", &error)) << error;
    ASSERT_TRUE(tree.Make("value", "Value", &error)) << error;
    ASSERT_TRUE(tree.Link("messages", vantrel::tagsifter::kMessageSlot, "element", &error)) << error;
    ASSERT_TRUE(tree.Link("messages", vantrel::tagsifter::kValueArgumentsSlot, "value", &error)) << error;
    ASSERT_TRUE(tree.Link("s" + std::to_string(kDepth), kDecoderSlot, "messages", &error)) << error;
    tree.TheCycle().Add({tree.Find("s1")});
    const Bytes bundle = Cat({Head(), Element(IntMessage()), Element(FloatMessage())});
    static_cast<Tarv_BufferChannel*>(tree.Find("packet"))
        ->SetData(bundle.data(), static_cast<std::uint32_t>(bundle.size()));
    log.Clear();

    tree.TheCycle().Run();
    const auto cut = std::count_if(log.lines.begin(), log.lines.end(), [](const CapturedLine& line) {
        return line.output == TarvDebugOutput::Warning &&
               line.text.rfind("host: this cycle passed 100000 look-ups and evaluations", 0) == 0 &&
               line.stringValue == "Sheafsifter";
    });
    EXPECT_EQ(cut, 1);
    // What the cut leaves: about one refusal per level as the walk unwinds.
    EXPECT_LT(log.lines.size(), 4u * kDepth);

    // The next cycle starts with the whole bound again: the cut is per cycle.
    log.Clear();
    tree.TheCycle().Run();
    EXPECT_EQ(
        std::count_if(log.lines.begin(), log.lines.end(),
                      [](const CapturedLine& line) { return line.text.rfind("host: this cycle", 0) == 0; }),
        1);
}

}  // namespace
