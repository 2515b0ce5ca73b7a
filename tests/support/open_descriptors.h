// The file descriptors this process holds open, from /proc/self/fd: what a
// test compares before and after, to find a socket or file left behind.
// Linux only.
#pragma once

#include <cstddef>

namespace vantrel::test {

std::size_t OpenDescriptors();

}  // namespace vantrel::test
