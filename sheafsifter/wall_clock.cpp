// The system clock through the system's own call: the plug-ins have the C
// runtime alone, and its time() counts whole seconds only.
#include "time_tag.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <time.h>
#endif

namespace vantrel::osc {

double UnixNow()
{
#ifdef _WIN32
    // 100-nanosecond intervals since 1 January 1601.
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const unsigned long long ticks =
        (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const unsigned long long ticksFrom1601To1970 = 116444736000000000ull;
    return static_cast<double>(static_cast<long long>(ticks - ticksFrom1601To1970)) / 1e7;
#else
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
#endif
}

}  // namespace vantrel::osc
