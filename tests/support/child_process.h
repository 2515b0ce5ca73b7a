// A program started as a child process with its stdout and stderr on pipes
// (POSIX only). It is killed and reaped when the object goes, so a failing
// test never leaves it running.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::test {

class ChildProcess {
public:
    using Duration = std::chrono::milliseconds;

    // Starts `program` with `arguments`; Started() tells whether it worked.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid > 0; }
    int Pid() const { return pid; }

    // The next whole line of stdout (or stderr), without its line end; none
    // when the stream ends or `timeout` passes first.
    std::optional<std::string> StdoutLine(Duration timeout);
    std::optional<std::string> StderrLine(Duration timeout);
    // Reads stderr until a line equal to `wanted`, adding each line read to
    // `seen`; false on timeout or end.
    bool WaitForStderr(const std::string& wanted, Duration timeout, std::vector<std::string>& seen);

    void Signal(int number);
    // Closes our end of the child's stdout, as a reader that has gone does:
    // the child's next write to it fails (EPIPE).
    void CloseStdout();
    // Waits for the exit and reads both streams to their end; the exit code,
    // or none when the child did not exit normally within `timeout`.
    std::optional<int> Wait(Duration timeout);

    // What is left of the streams after Wait: the lines not yet taken.
    std::vector<std::string> RemainingStdout();
    std::vector<std::string> RemainingStderr();

private:
    struct Stream {
        int fd = -1;
        std::string buffer;
        bool ended = false;
    };

    std::optional<std::string> Line(Stream& stream, Duration timeout);
    // Reads what is waiting on either pipe, waiting at most `timeout`.
    void Pump(Duration timeout);
    static std::optional<std::string> TakeLine(Stream& stream);
    static std::vector<std::string> TakeAll(Stream& stream);

    int pid = -1;
    bool reaped = false;
    int status = 0;
    Stream out;
    Stream err;
};

}  // namespace vantrel::test
