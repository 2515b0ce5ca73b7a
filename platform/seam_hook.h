// Where each call of the face meets the test seam; nothing at all in the shipped
// library.
#pragma once

#include <cstdint>

#include "wsock_seam.h"

namespace wsock::detail {

#ifdef VANTREL_SOCKET_SEAM
// Counts `call`; gives the error number it is armed to fail with, or 0.
int seam_enter(seam::Call call);
void seam_sleep(std::uint32_t milliseconds);
#else
constexpr int seam_enter(seam::Call) { return 0; }
constexpr void seam_sleep(std::uint32_t) {}
#endif

}  // namespace wsock::detail
