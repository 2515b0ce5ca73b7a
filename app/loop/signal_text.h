// A line put together and written from a signal handler, where only
// async-signal-safe calls may be made: no allocation, no stdio, a buffer of
// a fixed size (what does not fit is cut).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantrel::app {

class SignalText {
public:
    SignalText& Add(const char* text);
    SignalText& Add(std::uint64_t number);
    // Writes the line to the descriptor `fd` with write(2).
    void Write(int fd) const;

private:
    char text[512];
    std::size_t size = 0;
};

}  // namespace vantrel::app
