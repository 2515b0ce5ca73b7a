// The limit loop: the least a program does to show every OSC message as it
// comes while doing the work `vantrel run` does per message, the floor of any
// receiver that takes one datagram at a time. One `recvfrom` per datagram
// (or, with --batch N, one `recvmmsg` for up to N); each message decoded by
// the minimal bounded reader into host channels and printed from them as one
// line of `vantrel run --json`'s shape; the lines written in blocks of 64 KB,
// and whatever waits as soon as nothing more has come.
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

constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr unsigned kMostBatch = 64;
constexpr std::size_t kDatagramBytes = 65536;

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
    std::string block;
    unsigned long long cycle = 0;
    char from[INET_ADDRSTRLEN + 8] = {};
    bool failed = false;

    // One line from the channels that the reader has just written.
    static void Line(void* context)
    {
        auto& p = *static_cast<Printer*>(context);
        std::string& b = p.block;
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
        if (b.size() >= kBlockBytes) p.Write();
    }

    void Show(const unsigned char* bytes, std::size_t length, bool truncated, const sockaddr_in& sender)
    {
        ++cycle;
        inet_ntop(AF_INET, &sender.sin_addr, from, INET_ADDRSTRLEN);
        std::size_t at = std::strlen(from);
        std::snprintf(from + at, sizeof from - at, ":%u", static_cast<unsigned>(ntohs(sender.sin_port)));
        auto count = static_cast<std::uint32_t>(truncated ? 0 : length);
        if (count > 0 && bytes[0] == '#') {
            vantrel::bench::MinimalDecodeBundle(bytes, count, out, Line, this);
        } else if (vantrel::bench::MinimalDecodeMessage(bytes, count, out) >= 0) {
            Line(this);
        }
    }

    void Write()
    {
        for (std::size_t done = 0; done < block.size() && !failed;) {
            ssize_t wrote = write(STDOUT_FILENO, block.data() + done, block.size() - done);
            if (wrote > 0)
                done += static_cast<std::size_t>(wrote);
            else if (!(wrote < 0 && errno == EINTR))
                failed = true;
        }
        block.clear();
    }
};

// A receive that found nothing (or was woken to look at the clock).
bool Idle(ssize_t result)
{
    return result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

int ReceiveFailed()
{
    std::fprintf(stderr, "vantrel_flood_limit: receive: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    int port = 0;
    unsigned batch = 1;
    double seconds = 600.0;
    CLI::App program{"Receives on 127.0.0.1, decodes and prints one line per OSC message.",
                     "vantrel_flood_limit"};
    program.add_option("--port", port, "UDP port")->required()->check(CLI::Range(1, 65535));
    program.add_option("--batch", batch, "Datagrams per receive: 1 with recvfrom, more with recvmmsg")
        ->check(CLI::Range(1u, kMostBatch))
        ->capture_default_str();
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
        std::fprintf(stderr, "vantrel_flood_limit: port %d: %s\n", port, std::strerror(errno));
        return 1;
    }

    vantrel::Tree tree(vantrel::DefaultPluginDir());
    ArgumentChannels channels = vantrel::bench::MakeArgumentChannels(tree, "out.");
    Printer printer{channels, {}, 0, {}, false};
    // A full block and one more line of the longest datagram.
    printer.block.reserve(kBlockBytes + 2 * kDatagramBytes);

    // One buffer per datagram of a batch, the most a datagram can be.
    static unsigned char buffers[kMostBatch][kDatagramBytes];
    sockaddr_in senders[kMostBatch] = {};
    iovec vectors[kMostBatch] = {};
    mmsghdr headers[kMostBatch] = {};
    for (unsigned i = 0; i < batch; ++i) {
        vectors[i] = {buffers[i], kDatagramBytes};
        headers[i].msg_hdr.msg_iov = &vectors[i];
        headers[i].msg_hdr.msg_iovlen = 1;
        headers[i].msg_hdr.msg_name = &senders[i];
    }

    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (!stopRequested && !printer.failed && Clock::now() < end) {
        // Without waiting while lines wait: when nothing more has come, they are written.
        const int dontWait = printer.block.empty() ? 0 : MSG_DONTWAIT;
        if (batch == 1) {
            socklen_t senderSize = sizeof senders[0];
            ssize_t length = recvfrom(fd, buffers[0], kDatagramBytes, MSG_TRUNC | dontWait,
                                      reinterpret_cast<sockaddr*>(&senders[0]), &senderSize);
            if (Idle(length)) {
                printer.Write();
                continue;
            }
            if (length < 0) {
                status = ReceiveFailed();
                break;
            }
            printer.Show(buffers[0], static_cast<std::size_t>(length),
                         static_cast<std::size_t>(length) > kDatagramBytes, senders[0]);
        } else {
            for (unsigned i = 0; i < batch; ++i) headers[i].msg_hdr.msg_namelen = sizeof senders[i];
            int received = recvmmsg(fd, headers, batch, MSG_WAITFORONE | dontWait, nullptr);
            if (Idle(received)) {
                printer.Write();
                continue;
            }
            if (received < 0) {
                status = ReceiveFailed();
                break;
            }
            for (int i = 0; i < received; ++i)
                printer.Show(buffers[i], headers[i].msg_len, (headers[i].msg_hdr.msg_flags & MSG_TRUNC) != 0,
                             senders[i]);
        }
    }
    printer.Write();
    close(fd);
    return printer.failed ? 1 : status;
}
