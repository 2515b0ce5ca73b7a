// What `vantrel tap` carries at saturation against `vantrel run` on its own
// port: the program, run with --rate 0 (cycles back to back), is sent a burst
// of small OSC datagrams from six sockets at once, and its lines on stdout
// are counted. For the tap, a socket here owns the port (and never reads
// it: what its system drops does not touch the capture). Each row's time is
// the time per datagram shown, from the first line to the last; the share of
// the burst shown is a counter. A run drops what its socket's queue cannot
// hold; a tap that shows the whole burst was not saturated (its capture's
// buffer held the backlog), so its time is then an upper bound. Both rows
// run the same program, tree and output: their ratio is what the capture
// costs against the socket.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vantrel::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBurst = 30000;
constexpr int kSenders = 6;
// The program is done when no line came for this long after the burst.
constexpr int kQuietMs = 200;

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// A socket bound on 127.0.0.1 to a port the system picks.
int Bound(int& port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no socket on 127.0.0.1");
    port = ntohs(address.sin_port);
    return fd;
}

// Lets the calling thread run on every processor: `./dev bench` keeps the
// benchmark on one, and the program and the senders would then take turns
// on it instead of saturating the program. Returns what it had before.
cpu_set_t OnEveryProcessor()
{
    cpu_set_t before;
    CPU_ZERO(&before);
    sched_getaffinity(0, sizeof before, &before);
    cpu_set_t all;
    CPU_ZERO(&all);
    for (long i = 0, n = sysconf(_SC_NPROCESSORS_ONLN); i < n && i < CPU_SETSIZE; ++i) CPU_SET(i, &all);
    sched_setaffinity(0, sizeof all, &all);
    return before;
}

// The program with its stdout and stderr on pipes; killed when it goes.
class Program {
public:
    Program(const char* command, int port)
    {
        int out[2];
        int err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        const std::string portText = std::to_string(port);
        const char* argv[] = {VANTREL_PROGRAM, command,     "--port", portText.c_str(), "--rate", "0",
                              "--quiet",       "--seconds", "60",     nullptr};
        // The program takes the processors it may have from this thread.
        const cpu_set_t before = OnEveryProcessor();
        const int failed =
            posix_spawn(&pid, VANTREL_PROGRAM, &actions, nullptr, const_cast<char**>(argv), environ);
        sched_setaffinity(0, sizeof before, &before);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        stdoutFd = out[0];
        stderrFd = err[0];
        if (failed) throw std::runtime_error("cannot start vantrel");
    }
    ~Program()
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(stdoutFd);
        close(stderrFd);
    }

    // Reads stderr until a line starts with `ready`; false after 10 s.
    bool WaitFor(const std::string& ready)
    {
        std::string text;
        const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end) {
            pollfd wait{stderrFd, POLLIN, 0};
            if (poll(&wait, 1, 100) <= 0) continue;
            char chunk[4096];
            const ssize_t n = read(stderrFd, chunk, sizeof chunk);
            if (n <= 0) return false;
            text.append(chunk, static_cast<std::size_t>(n));
            for (std::size_t at = 0; at < text.size();) {
                const std::size_t end = text.find('\n', at);
                if (end == std::string::npos) break;
                if (text.compare(at, ready.size(), ready) == 0) return true;
                at = end + 1;
            }
        }
        return false;
    }

    // Counts the lines on stdout until none came for kQuietMs after `sent`
    // is set; the times of the first and the last.
    struct Count {
        long lines = 0;
        Clock::time_point first;
        Clock::time_point last;
    };
    Count Lines(const std::atomic<bool>& sent)
    {
        Count count;
        char chunk[65536];
        for (;;) {
            pollfd wait{stdoutFd, POLLIN, 0};
            if (poll(&wait, 1, kQuietMs) <= 0) {
                if (sent.load()) return count;
                continue;
            }
            const ssize_t n = read(stdoutFd, chunk, sizeof chunk);
            if (n <= 0) return count;
            const Clock::time_point now = Clock::now();
            for (ssize_t i = 0; i < n; ++i)
                if (chunk[i] == '\n') {
                    if (count.lines++ == 0) count.first = now;
                    count.last = now;
                }
        }
    }

private:
    pid_t pid = -1;
    int stdoutFd = -1;
    int stderrFd = -1;
};

// Arg 0: `run` on its own port; 1: `tap` of a port a socket here owns.
void BM_ThroughProgram(benchmark::State& state)
{
    const bool tap = state.range(0) == 1;
    const std::string message("/tick\0\0\0,i\0\0\0\0\0\0\x2a", 16);
    long shown = 0;
    for (auto _ : state) {
        int port = 0;
        int owner = Bound(port);
        if (!tap) {
            // Only the port is wanted: the run binds it.
            close(owner);
            owner = -1;
        }
        Program program(tap ? "tap" : "run", port);
        if (!program.WaitFor(tap ? "vantrel: tapping OSC to " : "vantrel: receiving OSC on ")) {
            state.SkipWithError("the program did not start receiving");
            break;
        }
        // On loopback a send carries the datagram to the receiving socket (and
        // to the capture) in the sender's own time: one sender is slower than
        // the program, so several send at once.
        std::atomic<int> sending{kSenders};
        std::atomic<bool> sent{false};
        std::vector<std::thread> senders;
        for (int s = 0; s < kSenders; ++s)
            senders.emplace_back([&] {
                OnEveryProcessor();
                const int fd = socket(AF_INET, SOCK_DGRAM, 0);
                const sockaddr_in to = Loopback(port);
                for (int i = 0; i < kBurst / kSenders; ++i)
                    sendto(fd, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                           sizeof to);
                close(fd);
                if (--sending == 0) sent.store(true);
            });
        const Program::Count count = program.Lines(sent);
        for (std::thread& sender : senders) sender.join();
        if (owner >= 0) close(owner);
        if (count.lines < 2) {
            state.SkipWithError("no lines came");
            break;
        }
        const double seconds = std::chrono::duration<double>(count.last - count.first).count();
        state.SetIterationTime(seconds / static_cast<double>(count.lines - 1));
        shown += count.lines;
    }
    state.counters["shown_of_burst"] =
        benchmark::Counter(static_cast<double>(shown) / kBurst, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ThroughProgram)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace vantrel::bench
