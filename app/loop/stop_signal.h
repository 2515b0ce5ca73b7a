// SIGINT, SIGTERM and SIGHUP (a closed terminal) ask the run to stop: the
// run loop ends at its next check, and the cycle under way ends at once (the
// host skips what is left of it). A second such signal ends the program at
// once, with exit code 128 + the signal, after the last words registered
// here (the recording's account). SIGPIPE is ignored: a closed stdout shows
// as a failed write, which stops the run too (EventPrinter::Closed).
#pragma once

namespace vantrel::app {

void InstallStopHandlers();
bool StopRequested();

// What a second stop signal writes before the program ends: `words(state)`,
// which may make async-signal-safe calls only. Null for nothing.
using LastWords = void (*)(const void* state);
void SetLastWords(LastWords words, const void* state);

// A thread blocked in the system (a writer on a FIFO nobody reads) was left
// running: the program must end without exit()'s clean-up, which would wait
// for it on the stream it holds. Ends the program when one was left.
void LeaveThreadBehind();
[[nodiscard]] int EndProgram(int exitCode);

}  // namespace vantrel::app
