// Where each call of the face meets the test seam; nothing at all in the shipped
// library.
#pragma once

#include <stdint.h>

#include "wsock_seam.h"

namespace wsock::detail {

#ifdef VANTREL_SOCKET_SEAM
// Counts `call`; gives the error number it is armed to fail with, or 0.
int SeamEnter(seam::Call call);
void SeamSleep(uint32_t milliseconds);
#else
constexpr int SeamEnter(seam::Call) { return 0; }
constexpr void SeamSleep(uint32_t) {}
#endif

}  // namespace wsock::detail
