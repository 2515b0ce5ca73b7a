// The words of `vantrel --help`, `vantrel run --help` and `vantrel tap --help`
// beyond the options:
// how to stop, what a line shows, the exit codes.
#pragma once

namespace vantrel::app {

extern const char kProgramHelpFooter[];
extern const char kRunHelpFooter[];
extern const char kTapHelpFooter[];

}  // namespace vantrel::app
