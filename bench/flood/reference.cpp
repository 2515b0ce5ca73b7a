// The reference receive-and-print loop: the least a program does to show
// every datagram as it comes. One blocking receive and one line per datagram
// (sender and length), flushed at once as `vantrel run` flushes each cycle.
// Runs until SIGINT or SIGTERM, or for --seconds at most.
#include <CLI/CLI.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

// Without SA_RESTART, so that a signal ends a waiting receive.
void InstallStopHandlers()
{
    struct sigaction action{};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    int port = 0;
    double seconds = 600.0;
    CLI::App program{"Receives on 127.0.0.1 and prints one line per datagram.",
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
    // A receive wakes at least every 100 ms to look at the time bound.
    timeval wake{0, 100000};
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wake, sizeof wake) != 0) {
        std::fprintf(stderr, "vantrel_flood_reference: port %d: %s\n", port, std::strerror(errno));
        return 1;
    }

    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    unsigned char buffer[65536];
    char from[INET_ADDRSTRLEN];
    while (!stopRequested && std::chrono::steady_clock::now() < end) {
        sockaddr_in sender{};
        socklen_t senderSize = sizeof sender;
        ssize_t length = recvfrom(fd, buffer, sizeof buffer, MSG_TRUNC,
                                  reinterpret_cast<sockaddr*>(&sender), &senderSize);
        if (length < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            std::fprintf(stderr, "vantrel_flood_reference: receive: %s\n", std::strerror(errno));
            close(fd);
            return 1;
        }
        inet_ntop(AF_INET, &sender.sin_addr, from, sizeof from);
        std::printf("%s:%u %zd\n", from, static_cast<unsigned>(ntohs(sender.sin_port)), length);
        std::fflush(stdout);
    }
    close(fd);
    return 0;
}
