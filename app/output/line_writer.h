// Gathers the small pieces of a line in a fixed array and hands them to the
// string in one append. A line of two dozen pieces then costs one append
// (and one check of the string's room) instead of one per piece.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace vantrel::app {

class LineWriter {
public:
    explicit LineWriter(std::string& out) : out(out) {}
    ~LineWriter() { Flush(); }
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    void append(const char* text, std::size_t length)
    {
        if (length > sizeof pending - used) {
            AppendPast(text, length);
            return;
        }
        std::memcpy(pending + used, text, length);
        used += length;
    }
    void append(const char* text) { append(text, std::strlen(text)); }
    // A literal's length is known here, so its copy is a few moves.
    template <std::size_t N>
    LineWriter& operator+=(const char (&literal)[N])
    {
        append(literal, N - 1);
        return *this;
    }
    LineWriter& operator+=(char c)
    {
        if (used == sizeof pending) Flush();
        pending[used++] = c;
        return *this;
    }

    // Hands what is gathered to the string.
    void Flush();

private:
    // What does not fit in the array: the array is flushed first.
    void AppendPast(const char* text, std::size_t length);

    std::string& out;
    char pending[512];
    std::size_t used = 0;
};

}  // namespace vantrel::app
