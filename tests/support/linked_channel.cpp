/*
 * Makes the channel first, then links it by id; a failed link is reported but still returns the
 * channel, so null means only that making it failed.
 */
#include "linked_channel.h"

#include <gtest/gtest.h>

namespace vantrel::test {

Tarv_Channel* MakeLinked(Tree& tree, const std::string& parent, int slot, const std::string& id,
                         const std::string& kind)
{
    std::string error;
    Tarv_Channel* channel = tree.Make(id, kind, &error);
    EXPECT_NE(channel, nullptr) << error;
    if (channel) {
        EXPECT_TRUE(tree.Link(parent, slot, id, &error)) << error;
    }
    return channel;
}

}  // namespace vantrel::test
