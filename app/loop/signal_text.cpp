/*
 * Builds a line in a fixed buffer through chained Add calls and writes it out by its tracked size,
 * as no terminating zero is stored.
 */
#include "signal_text.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vantrel::app {

SignalText& SignalText::Add(const char* from)
{
    while (*from && size < sizeof text) text[size++] = *from++;
    return *this;
}

SignalText& SignalText::Add(std::uint64_t number)
{
    // The largest 64-bit value has 20 digits. They come out last first: 130 is stored as 0, 3, 1
    // and copied backwards.
    char digits[20];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (count > 0 && size < sizeof text) text[size++] = digits[--count];
    return *this;
}

void SignalText::Write(int fd) const
{
    std::size_t done = 0;
    while (done < size) {
        const auto wrote = write(fd, text + done, static_cast<unsigned int>(size - done));
        if (wrote <= 0) return;
        done += static_cast<std::size_t>(wrote);
    }
}

}  // namespace vantrel::app
