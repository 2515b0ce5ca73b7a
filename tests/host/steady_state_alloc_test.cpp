// The host's steady state allocates nothing: Text and Buffer keep their
// storage for same-or-shorter content, and a cycle of evaluations, render
// checks and CallChannel makes no allocation.
#include "alloc_counter.h"
#include "cycle.h"
#include "links.h"
#include "probe_channel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vantrel::test::AllocationCount;

TEST(SteadyState, TextStreamOfSameOrShorterContentAllocatesNothing)
{
    const char* stream[] = {"/sensor/1/level", "/s", "", "/sensor/1/levex", "/sensor/2"};
    // The first entry, 15 characters long, is the longest. The fourth has the same length but
    // other content, so a rewrite in place is tried as well as shorter and empty text.
    Tarv_TextChannel text;
    // Storage is sized here, before the count is taken.
    text.SetText(stream[0]);
    std::size_t before = AllocationCount();
    for (int round = 0; round < 1000; ++round) text.SetText(stream[round % 5]);
    EXPECT_EQ(AllocationCount() - before, 0u);
    // The last round is 999, and 999 % 5 = 4, so stream[4] is what remains.
    EXPECT_STREQ(text.GetText(), "/sensor/2");

    // 22 characters no longer fit what 15 needed, which also shows that the counter does notice an
    // allocation.
    text.SetText("/sensor/1/level/longer");
    EXPECT_GT(AllocationCount() - before, 0u) << "only longer content grows the storage";
}

TEST(SteadyState, BufferStreamOfSameOrShorterContentAllocatesNothing)
{
    unsigned char packet[1518];
    for (std::size_t i = 0; i < sizeof packet; ++i) packet[i] = static_cast<unsigned char>(i);
    Tarv_BufferChannel buffer;
    buffer.SetData(packet, sizeof packet);
    std::size_t before = AllocationCount();
    // Lengths fall from 1518 to 519, one byte a round.
    for (std::uint32_t round = 0; round < 1000; ++round) buffer.SetData(packet, 1518 - round);
    EXPECT_EQ(AllocationCount() - before, 0u);
    EXPECT_EQ(buffer.GetByteCount(), 1518u - 999u);

    // Growing back from 519 to 1518 bytes must reuse the first storage, so shrinking may not
    // release it.
    buffer.SetData(packet, sizeof packet);
    EXPECT_EQ(AllocationCount() - before, 0u);
}

class CheckingChannel : public vantrel::test::ProbeChannel {
public:
    CheckingChannel() : ProbeChannel("Checking", {{"any", kWildcardTypeId, "OUT tree", false}}) {}
    float GetFloat() override
    {
        if (!CheckRenderCount()) return currentValue;
        return ProbeChannel::GetFloat();
    }
};

TEST(SteadyState, CycleAllocatesNothing)
{
    CheckingChannel receiver;
    vantrel::test::ProbeChannel tree("Tree");
    receiver.callsFirstChild = true;
    ASSERT_TRUE(vantrel::Link(receiver, 0, tree, nullptr));
    Tarv_BufferChannel data;
    vantrel::Cycle cycle;
    cycle.Add({&receiver});
    cycle.Add({&receiver});
    cycle.Add({&tree, 0, true});
    cycle.Add({&data});
    // The first run stands outside the count, so one-time allocations are spent here.
    cycle.Run();

    std::size_t before = AllocationCount();
    for (int round = 0; round < 1000; ++round) cycle.Run();
    EXPECT_EQ(AllocationCount() - before, 0u);
    // One uncounted run and 1000 counted ones: tree is evaluated once per run, although receiver,
    // which is linked to it, was added twice.
    EXPECT_EQ(tree.evaluations, 1001);
}

}  // namespace
