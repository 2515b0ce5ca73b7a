// The evaluation cycle: the render check, the cycle list with its dependent
// and skip-if-evaluated entries, and CallChannel on float and data channels.
#include "cycle.h"
#include "cycle_clock.h"
#include "evaluation.h"
#include "links.h"
#include "log_capture.h"
#include "probe_channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vantrel::Cycle;
using vantrel::test::kStrayTypeId;
using vantrel::test::ProbeChannel;

// Works once per cycle, as a receiver does: later calls in the same cycle
// answer the current value.
class OncePerCycle : public ProbeChannel {
public:
    OncePerCycle() : ProbeChannel("Once") {}
    float GetFloat() override
    {
        ++calls;
        if (!CheckRenderCount()) return currentValue;
        ++evaluations;
        currentValue = 10.0f * static_cast<float>(evaluations);
        return currentValue;
    }
    int calls = 0;
};

TEST(RenderCount, TrueOnceInEachCycle)
{
    OncePerCycle channel;
    Cycle cycle;
    cycle.Add({&channel});
    cycle.Add({&channel});
    cycle.Add({&channel});

    cycle.Run();
    EXPECT_EQ(channel.calls, 3);
    EXPECT_EQ(channel.evaluations, 1);
    EXPECT_EQ(cycle.Result(0), 10.0f);
    EXPECT_EQ(cycle.Result(2), 10.0f) << "a later call answers the current value";

    cycle.Run();
    EXPECT_EQ(channel.calls, 6);
    EXPECT_EQ(channel.evaluations, 2);
    EXPECT_EQ(cycle.Result(1), 20.0f);
}

TEST(RenderCount, DirectCallsFollowTheCycleCounter)
{
    ProbeChannel channel("Direct");
    vantrel::AdvanceCycle();
    EXPECT_TRUE(channel.CheckRenderCount());
    EXPECT_FALSE(channel.CheckRenderCount());
    EXPECT_FALSE(channel.CheckRenderCount());
    vantrel::AdvanceCycle();
    EXPECT_TRUE(channel.CheckRenderCount());
    EXPECT_FALSE(channel.CheckRenderCount());
}

TEST(RenderCount, IsNotTheHostsEvaluatedMark)
{
    ProbeChannel channel("Checked");
    Cycle cycle;
    cycle.Add({&channel, -1, true});
    vantrel::AdvanceCycle();
    ASSERT_TRUE(channel.CheckRenderCount());
    EXPECT_FALSE(vantrel::EvaluatedThisCycle(channel));

    // Run starts the next cycle: nothing has evaluated the channel there.
    cycle.Run();
    EXPECT_EQ(channel.evaluations, 1);
}

struct DependentCase {
    float firstResult;
    bool secondRuns;
};

TEST(CycleList, DependentEntryRunsOnlyAfterAResultAboveZero)
{
    const DependentCase cases[] = {
        {1.0f, true}, {0.25f, true}, {0.0f, false}, {-1.0f, false}, {-111.0f, false}};
    for (const DependentCase& c : cases) {
        SCOPED_TRACE(c.firstResult);
        ProbeChannel first("First"), second("Second"), third("Third");
        first.result = c.firstResult;
        second.result = 7.0f;
        third.result = 3.0f;
        Cycle cycle;
        cycle.Add({&first});
        cycle.Add({&third});
        cycle.Add({&second, 0});  // depends on entry 0, not on the one just before

        cycle.Run();
        EXPECT_EQ(first.evaluations, 1);
        EXPECT_EQ(third.evaluations, 1);
        EXPECT_EQ(second.evaluations, c.secondRuns ? 1 : 0);
        EXPECT_EQ(cycle.Result(0), c.firstResult);
        EXPECT_EQ(cycle.Result(2), c.secondRuns ? 7.0f : 0.0f);
    }
}

// An `after` that names the entry itself or a later one names no result of
// this cycle yet: the entry depends on nothing.
TEST(CycleList, AnAfterOfItselfOrALaterEntryDependsOnNothing)
{
    ProbeChannel first("First"), itself("Itself"), later("Later");
    first.result = 0.0f;
    Cycle cycle;
    cycle.Add({&first});
    cycle.Add({&itself, 1});
    cycle.Add({&later, 3});
    EXPECT_EQ(cycle.Entries()[1].after, -1);
    EXPECT_EQ(cycle.Entries()[2].after, -1);
    cycle.Run();
    EXPECT_EQ(itself.evaluations, 1);
    EXPECT_EQ(later.evaluations, 1);
}

TEST(CycleList, DependencyOnASkippedEntryDoesNotRun)
{
    ProbeChannel first("First"), second("Second"), third("Third");
    first.result = 0.0f;
    Cycle cycle;
    cycle.Add({&first});
    cycle.Add({&second, 0});
    cycle.Add({&third, 1});
    cycle.Run();
    EXPECT_EQ(second.evaluations, 0);
    EXPECT_EQ(third.evaluations, 0);

    // Results belong to one cycle: the next one decides afresh.
    first.result = 1.0f;
    cycle.Run();
    EXPECT_EQ(second.evaluations, 1);
    EXPECT_EQ(third.evaluations, 1);
}

TEST(CycleList, SkipIfEvaluatedCountsCallChannelByAnotherChannel)
{
    ProbeChannel caller("Caller", {{"any", kWildcardTypeId, "OUT tree", false}});
    ProbeChannel tree("Tree");
    caller.callsFirstChild = true;
    tree.result = 5.0f;
    ASSERT_TRUE(vantrel::Link(caller, 0, tree, nullptr));

    Cycle cycle;
    cycle.Add({&caller});
    cycle.Add({&tree, -1, true});

    cycle.Run();
    EXPECT_EQ(tree.evaluations, 1) << "evaluated by the caller, skipped by the cycle";
    EXPECT_EQ(cycle.Result(1), 0.0f);
    cycle.Run();
    EXPECT_EQ(tree.evaluations, 2) << "once in each cycle";

    // When the caller does not reach it, the cycle evaluates it.
    caller.callsFirstChild = false;
    cycle.Run();
    EXPECT_EQ(tree.evaluations, 3);
    EXPECT_EQ(cycle.Result(1), 5.0f);
}

TEST(CycleList, SkipIfEvaluatedCountsAnEarlierEntry)
{
    ProbeChannel channel("Twice");
    Cycle cycle;
    cycle.Add({&channel});
    cycle.Add({&channel, -1, true});
    cycle.Add({&channel});  // without the skip it runs again
    cycle.Run();
    EXPECT_EQ(channel.evaluations, 2);
}

// A float channel evaluates on CallChannel whatever type it carries; a data
// channel's CallChannel leaves it as it was.
TEST(CallChannel, EvaluatesAFloatChannel)
{
    struct Case {
        const char* what;
        TarvGuid typeId, baseTypeId;
    };
    const Case cases[] = {
        {"based on Value", vantrel::test::kProbeTypeId, kValueTypeId},
        {"Value itself", kValueTypeId, kValueTypeId},
        {"a type of its own", kStrayTypeId, kStrayTypeId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeChannel channel("Float", {}, c.typeId, c.baseTypeId);
        channel.result = 4.5f;
        vantrel::AdvanceCycle();
        channel.CallChannel();
        EXPECT_EQ(channel.evaluations, 1);
        EXPECT_EQ(channel.Quen_FloatChannel::GetFloat(), 4.5f) << "the result is the current value";
        EXPECT_TRUE(vantrel::EvaluatedThisCycle(channel));
    }
}

TEST(CallChannel, DoesNothingOnADataChannel)
{
    Tarv_TextChannel text;
    text.SetText("kept");
    Tarv_BufferChannel buffer;
    const unsigned char bytes[] = {1, 2, 3};
    buffer.SetData(bytes, 3);
    Tarv_ValueVectorChannel vector;
    vector.SetVector(1.0f, 2.0f, 3.0f);

    text.CallChannel();
    buffer.CallChannel();
    vector.CallChannel();

    EXPECT_STREQ(text.GetText(), "kept");
    ASSERT_EQ(buffer.GetByteCount(), 3u);
    EXPECT_EQ(buffer.GetData()[2], 3);
    EXPECT_EQ(vector.GetVector()[1], 2.0f);

    // In the cycle list a data channel is a step with the result 0.
    Cycle cycle;
    cycle.Add({&text});
    cycle.Add({&buffer});
    cycle.Run();
    EXPECT_EQ(cycle.Result(0), 0.0f);
    EXPECT_EQ(cycle.Result(1), 0.0f);
    EXPECT_STREQ(text.GetText(), "kept");
}

// A loop of links made by code, not by a project file: each channel calls
// the one at its slot 0. The host evaluates each once, and the call that
// closes the loop gives the current value with one line.
TEST(CallChannel, ALoopOfLinksIsNotEvaluatedAgain)
{
    const std::string kLoopLine =
        "warning host: a loop of links called a channel again while it was being evaluated; the call gave "
        "its "
        "current value (remove a link of the loop): ";
    struct Case {
        const char* what;
        int length;       // channels in the loop
        bool byTheCycle;  // entered by the cycle, or by a CallChannel of code
    };
    const Case cases[] = {
        {"self link, by the cycle", 1, true},
        {"two channels, by the cycle", 2, true},
        {"three channels, by CallChannel", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* names[] = {"First", "Second", "Third"};
        std::vector<std::unique_ptr<ProbeChannel>> loop;
        for (int i = 0; i < c.length; ++i) {
            loop.push_back(std::make_unique<ProbeChannel>(
                names[i], std::initializer_list<vantrel::test::SlotDeclaration>{
                              {"any", kWildcardTypeId, "OUT next", false}}));
            loop.back()->callsFirstChild = true;
            loop.back()->result = 2.0f + static_cast<float>(i);
        }
        for (int i = 0; i < c.length; ++i)
            ASSERT_TRUE(vantrel::Link(*loop[static_cast<std::size_t>(i)], 0,
                                      *loop[static_cast<std::size_t>((i + 1) % c.length)], nullptr));
        Cycle cycle;
        cycle.Add({loop[0].get()});
        vantrel::test::LogCapture log;
        for (int round = 1; round <= 2; ++round) {
            if (c.byTheCycle) {
                cycle.Run();
                EXPECT_EQ(cycle.Result(0), 2.0f);
            } else {
                vantrel::AdvanceCycle();
                loop[0]->CallChannel();
            }
            for (const auto& channel : loop)
                EXPECT_EQ(channel->evaluations, round) << channel->GetChannelName();
        }
        EXPECT_EQ(log.Texts(), std::vector<std::string>(2, kLoopLine + "First"));
    }
}

}  // namespace
