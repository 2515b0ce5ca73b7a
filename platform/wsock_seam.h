// A test seam in the sockets face: count the calls that touch the network, and
// make one chosen call fail with a chosen Winsock error number.
//
// Present only where VANTREL_SOCKET_SEAM is defined (the vantrel_platform_seam
// library); the shipped library has none of it. Plain types only, so that a test
// build of a plug-in can forward its own extern "C" controls to these.
#pragma once

namespace wsock::seam {

enum class Call : int {
    WSAStartup,
    WSACleanup,
    socket,
    setsockopt,
    bind,
    ioctlsocket,
    recvfrom,
    closesocket,
    Sleep,  // last
};

#ifdef VANTREL_SOCKET_SEAM

// Arms the next `call` to fail with `code` (> 0) instead of being made: it returns
// its failure value and WSAGetLastError gives `code` (WSAStartup returns `code`).
// One failure per arming; arming again replaces the code. False, arming nothing,
// for Sleep, an unknown call or a code <= 0.
bool FailNext(Call call, int code);
// How often `call` was made since the last reset, failed ones included; -1 for an
// unknown call.
int Calls(Call call);
// The milliseconds asked of Sleep since the last reset, summed.
int SleptMs();
// Zeroes every count and disarms every failure.
void Reset();

#endif

}  // namespace wsock::seam
