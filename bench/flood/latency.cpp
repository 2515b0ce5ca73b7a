// The flood's latency run: messages `/latency ,i N` sent one at a time to
// 127.0.0.1:port, spaced apart, each timed from just before its send to the
// moment its line (`vantrel run --json`'s, read on stdin) arrives. The
// pauses between messages vary, so that the sends do not fall at one phase of
// the receiver's cycle. Reports:
//   latency messages=N median_ms=X p99_ms=X max_ms=X
// Before the timed messages, warm-up messages go out every 50 ms until one
// is shown, so that nothing is timed before the receiver is bound. Every
// wait is bounded: 1 s per message, 5 s for the warm-up.
#include <CLI/CLI.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The OSC bytes of /latency ,i n.
std::vector<unsigned char> Message(std::int32_t n)
{
    std::vector<unsigned char> bytes = {'/', 'l', 'a', 't', 'e', 'n', 'c', 'y', 0, 0, 0, 0, ',', 'i', 0, 0};
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(n >> shift));
    return bytes;
}

// Lines from a file descriptor, each waited for at most until a deadline.
class LineReader {
public:
    explicit LineReader(int fd) : fd(fd) {}

    // The next line, or false when none came before `deadline` or the input ended.
    bool Next(std::string& line, Clock::time_point deadline)
    {
        for (;;) {
            if (auto end = pending.find('\n'); end != std::string::npos) {
                line = pending.substr(0, end);
                pending.erase(0, end + 1);
                return true;
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd wait{fd, POLLIN, 0};
            if (poll(&wait, 1, static_cast<int>(left)) <= 0) continue;
            char chunk[4096];
            ssize_t got = read(fd, chunk, sizeof chunk);
            if (got <= 0) return false;
            pending.append(chunk, static_cast<std::size_t>(got));
        }
    }

private:
    int fd;
    std::string pending;
};

// Whether `line` shows the message /latency with argument n.
bool Shows(const std::string& line, int n)
{
    return line.find("\"/latency\"") != std::string::npos &&
           line.find("\"args\":[" + std::to_string(n) + "]") != std::string::npos;
}

// Sends message n until a line shows it, or `deadline`.
bool AwaitShown(int fd, const sockaddr_in& to, LineReader& lines, int n, Clock::time_point deadline,
                std::chrono::milliseconds resend)
{
    const std::vector<unsigned char> bytes = Message(n);
    std::string line;
    while (Clock::now() < deadline) {
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        const auto wait = std::min(deadline, Clock::now() + resend);
        while (lines.Next(line, wait))
            if (Shows(line, n)) return true;
    }
    return false;
}

double Percentile(const std::vector<double>& sorted, double p)
{
    std::size_t at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

}  // namespace

int main(int argc, char** argv)
{
    int port = 0;
    int count = 200;
    double spacingMs = 5.0;
    CLI::App program{"Times messages from send to shown line (read on stdin).", "vantrel_flood_latency"};
    program.add_option("--port", port, "Receiver's UDP port")->required()->check(CLI::Range(1, 65535));
    program.add_option("--count", count, "Messages to time")
        ->check(CLI::Range(1, 10000))
        ->capture_default_str();
    program
        .add_option("--spacing-ms", spacingMs,
                    "Shortest pause between one message's line and the next send (up to twice that)")
        ->check(CLI::Range(0.0, 1000.0))
        ->capture_default_str();
    CLI11_PARSE(program, argc, argv);

    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    LineReader lines(STDIN_FILENO);

    // Warm-up: its argument is -1, which no timed message has.
    if (!AwaitShown(fd, to, lines, -1, Clock::now() + std::chrono::seconds(5),
                    std::chrono::milliseconds(50))) {
        std::fprintf(stderr, "vantrel_flood_latency: no line within 5 s of the first message\n");
        return 1;
    }
    std::vector<double> milliseconds;
    std::minstd_rand random(18);
    std::uniform_real_distribution<double> pause(spacingMs, 2 * spacingMs);
    for (int n = 0; n < count; ++n) {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(pause(random)));
        const auto sent = Clock::now();
        // Sent once: a second send within the second would time the wrong datagram.
        if (!AwaitShown(fd, to, lines, n, sent + std::chrono::seconds(1), std::chrono::seconds(1))) {
            std::fprintf(stderr, "vantrel_flood_latency: message %d not shown within 1 s\n", n);
            return 1;
        }
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    close(fd);
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("latency messages=%d median_ms=%.3f p99_ms=%.3f max_ms=%.3f\n", count,
                Percentile(milliseconds, 0.5), Percentile(milliseconds, 0.99), milliseconds.back());
    return 0;
}
