// How closely `vantrel replay` keeps the recorded timing: a capture of 1000
// datagrams 1 ms apart, written by the recorder's own writer, is replayed by
// the program into a socket here, which notes when each one arrives. The
// error of a datagram is how far its arrival, counted from the first one's,
// is from its recorded time; the row reports the median and the 99th
// percentile in microseconds.
#include "loopback.h"
#include "pcap_writer.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace vantrel::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDatagrams = 1000;
constexpr std::int64_t kGapMicroseconds = 1000;

std::string WriteCapture()
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vantrel-bench-" + std::to_string(getpid()) + ".pcap"))
            .string();
    app::PcapWriter writer;
    std::string error;
    if (!writer.Open(path, htonl(INADDR_LOOPBACK), 5000, &error)) throw std::runtime_error(error);
    app::RecordedDatagram datagram;
    const std::string message("/tick\0\0\0,i\0\0\0\0\0\0", 16);
    std::copy(message.begin(), message.end(), datagram.bytes);
    datagram.length = static_cast<std::uint32_t>(message.size());
    datagram.senderIp = htonl(INADDR_LOOPBACK);
    datagram.senderPort = 40000;
    for (int i = 0; i < kDatagrams; ++i) {
        const std::int64_t at = 1700000000LL * 1000000 + i * kGapMicroseconds;
        datagram.seconds = at / 1000000;
        datagram.microseconds = static_cast<std::int32_t>(at % 1000000);
        writer.Write(datagram);
    }
    if (!writer.Close(&error)) throw std::runtime_error(error);
    return path;
}

// A non-blocking socket on 127.0.0.1 on a port the system picks.
int Listen(int& port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in address = test::Loopback(0);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no socket to receive the replay");
    port = ntohs(address.sin_port);
    return fd;
}

// `vantrel replay` with its account line sent to /dev/null.
pid_t StartReplay(const std::string& capture, int port)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string to = std::to_string(port);
    const char* argv[] = {VANTREL_PROGRAM, "replay", capture.c_str(), "--to", to.c_str(), nullptr};
    pid_t child = -1;
    const int failed =
        posix_spawn(&child, VANTREL_PROGRAM, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) throw std::runtime_error("cannot start vantrel replay");
    return child;
}

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(std::lround(fraction * static_cast<double>(values.size() - 1)))];
}

void BM_ReplayTiming(benchmark::State& state)
{
    const std::string capture = WriteCapture();
    std::vector<double> errors;
    for (auto _ : state) {
        int port = 0;
        const int fd = Listen(port);
        const pid_t replay = StartReplay(capture, port);
        std::vector<Clock::time_point> arrivals;
        char buffer[64];
        // Polled without a pause, so that a wake-up of ours adds nothing to
        // the arrival; bounded by the replay's length and a margin.
        const Clock::time_point start = Clock::now();
        const Clock::time_point end = start + std::chrono::seconds(10);
        while (arrivals.size() < kDatagrams && Clock::now() < end)
            if (recv(fd, buffer, sizeof buffer, 0) > 0) arrivals.push_back(Clock::now());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        int status = 0;
        waitpid(replay, &status, 0);
        close(fd);
        if (arrivals.size() != kDatagrams) {
            state.SkipWithError("datagrams of the replay were lost");
            break;
        }
        for (std::size_t i = 0; i < arrivals.size(); ++i) {
            const double since = std::chrono::duration<double, std::micro>(arrivals[i] - arrivals[0]).count();
            errors.push_back(std::abs(since - static_cast<double>(i) * kGapMicroseconds));
        }
    }
    std::filesystem::remove(capture);
    if (errors.empty()) return;
    state.counters["median_error_us"] = Percentile(errors, 0.5);
    state.counters["p99_error_us"] = Percentile(errors, 0.99);
}
BENCHMARK(BM_ReplayTiming)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel::bench
