// The reference receive-decode-print loop: the least a program does to show
// every OSC message as it comes while doing the work `vantrel run` does per
// message. One receive per datagram; each message decoded by the minimal
// bounded reader into host channels and printed from them as one line of
// `vantrel run --json`'s shape; the lines written in bulk when nothing more
// is waiting, or after 5 ms, as vantrel writes them.
// Runs until SIGINT or SIGTERM, or for --seconds at most.
#include "argument_channels.h"
#include "minimal_reader.h"

#include "module_loader.h"
#include "tree.h"

#include <CLI/CLI.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using vantrel::bench::ArgumentChannels;

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

// Without SA_RESTART, so that a signal ends a waiting receive.
void InstallStopHandlers()
{
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

template <typename Number>
void AppendNumber(std::string& out, Number value)
{
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

// What one datagram's lines share.
struct Printer {
    ArgumentChannels& out;
    std::string batch;
    unsigned long long cycle = 0;
    char from[INET_ADDRSTRLEN + 8] = {};
    Clock::time_point firstWaiting;

    // One line from the channels that the reader has just written.
    static void Line(void* context)
    {
        auto& p = *static_cast<Printer*>(context);
        if (p.batch.empty()) p.firstWaiting = Clock::now();
        std::string& b = p.batch;
        b += "{\"cycle\":";
        AppendNumber(b, p.cycle);
        b += ",\"from\":\"";
        b += p.from;
        b += "\",\"address\":\"";
        b += p.out.address->GetText();
        b += "\",\"types\":\"";
        const char* tags = p.out.typeTags->GetText();
        b += tags;
        b += "\",\"args\":[";
        int texts = 0, values = 0;
        for (const char* tag = tags + 1; *tag; ++tag) {
            if (tag != tags + 1) b += ',';
            if (*tag == 's' && texts < vantrel::bench::kArgumentChannels) {
                b += '"';
                b += p.out.texts[texts++]->GetText();
                b += '"';
            } else if (values < vantrel::bench::kArgumentChannels) {
                AppendNumber(b, p.out.values[values++]->GetFloat());
            }
        }
        b += "]}\n";
    }

    void Flush()
    {
        if (batch.empty()) return;
        std::fwrite(batch.data(), 1, batch.size(), stdout);
        std::fflush(stdout);
        batch.clear();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    int port = 0;
    double seconds = 600.0;
    CLI::App program{"Receives on 127.0.0.1, decodes and prints one line per OSC message.",
                     "vantrel_flood_reference"};
    program.add_option("--port", port, "UDP port")->required()->check(CLI::Range(1, 65535));
    program.add_option("--seconds", seconds, "Stop after this long")
        ->check(CLI::Range(0.001, 3600.0))
        ->capture_default_str();
    CLI11_PARSE(program, argc, argv);

    InstallStopHandlers();
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A waiting receive wakes at least every 100 ms to look at the time bound.
    timeval wake{0, 100000};
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wake, sizeof wake) != 0) {
        std::fprintf(stderr, "vantrel_flood_reference: port %d: %s\n", port, std::strerror(errno));
        return 1;
    }

    vantrel::Tree tree(vantrel::DefaultPluginDir());
    ArgumentChannels channels = vantrel::bench::MakeArgumentChannels(tree, "out.");
    Printer printer{channels, {}, 0, {}, {}};
    printer.batch.reserve(128 * 1024);

    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    unsigned char buffer[65536];
    while (!stopRequested && Clock::now() < end) {
        sockaddr_in sender{};
        socklen_t senderSize = sizeof sender;
        // Without waiting while lines wait: when nothing more has come, they are written.
        int flags = MSG_TRUNC | (printer.batch.empty() ? 0 : MSG_DONTWAIT);
        ssize_t length =
            recvfrom(fd, buffer, sizeof buffer, flags, reinterpret_cast<sockaddr*>(&sender), &senderSize);
        if (length < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                printer.Flush();
                continue;
            }
            std::fprintf(stderr, "vantrel_flood_reference: receive: %s\n", std::strerror(errno));
            close(fd);
            return 1;
        }
        ++printer.cycle;
        inet_ntop(AF_INET, &sender.sin_addr, printer.from, INET_ADDRSTRLEN);
        std::size_t at = std::strlen(printer.from);
        std::snprintf(printer.from + at, sizeof printer.from - at, ":%u",
                      static_cast<unsigned>(ntohs(sender.sin_port)));

        auto count = static_cast<std::uint32_t>(length < static_cast<ssize_t>(sizeof buffer) ? length : 0);
        if (count > 0 && buffer[0] == '#') {
            vantrel::bench::MinimalDecodeBundle(buffer, count, channels, Printer::Line, &printer);
        } else if (vantrel::bench::MinimalDecodeMessage(buffer, count, channels) >= 0) {
            Printer::Line(&printer);
        }
        if (printer.batch.size() >= 64 * 1024 ||
            Clock::now() - printer.firstWaiting >= std::chrono::milliseconds(5))
            printer.Flush();
    }
    printer.Flush();
    close(fd);
    return 0;
}
