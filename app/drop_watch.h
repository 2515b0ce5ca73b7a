// While the tree runs, once a second: when the kernel's drop count of a
// receiver's socket has grown, one line on a stream, e.g.
//   vantrel: 2744 datagrams dropped in the last second: the queue was full
//   (one datagram per cycle at --rate 1000); raise --rate or send bundles
// It reads the system's accounts on a thread of its own, so the cycle never
// waits for them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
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
    void Start(std::vector<Receiver> receivers);
    // Stops and waits for the thread; call it before the sockets close.
    void Stop();

    // The line for `dropped` datagrams in the last second, at `where` when not empty.
    static std::string Line(std::uint64_t dropped, const std::string& where, double rate);

private:
    void Watch();

    std::FILE* stream;
    double rate;
    std::vector<Receiver> receivers;
    std::vector<std::uint64_t> counted;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

}  // namespace vantrel::app
