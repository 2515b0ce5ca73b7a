/*
 * Builds the whole line in memory and hands it to stderr in one call.
 */
#include "user_error.h"

#include <cstdio>

namespace vantrel::app {

void ShowError(const std::string& reason)
{
    std::string line = "vantrel: ";
    // Unsigned, so UTF-8 bytes from 0x80 up pass unchanged.
    for (unsigned char c : reason) {
        if (c >= 0x20 && c != 0x7F) {
            line += static_cast<char>(c);
            continue;
        }
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02X", c);
        line += escape;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace vantrel::app
