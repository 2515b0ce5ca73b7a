// While the tree runs, once a second: when the kernel's drop count of a
// receiver's socket has grown, one line on a stream, e.g.
//   vantrel: 2744 datagrams dropped in the last second: the queue was full
//   (one datagram per cycle at --rate 1000); raise --rate or send bundles
// It reads the system's accounts in a process of its own, so the cycle never
// waits for them. Not a thread: a second thread makes every receive and
// write of the cycle pay for a shared descriptor table and for thread
// cancellation, a few per cent of a saturated receiver's time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::app {

class DropWatch {
public:
    // Whose drops a line tells: a socket of this process, or those of the
    // program that owns a port that a tap watches.
    enum class Whose { Own, Owner };

    struct Receiver {
        std::string where;  // "0.0.0.0:5000", named when there are several
        int port;
        Whose whose = Whose::Own;
        std::uint64_t before = 0;  // the count when the run began: only what grows beyond it is told
    };

    // `rate` is the run's --rate, named in the line.
    DropWatch(std::FILE* stream, double rate) : stream(stream), rate(rate) {}
    ~DropWatch() { Stop(); }
    DropWatch(const DropWatch&) = delete;
    DropWatch& operator=(const DropWatch&) = delete;

    // Starts watching these receivers' sockets. Nothing where the counts
    // cannot be read (Windows).
    void Start(const std::vector<Receiver>& receivers);
    // Stops the watch and waits for it; call it before the sockets close
    // (the watch holds copies of them while it runs).
    void Stop();

    // The line for `dropped` datagrams in the last second, at `where` when not empty.
    static std::string Line(std::uint64_t dropped, const std::string& where, double rate);
    // The line for `dropped` datagrams the owner of `port` lost in the last second.
    static std::string OwnerLine(std::uint64_t dropped, int port);
    // The line for `dropped` datagrams a tap's capture lost in the last second.
    static std::string TapLine(std::uint64_t dropped, double rate);

    // The count the watch follows for `receiver`; none where it cannot be read.
    static std::optional<std::uint64_t> Count(const Receiver& receiver);

private:
    std::FILE* stream;
    double rate;
    // The pipe whose closing stops the watch, and the watch's process.
    int stopWrite = -1;
    long watcher = -1;
};

}  // namespace vantrel::app
