// A Sheafsifter whose processing tree is itself, linked by code: the host's
// guard keeps the loop from recursing, and every element is still handed on.
#include "chain.h"
#include "evaluation.h"
#include "links.h"
#include "sheafsifter_contract.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace vantrel::test;
using namespace vantrel::test::wire;

TEST(SheafsifterInALoop, ItsOwnProcessingTreeGivesTheCurrentValueOncePerElement)
{
    Chain chain;
    ASSERT_TRUE(vantrel::Link(*chain.sheafsifter, vantrel::sheafsifter::kProcessingTreeSlot,
                              *chain.sheafsifter, nullptr));
    const Bytes bundle = Cat({Head(), Element(IntMessage()), Element(FloatMessage())});
    chain.input->SetData(bundle.data(), static_cast<std::uint32_t>(bundle.size()));
    chain.log.Clear();

    EXPECT_EQ(vantrel::Evaluate(*chain.sheafsifter), 2.0f);
    const auto loopLines =
        std::count_if(chain.log.lines.begin(), chain.log.lines.end(), [](const CapturedLine& line) {
            return line.output == TarvDebugOutput::Warning &&
                   line.text.rfind("host: a loop of links", 0) == 0 && line.stringValue == "Sheafsifter";
        });
    EXPECT_EQ(loopLines, 2);
    EXPECT_EQ(chain.ElementBytes(), FloatMessage());
}

}  // namespace
