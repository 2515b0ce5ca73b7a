// The words of `vantrel --help` and `vantrel run --help` beyond the options:
// how to stop, what a line shows, the exit codes.
#pragma once

namespace vantrel::app {

extern const char kProgramHelpFooter[];
extern const char kRunHelpFooter[];

}  // namespace vantrel::app
