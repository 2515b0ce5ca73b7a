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
#include <string>
#include <vector>

namespace vantrel::app {

class DropWatch {
public:
    struct Receiver {
        std::string where;  // "0.0.0.0:5000", named when there are several
        int port;
    };

    // `rate` is the run's --rate, named in the line.
    DropWatch(std::FILE* stream, double rate) : stream(stream), rate(rate) {}
    ~DropWatch() { Stop(); }
    DropWatch(const DropWatch&) = delete;
    DropWatch& operator=(const DropWatch&) = delete;

    // Starts watching these receivers' sockets; their counts start at 0 (the
    // sockets are new). Nothing where the counts cannot be read (Windows).
    void Start(const std::vector<Receiver>& receivers);
    // Stops the watch and waits for it; call it before the sockets close
    // (the watch holds copies of them while it runs).
    void Stop();

    // The line for `dropped` datagrams in the last second, at `where` when not empty.
    static std::string Line(std::uint64_t dropped, const std::string& where, double rate);

private:
    std::FILE* stream;
    double rate;
    // The pipe whose closing stops the watch, and the watch's process.
    int stopWrite = -1;
    long watcher = -1;
};

}  // namespace vantrel::app
