#include "child_process.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vantrel::test {

using Clock = std::chrono::steady_clock;

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
{
    int outPipe[2];
    int errPipe[2];
    // Close-on-exec, so that no other child holds these pipes open; dup2
    // clears the flag on the child's own 1 and 2.
    if (pipe2(outPipe, O_CLOEXEC) != 0) return;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) pid = child;
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    out.fd = outPipe[0];
    err.fd = errPipe[0];
}

ChildProcess::~ChildProcess()
{
    if (pid > 0 && !reaped) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    if (out.fd >= 0) close(out.fd);
    if (err.fd >= 0) close(err.fd);
}

void ChildProcess::Pump(Duration timeout)
{
    pollfd fds[2];
    int count = 0;
    Stream* streams[2];
    for (Stream* stream : {&out, &err}) {
        if (stream->ended || stream->fd < 0) continue;
        fds[count] = {stream->fd, POLLIN, 0};
        streams[count++] = stream;
    }
    if (count == 0) return;
    if (poll(fds, static_cast<nfds_t>(count), static_cast<int>(timeout.count())) <= 0) return;
    for (int i = 0; i < count; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char chunk[4096];
        ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
        if (n > 0)
            streams[i]->buffer.append(chunk, static_cast<std::size_t>(n));
        else
            streams[i]->ended = true;
    }
}

std::optional<std::string> ChildProcess::TakeLine(Stream& stream)
{
    std::size_t end = stream.buffer.find('\n');
    if (end == std::string::npos) return std::nullopt;
    std::string line = stream.buffer.substr(0, end);
    stream.buffer.erase(0, end + 1);
    return line;
}

std::optional<std::string> ChildProcess::Line(Stream& stream, Duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (true) {
        if (auto line = TakeLine(stream)) return line;
        auto left = std::chrono::duration_cast<Duration>(deadline - Clock::now());
        if (stream.ended || left.count() <= 0) return std::nullopt;
        Pump(left);
    }
}

std::optional<std::string> ChildProcess::StdoutLine(Duration timeout) { return Line(out, timeout); }
std::optional<std::string> ChildProcess::StderrLine(Duration timeout) { return Line(err, timeout); }

bool ChildProcess::WaitForStderr(const std::string& wanted, Duration timeout, std::vector<std::string>& seen)
{
    const auto deadline = Clock::now() + timeout;
    while (auto line = StderrLine(std::chrono::duration_cast<Duration>(deadline - Clock::now()))) {
        seen.push_back(*line);
        if (*line == wanted) return true;
    }
    return false;
}

void ChildProcess::Signal(int number)
{
    if (pid > 0 && !reaped) kill(pid, number);
}

void ChildProcess::CloseStdout()
{
    if (out.fd >= 0) close(out.fd);
    out.fd = -1;
    out.ended = true;
}

std::optional<int> ChildProcess::Wait(Duration timeout)
{
    if (pid <= 0) return std::nullopt;
    const auto deadline = Clock::now() + timeout;
    while (!reaped) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            reaped = true;
            break;
        }
        if (Clock::now() >= deadline) return std::nullopt;
        Pump(Duration(10));
    }
    // The child has gone: its ends of the pipes are closed.
    for (int i = 0; i < 100 && (!out.ended || !err.ended); ++i) Pump(Duration(100));
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

std::vector<std::string> ChildProcess::TakeAll(Stream& stream)
{
    std::vector<std::string> lines;
    while (auto line = TakeLine(stream)) lines.push_back(*line);
    if (!stream.buffer.empty()) lines.push_back(stream.buffer);  // a last line without its end
    stream.buffer.clear();
    return lines;
}

std::vector<std::string> ChildProcess::RemainingStdout() { return TakeAll(out); }
std::vector<std::string> ChildProcess::RemainingStderr() { return TakeAll(err); }

}  // namespace vantrel::test
