/*
 * Keeps per-call counts, per-call armed error codes and a sleep total in atomics: FailNext stores
 * a code, the next SeamEnter for that call hands it out, and Reset clears all three.
 */
#include <atomic>

#include "seam_hook.h"

namespace wsock {
namespace {

constexpr int kCalls = static_cast<int>(seam::Call::Sleep) + 1;

std::atomic<int> callCounts[kCalls];
std::atomic<int> armedCodes[kCalls];  // 0: not armed
std::atomic<int> sleptTotal{0};

bool Known(seam::Call call)
{
    const int index = static_cast<int>(call);
    return index >= 0 && index < kCalls;
}

int IndexOf(seam::Call call) { return static_cast<int>(call); }

}  // namespace

namespace detail {

int SeamEnter(seam::Call call)
{
    ++callCounts[IndexOf(call)];
    // Reads and disarms in one step, so two threads entering the same call cannot both take one
    // armed code.
    return armedCodes[IndexOf(call)].exchange(0);
}

void SeamSleep(std::uint32_t milliseconds)
{
    ++callCounts[IndexOf(seam::Call::Sleep)];
    sleptTotal += static_cast<int>(milliseconds);
}

}  // namespace detail

namespace seam {

bool FailNext(Call call, int code)
{
    // Sleep is refused because SeamSleep never looks at armedCodes.
    if (!Known(call) || call == Call::Sleep || code <= 0) return false;
    armedCodes[IndexOf(call)] = code;
    return true;
}

int Calls(Call call) { return Known(call) ? callCounts[IndexOf(call)].load() : -1; }

int SleptMs() { return sleptTotal.load(); }

void Reset()
{
    for (int i = 0; i < kCalls; ++i) {
        callCounts[i] = 0;
        armedCodes[i] = 0;
    }
    sleptTotal = 0;
}

}  // namespace seam
}  // namespace wsock
