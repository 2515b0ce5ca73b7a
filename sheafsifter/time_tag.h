// The OSC time tag of a bundle: seconds since 1 January 1900 and a binary
// fraction of a second, both big-endian, with 0x0000000000000001 meaning
// "immediately".
#pragma once

#include <stdint.h>

namespace vantrel::osc {

struct TimeTag {
    uint32_t seconds;
    uint32_t fraction;
};

// The eight time tag bytes as they stand in the packet.
inline TimeTag ParseTimeTag(const unsigned char* bytes)
{
    auto word = [](const unsigned char* p) {
        return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    };
    return {word(bytes), word(bytes + 4)};
}

// Seconds from `nowUnix` (seconds since 1970) until the tag is due: negative
// when it is past, exactly 0 for "immediately".
inline double SecondsUntilDue(TimeTag tag, double nowUnix)
{
    if (tag.seconds == 0 && tag.fraction == 1) return 0.0;
    const double secondsFrom1900To1970 = 2208988800.0;
    double due = (static_cast<double>(tag.seconds) - secondsFrom1900To1970) + tag.fraction / 4294967296.0;
    return due - nowUnix;
}

// The system clock, in seconds since 1970 (wall_clock.cpp).
double UnixNow();

}  // namespace vantrel::osc
