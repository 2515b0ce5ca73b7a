// The flood's sender: datagrams 0 to count - 1 of the workload to
// 127.0.0.1:port, as fast as one thread can or paced on absolute deadlines,
// bounded in count and in time. Reports on stdout what it sent, from which
// port of 127.0.0.1, and when it sent datagram 0, kMarkEvery, 2 kMarkEvery...:
//   sent datagrams=N messages=M seconds=T start_ns=NS end_ns=NS port=P
//   marks every=E ns=NS,NS,...
// (wall-clock times, so that the end can be set against an output file's and
// the marks of several senders against each other).
#include "workload.h"

#include <CLI/CLI.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

using vantrel::flood::EncodeDatagram;
using vantrel::flood::kBundleBytes;
using vantrel::flood::kMarkEvery;
using vantrel::flood::kMaxDatagrams;

std::int64_t Nanoseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void SleepUntil(std::int64_t monotonicNs)
{
    timespec deadline{static_cast<time_t>(monotonicNs / 1000000000),
                      static_cast<long>(monotonicNs % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

}  // namespace

int main(int argc, char** argv)
{
    int port = 0;
    std::uint32_t count = 100000;
    double rate = 0.0;
    double seconds = 60.0;
    CLI::App program{"Sends the flood's datagrams to 127.0.0.1.", "vantrel_flood_send"};
    program.add_option("--port", port, "Receiver's UDP port")->required()->check(CLI::Range(1, 65535));
    program.add_option("--count", count, "Datagrams to send")
        ->check(CLI::Range(1u, kMaxDatagrams))
        ->capture_default_str();
    program.add_option("--rate", rate, "Datagrams per second, 0 as fast as possible")
        ->check(CLI::Range(0.0, 1.0e9))
        ->capture_default_str();
    program.add_option("--seconds", seconds, "Stop sending after this long")
        ->check(CLI::Range(0.001, 3600.0))
        ->capture_default_str();
    CLI11_PARSE(program, argc, argv);

    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        std::fprintf(stderr, "vantrel_flood_send: socket: %s\n", std::strerror(errno));
        return 1;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Bound before the first send, so that the port that the receiver shows
    // can be reported.
    sockaddr_in from = to;
    from.sin_port = 0;
    socklen_t fromLength = sizeof from;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&from), &fromLength) != 0) {
        std::fprintf(stderr, "vantrel_flood_send: no port of 127.0.0.1: %s\n", std::strerror(errno));
        return 1;
    }

    unsigned char datagram[kBundleBytes];
    const std::int64_t wallStart = Nanoseconds(CLOCK_REALTIME);
    const std::int64_t start = Nanoseconds(CLOCK_MONOTONIC);
    const std::int64_t limit = start + static_cast<std::int64_t>(seconds * 1e9);
    const double period = rate > 0.0 ? 1e9 / rate : 0.0;
    std::uint32_t sent = 0;
    std::uint64_t messages = 0;
    std::vector<std::int64_t> marks;
    marks.reserve(count / kMarkEvery + 1);
    int status = 0;
    while (sent < count) {
        if (rate > 0.0) SleepUntil(start + static_cast<std::int64_t>(sent * period));
        const std::int64_t now = Nanoseconds(CLOCK_MONOTONIC);
        if (now >= limit) {
            std::fprintf(
                stderr, "vantrel_flood_send: time bound reached after %" PRIu32 " of %" PRIu32 " datagrams\n",
                sent, count);
            break;
        }
        std::size_t length = EncodeDatagram(sent, datagram);
        ssize_t result = sendto(fd, datagram, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (result < 0 && errno == EINTR) continue;
        if (result != static_cast<ssize_t>(length)) {
            std::fprintf(stderr, "vantrel_flood_send: datagram %" PRIu32 " not sent: %s\n", sent,
                         result < 0 ? std::strerror(errno) : "short send");
            status = 1;
            break;
        }
        // Once the datagram is sent, so that a retried send does not mark twice.
        if (sent % kMarkEvery == 0) marks.push_back(wallStart + (now - start));
        messages += static_cast<std::uint64_t>(vantrel::flood::MessagesIn(sent));
        ++sent;
    }
    const std::int64_t end = Nanoseconds(CLOCK_MONOTONIC);
    close(fd);
    std::printf("sent datagrams=%" PRIu32 " messages=%" PRIu64 " seconds=%.6f start_ns=%" PRId64
                " end_ns=%" PRId64 " port=%u\n",
                sent, messages, static_cast<double>(end - start) / 1e9, wallStart, wallStart + (end - start),
                static_cast<unsigned>(ntohs(from.sin_port)));
    std::printf("marks every=%" PRIu32 " ns=", kMarkEvery);
    for (std::size_t i = 0; i < marks.size(); ++i) std::printf("%s%" PRId64, i ? "," : "", marks[i]);
    std::printf("\n");
    return status;
}
