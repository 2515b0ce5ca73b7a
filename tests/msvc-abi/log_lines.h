// The debug lines the small host's outputs write, kept in order so that a
// case can compare them with the lines the other builds' tests expect.
#pragma once

namespace vantrel::abitest {

// Starts capturing (and forgets what was captured).
void CaptureLog();

// The captured lines as "text" followed by the second argument, by kind
// ("message", "banner", "warning"), a blank, the text and the second argument, as the other builds' tests
// read them.
int LogCount();
const char* LogLine(int i);  // null past the end

// Checks that the lines from `first` on are exactly `expected` (null-ended);
// each difference is a failure naming the line.
void ExpectLines(const char* const* expected, int first = 0);

}  // namespace vantrel::abitest
