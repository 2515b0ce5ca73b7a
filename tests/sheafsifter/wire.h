// Known-good pieces of OSC packets as wire literals, from which the cases
// build their bundles and malformed variants.
#pragma once

#include "chain.h"

#include <chrono>
#include <cmath>

namespace vantrel::test::wire {

// "#bundle\0"                 | time tag: immediately
//  #  b  u  n  d  l  e  \0   | 00 00 00 00  00 00 00 01
inline Bytes Head() { return {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1}; }

// A bundle head with the time tag given (seconds since 1900, fraction).
inline Bytes HeadAt(std::uint32_t seconds, std::uint32_t fraction)
{
    Bytes head = Head();
    head.resize(8);
    return Cat({head, Word(seconds), Word(fraction)});
}

// The head of a bundle due `offset` seconds from now by the system clock.
inline Bytes HeadFromNow(double offset)
{
    using namespace std::chrono;
    double due = duration<double>(system_clock::now().time_since_epoch()).count() + offset + 2208988800.0;
    double whole = std::floor(due);
    return HeadAt(static_cast<std::uint32_t>(whole),
                  static_cast<std::uint32_t>((due - whole) * 4294967296.0));
}

// "/a\0\0"      | ",i\0\0"     | int 1
inline Bytes IntMessage() { return {'/', 'a', 0, 0, ',', 'i', 0, 0, 0, 0, 0, 1}; }

// "/b\0\0"      | ",f\0\0"     | float 2.0
inline Bytes FloatMessage() { return {'/', 'b', 0, 0, ',', 'f', 0, 0, 0x40, 0, 0, 0}; }

// "/cue/go\0"                | ",\0\0\0": no arguments
inline Bytes Trigger() { return {'/', 'c', 'u', 'e', '/', 'g', 'o', 0, ',', 0, 0, 0}; }

// "/m\0\0"      | ",isf"      | "\0\0\0\0"   | int 7       | "hi\0\0"     | float 0.5
inline Bytes ThreeArguments()
{
    return {'/', 'm', 0, 0, ',', 'i', 's', 'f', 0, 0, 0, 0, 0, 0, 0, 7, 'h', 'i', 0, 0, 0x3f, 0, 0, 0};
}

// A message of exactly `size` bytes (13 or more) with one string argument:
// "/big\0\0\0\0" | ",s\0\0" | size - 13 times 'x' | "\0" (no padding after it)
inline Bytes BigMessage(std::size_t size)
{
    Bytes message = {'/', 'b', 'i', 'g', 0, 0, 0, 0, ',', 's', 0, 0};
    message.insert(message.end(), size - 13, 'x');
    message.push_back(0);
    return message;
}

// An element: its size field, then its bytes.
inline Bytes Element(const Bytes& content)
{
    return Cat({Word(static_cast<std::uint32_t>(content.size())), content});
}

}  // namespace vantrel::test::wire
