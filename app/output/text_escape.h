// Received bytes as text that can neither split nor forge a line.
#pragma once

#include "line_writer.h"

#include <string>

namespace vantrel::app {

// Appends `bytes` (zero-terminated) with JSON's escapes, without quotes:
// valid UTF-8 passes as it is, any other byte stands for the character of
// the same number (Latin-1), so nothing is lost and the result is valid
// UTF-8. Control characters (C0, DEL, C1) and the line and paragraph
// separators U+2028 and U+2029 are written as \uXXXX escapes (or \n, \t, ...).
void AppendEscaped(std::string& out, const char* bytes);
void AppendEscaped(LineWriter& out, const char* bytes);

// The same between double quotes: a JSON string.
void AppendQuoted(std::string& out, const char* bytes);
void AppendQuoted(LineWriter& out, const char* bytes);

}  // namespace vantrel::app
