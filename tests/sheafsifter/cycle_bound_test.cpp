// A tree linked in code that fans out without bound: forty Sheafsifters, each
// the decoder (slot 3) of the one before and all reading the same packet, so
// that one bundle of two elements would cost 2^41 evaluations. The host's
// bound on a cycle's work ends the cycle, with one line; a stop asked for
// ends it sooner, without that line.
#include "cycle_work.h"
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

class CycleBound : public testing::Test {
protected:
    static constexpr int kDepth = 40;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(tree.Make("packet", "Buffer", &error) && tree.Make("element", "Buffer", &error)) << error;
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
    }

    // The lines of the last cycle that say it passed its bound.
    long BoundLines() const
    {
        return std::count_if(log.lines.begin(), log.lines.end(), [](const CapturedLine& line) {
            return line.output == TarvDebugOutput::Warning &&
                   line.text.rfind("host: this cycle passed 100000 look-ups and evaluations", 0) == 0 &&
                   line.stringValue == "Sheafsifter";
        });
    }

    LogCapture log;
    vantrel::Tree tree{vantrel::DefaultPluginDir()};
};

TEST_F(CycleBound, AChainOfSheafsiftersEndsItsCycleWithOneLine)
{
    tree.TheCycle().Run();
    EXPECT_EQ(BoundLines(), 1);
    // What the cut leaves: about one refusal per level as the walk unwinds.
    EXPECT_LT(log.lines.size(), 4u * kDepth);

    // The next cycle starts with the whole bound again: the cut is per cycle.
    log.Clear();
    tree.TheCycle().Run();
    EXPECT_EQ(BoundLines(), 1);
}

// A stop signal's handler asks for the stop (the program's own: ctest runs
// each case in a process of its own, so no other case sees it). The cycle
// ends at the stop's grace, before its bound: no bound line.
TEST_F(CycleBound, AStopEndsTheCycleUnderWay)
{
    vantrel::StopCycle();
    tree.TheCycle().Run();
    EXPECT_EQ(BoundLines(), 0);
    EXPECT_LT(log.lines.size(), 4u * kDepth);
}

}  // namespace
