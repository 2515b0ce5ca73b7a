// An evaluation allocates nothing once the host's channels hold their
// largest content: counted across the whole GetFloat, the decoder's and the
// processing tree's evaluations included.
#include "alloc_counter.h"
#include "chain.h"
#include "wire.h"

#include <gtest/gtest.h>

namespace {

using namespace vantrel::test;
using namespace vantrel::test::wire;

TEST(SheafsifterAllocation, AnEvaluationAllocatesNothing)
{
    const Bytes packets[] = {
        Cat({HeadFromNow(10), Element(ThreeArguments()), Element(Trigger()), Element(BigMessage(801)),
             Element(IntMessage())}),
        ThreeArguments(),
        Head(),
    };
    for (const Bytes& packet : packets) {
        Chain chain;
        chain.Run(packet);  // sizes the channels
        chain.recorder.seen.clear();
        chain.recorder.seen.reserve(8);
        auto* sheafsifter = static_cast<Quen_FloatChannel*>(chain.sheafsifter);
        std::size_t before = AllocationCount();
        float result = sheafsifter->GetFloat();
        EXPECT_EQ(AllocationCount() - before, 0u);
        EXPECT_GE(result, 0.0f);
    }
}

}  // namespace
