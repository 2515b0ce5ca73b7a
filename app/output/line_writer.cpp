#include "line_writer.h"

namespace vantrel::app {

void LineWriter::Flush()
{
    out.append(pending, used);
    used = 0;
}

void LineWriter::AppendPast(const char* text, std::size_t length)
{
    Flush();
    if (length > sizeof pending) {
        out.append(text, length);
        return;
    }
    std::memcpy(pending, text, length);
    used = length;
}

}  // namespace vantrel::app
