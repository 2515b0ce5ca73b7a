// Channels made in a test's tree and linked to a channel under test.
#pragma once

#include "host_channel.h"
#include "tree.h"

#include <string>

namespace vantrel::test {

// Makes a channel of `kind` called `id` and links it at `slot` of `parent`;
// either failing fails the test. Null when the channel could not be made.
Tarv_Channel* MakeLinked(Tree& tree, const std::string& parent, int slot, const std::string& id,
                         const std::string& kind);

template <typename T>
T* MakeLinkedAs(Tree& tree, const std::string& parent, int slot, const std::string& id,
                const std::string& kind)
{
    return static_cast<T*>(MakeLinked(tree, parent, slot, id, kind));
}

}  // namespace vantrel::test
