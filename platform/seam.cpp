#include <atomic>

#include "seam_hook.h"

namespace wsock {
namespace {

constexpr int kCalls = static_cast<int>(seam::Call::Sleep) + 1;

std::atomic<int> g_calls[kCalls];
std::atomic<int> g_armed[kCalls];  // 0: not armed
std::atomic<int> g_slept_ms{0};

bool known(seam::Call call) {
  const int index = static_cast<int>(call);
  return index >= 0 && index < kCalls;
}

int index_of(seam::Call call) { return static_cast<int>(call); }

}  // namespace

namespace detail {

int seam_enter(seam::Call call) {
  ++g_calls[index_of(call)];
  return g_armed[index_of(call)].exchange(0);
}

void seam_sleep(std::uint32_t milliseconds) {
  ++g_calls[index_of(seam::Call::Sleep)];
  g_slept_ms += static_cast<int>(milliseconds);
}

}  // namespace detail

namespace seam {

bool fail_next(Call call, int code) {
  if (!known(call) || call == Call::Sleep || code <= 0) return false;
  g_armed[index_of(call)] = code;
  return true;
}

int calls(Call call) { return known(call) ? g_calls[index_of(call)].load() : -1; }

int slept_ms() { return g_slept_ms.load(); }

void reset() {
  for (int i = 0; i < kCalls; ++i) {
    g_calls[i] = 0;
    g_armed[i] = 0;
  }
  g_slept_ms = 0;
}

}  // namespace seam
}  // namespace wsock
