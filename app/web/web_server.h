// The live page's server: our page at "/" and its stream of Server-Sent
// Events at "/events" ("/events?filter=PATTERN"), answered by one thread of
// its own that waits on every connection at once (poll). It is bounded by
// construction: at most kMaxConnections connections (one more is closed at
// once), each with a request head of at most HttpHead::kMaxBytes that must
// come whole within kHeadDeadline, at most kMaxStreams streams (503 beyond),
// and a stream that stops reading is dropped once kMaxBacklog bytes wait for
// it or nothing of its backlog went for kStallDeadline. Anything but GET of
// the two paths is answered 404; nothing comes from the file system. The
// same thread takes the feed's hand-overs at most 20 times a second and
// sends each stream what changed; the cycle never waits for it.
#pragma once

#include "web_feed.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace vantrel::app {

// A count the server reads once a second on its own thread; none when not known.
using DropCount = std::function<std::optional<std::uint64_t>()>;

struct WebSettings {
    std::string address = "127.0.0.1";
    int port = 0;           // 0: the system picks one
    std::string listening;  // where the receiver listens, "0.0.0.0:5000", or what a tap watches
    DropCount drops;        // the kernel's drops of the receiving socket (a tap: of the port's owner)
    DropCount tapDrops;     // a tap's only: what its capture missed
    double cycleRate = 0;   // cycles a second, for the report per sender
};

class WebServer {
public:
    static constexpr int kMaxConnections = 64;
    static constexpr int kMaxStreams = 8;
    static constexpr std::size_t kMaxBacklog = 1 << 20;
    static constexpr std::chrono::seconds kHeadDeadline{5};
    static constexpr std::chrono::seconds kStallDeadline{5};

    WebServer(WebFeed& feed, const WebSettings& settings);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds and starts serving; false with the reason when the address or
    // port cannot be had.
    bool Start(std::string* error);
    // The page's address, "http://127.0.0.1:8080/", "http://[::1]:8080/".
    std::string Url() const;
    // Whether only this machine can reach the page (a loopback address).
    bool LoopbackOnly() const { return loopback; }
    // Ends the streams and the server; also done by the destructor.
    void Stop();

private:
    class Connections;

    WebFeed& feed;
    WebSettings settings;
    int listenSocket = -1;
    int boundPort = 0;
    bool loopback = true;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

}  // namespace vantrel::app
