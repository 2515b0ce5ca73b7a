/*
 * Keeps the stop state in globals shared by the signal handler and the rest of the program. The
 * first signal sets the flag that StopRequested reads and stops the cycle; a later one finds it
 * set, runs the last words and exits.
 */
#include "stop_signal.h"

#include "signal_text.h"

#include "cycle_work.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace vantrel::app {
namespace {

volatile std::sig_atomic_t stopRequested = 0;
std::atomic<LastWords> lastWords{nullptr};
std::atomic<const void*> lastWordsState{nullptr};
std::atomic<bool> threadLeftBehind{false};

extern "C" void OnStopSignal(int number)
{
    if (stopRequested) {
        if (LastWords words = lastWords.load()) words(lastWordsState.load());
        SignalText().Add("vantrel: stopped at once by a second signal\n").Write(2);
        std::_Exit(128 + number);
    }
    stopRequested = 1;
    vantrel::StopCycle();
}

}  // namespace

void InstallStopHandlers()
{
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
#ifdef SIGHUP
    std::signal(SIGHUP, OnStopSignal);
#endif
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool StopRequested() { return stopRequested != 0; }

void SetLastWords(LastWords words, const void* state)
{
    // The state goes in before the function and the handler loads them the other way round, so a
    // newly set function is never seen without its state.
    lastWordsState.store(state);
    lastWords.store(words);
}

void LeaveThreadBehind() { threadLeftBehind = true; }

int EndProgram(int exitCode)
{
    if (!threadLeftBehind) return exitCode;
    // _Exit does not flush stdio buffers, so pending output is written here first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

}  // namespace vantrel::app
