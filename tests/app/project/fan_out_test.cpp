// How much one datagram can cost a tree, judged at load: chains of
// Sheafsifters through their slots 3 and 4 multiply the work, and past the
// bound the costliest chain is named. Trees of the real plug-ins, linked in
// code as a project file would link them.
#include "fan_out.h"

#include "sheafsifter_contract.h"

#include <gtest/gtest.h>

namespace vantrel::app {
namespace {

using sheafsifter::kDecoderSlot;
using sheafsifter::kElementSlot;
using sheafsifter::kPacketSlot;
using sheafsifter::kProcessingTreeSlot;

// A packet Buffer, `depth` Sheafsifters that read it, each at `slot` of the
// one before, and a Tagsifter at slot 3 of the last.
std::string ChainFanOut(int depth, int slot)
{
    Tree tree(DefaultPluginDir());
    std::string error;
    EXPECT_TRUE(tree.Make("packet", "Buffer", &error) && tree.Make("element", "Buffer", &error)) << error;
    EXPECT_TRUE(tree.Make("messages", "Tagsifter", &error)) << error;
    EXPECT_TRUE(tree.Link("messages", 0, "element", &error)) << error;
    for (int i = 1; i <= depth; ++i) {
        const std::string id = "s" + std::to_string(i);
        EXPECT_TRUE(tree.Make(id, "Sheafsifter", &error)) << error;
        EXPECT_TRUE(tree.Link(id, kPacketSlot, "packet", &error) &&
                    tree.Link(id, kElementSlot, "element", &error))
            << error;
        if (i > 1) {
            EXPECT_TRUE(tree.Link("s" + std::to_string(i - 1), slot, id, &error)) << error;
        }
    }
    EXPECT_TRUE(tree.Link("s" + std::to_string(depth), kDecoderSlot, "messages", &error)) << error;
    return FindFanOut(tree);
}

// The chain as it is named: each Sheafsifter at `slot` of the one before.
std::string Named(int depth, int slot)
{
    std::string chain;
    for (int i = 1; i < depth; ++i)
        chain += "\"s" + std::to_string(i) + "\" slot " + std::to_string(slot) + " -> ";
    return chain + "\"s" + std::to_string(depth) + "\" slot 3 -> \"messages\"";
}

TEST(FanOut, ChainsOfSheafsiftersPastTheBoundAreNamed)
{
    struct Case {
        const char* name;
        int depth;
        int slot;
        bool refused;
    } cases[] = {
        {"one bundle decoder", 1, kDecoderSlot, false},
        {"a decoder of nested bundles", 2, kDecoderSlot, false},
        {"three at slot 3", 3, kDecoderSlot, true},
        {"three at slot 4", 3, kProcessingTreeSlot, true},
        {"forty", 40, kDecoderSlot, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ChainFanOut(row.depth, row.slot), row.refused ? Named(row.depth, row.slot) : "");
    }
}

}  // namespace
}  // namespace vantrel::app
