/*
 * Counts directory entries, including the descriptor the iterator itself opens, so only
 * differences between two calls matter.
 */
#include "open_descriptors.h"

#include <filesystem>

namespace vantrel::test {

std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

}  // namespace vantrel::test
