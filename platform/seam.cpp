#include "seam_hook.h"

namespace wsock {
namespace {

constexpr int kCalls = static_cast<int>(seam::Call::Sleep) + 1;

// Read and written with the compiler's atomic operations, from any thread.
int callCounts[kCalls];
int armedCodes[kCalls];  // 0: not armed
int sleptTotal = 0;

void Add(int& counter, int n) { __atomic_fetch_add(&counter, n, __ATOMIC_SEQ_CST); }
void Store(int& counter, int value) { __atomic_store_n(&counter, value, __ATOMIC_SEQ_CST); }
int Load(const int& counter) { return __atomic_load_n(&counter, __ATOMIC_SEQ_CST); }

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
    Add(callCounts[IndexOf(call)], 1);
    return __atomic_exchange_n(&armedCodes[IndexOf(call)], 0, __ATOMIC_SEQ_CST);
}

void SeamSleep(uint32_t milliseconds)
{
    Add(callCounts[IndexOf(seam::Call::Sleep)], 1);
    Add(sleptTotal, static_cast<int>(milliseconds));
}

}  // namespace detail

namespace seam {

bool FailNext(Call call, int code)
{
    if (!Known(call) || call == Call::Sleep || code <= 0) return false;
    Store(armedCodes[IndexOf(call)], code);
    return true;
}

int Calls(Call call) { return Known(call) ? Load(callCounts[IndexOf(call)]) : -1; }

int SleptMs() { return Load(sleptTotal); }

void Reset()
{
    for (int i = 0; i < kCalls; ++i) {
        Store(callCounts[i], 0);
        Store(armedCodes[i], 0);
    }
    Store(sleptTotal, 0);
}

}  // namespace seam
}  // namespace wsock
