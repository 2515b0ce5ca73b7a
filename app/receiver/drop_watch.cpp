#include "drop_watch.h"

#include "socket_drops.h"

#if defined(__linux__)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#endif

namespace vantrel::app {

#if defined(__linux__)
namespace {

// The watch's own loop, in its own process, until `stopRead` says the run has stopped.
void Watch(std::FILE* stream, const std::vector<DropWatch::Receiver>& receivers, double rate, int stopRead)
{
    std::vector<std::uint64_t> counted;
    for (const DropWatch::Receiver& receiver : receivers) counted.push_back(receiver.before);
    pollfd stop{stopRead, POLLIN, 0};
    // The pipe is closed by Stop, or by the system when the run ends any
    // other way: either wakes the poll at once. A signal only interrupts it.
    for (;;) {
        const int ready = ::poll(&stop, 1, 1000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready != 0) return;
        for (std::size_t i = 0; i < receivers.size(); ++i) {
            std::uint64_t drops = DropWatch::Count(receivers[i]).value_or(0);
            if (drops <= counted[i]) continue;
            const std::string line =
                (receivers[i].whose == DropWatch::Whose::Own
                     ? DropWatch::Line(drops - counted[i], receivers.size() > 1 ? receivers[i].where : "",
                                       rate)
                     : DropWatch::OwnerLine(drops - counted[i], receivers[i].port)) +
                "\n";
            std::fwrite(line.data(), 1, line.size(), stream);
            std::fflush(stream);
            counted[i] = drops;
        }
    }
}

// Closes what the watch does not need of the run's descriptors: it keeps
// stdio, its stop pipe and the UDP sockets, whose drops it reads (of the
// sockets its process holds, so that another program's on the same port is
// not counted).
void KeepOnlyWhatTheWatchNeeds(int stopRead)
{
    std::vector<int> open;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", failed))
        open.push_back(std::atoi(entry.path().filename().c_str()));
    for (int fd : open) {
        int type = 0;
        socklen_t size = sizeof type;
        bool udp = ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_DGRAM;
        if (fd > 2 && fd != stopRead && !udp) ::close(fd);
    }
}

}  // namespace

void DropWatch::Start(const std::vector<Receiver>& watched)
{
    if (watched.empty() || !Count(watched.front())) return;
    auto refused = [this](int error) {
        std::fprintf(stream, "vantrel: drops are not told while running: %s\n", std::strerror(error));
    };
    int stop[2];
    if (::pipe2(stop, O_CLOEXEC) != 0) return refused(errno);
    std::fflush(stream);  // nothing waiting in it is written twice
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Nothing may leave this block: what lies beyond it is the run's.
        // Nor may the run's other descriptors stay open here: a page's
        // connection, its listening socket or the recording would outlive
        // their close in the run.
        try {
            KeepOnlyWhatTheWatchNeeds(stop[0]);
            Watch(stream, watched, rate, stop[0]);
        } catch (...) {
        }
        ::_exit(0);
    }
    const int forkError = errno;
    ::close(stop[0]);
    if (pid < 0) {
        ::close(stop[1]);
        return refused(forkError);
    }
    stopWrite = stop[1];
    watcher = pid;
}

void DropWatch::Stop()
{
    if (watcher < 0) return;
    ::close(stopWrite);
    while (::waitpid(static_cast<pid_t>(watcher), nullptr, 0) < 0 && errno == EINTR) {
    }
    stopWrite = -1;
    watcher = -1;
}

#else
// The counts cannot be read here (see SocketDrops): nothing to watch.
void DropWatch::Start(const std::vector<Receiver>&) {}
void DropWatch::Stop() {}
#endif

std::optional<std::uint64_t> DropWatch::Count(const Receiver& receiver)
{
    if (receiver.whose == Whose::Own) return SocketDrops(receiver.port);
    const std::optional<PortOwners> owners = OwnerDrops(receiver.port);
    return owners ? std::optional<std::uint64_t>(owners->drops) : std::nullopt;
}

namespace {

std::string Datagrams(std::uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " datagram" : " datagrams");
}

// "(one datagram per cycle at --rate 1000)", or back to back.
std::string CyclePace(double rate)
{
    if (!(rate > 0.0)) return "(one datagram per cycle, cycles back to back)";
    char hz[32];
    std::snprintf(hz, sizeof hz, "%g", rate);
    return std::string("(one datagram per cycle at --rate ") + hz + ")";
}

}  // namespace

std::string DropWatch::OwnerLine(std::uint64_t dropped, int port)
{
    return "vantrel: " + Datagrams(dropped) + " dropped in the last second by the program that owns port " +
           std::to_string(port) + ": its queue was full (it takes them more slowly than they come)";
}

std::string DropWatch::TapLine(std::uint64_t dropped, double rate)
{
    return "vantrel: " + Datagrams(dropped) +
           " not tapped in the last second: the capture's buffer was full " + CyclePace(rate) +
           (rate > 0.0 ? "; raise --rate" : "");
}

std::string DropWatch::Line(std::uint64_t dropped, const std::string& where, double rate)
{
    return "vantrel: " + Datagrams(dropped) + " dropped" + (where.empty() ? "" : " on " + where) +
           " in the last second: the queue was full " + CyclePace(rate) +
           (rate > 0.0 ? "; raise --rate or send bundles" : "; send bundles");
}

}  // namespace vantrel::app
