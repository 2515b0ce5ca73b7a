// The live page: one HTML page of our own at "/" and its stream of
// Server-Sent Events at "/events" (optionally "/events?filter=PATTERN"),
// served by cpp-httplib on threads of its own. A thread of the server takes
// the feed's hand-overs at most 20 times a second and keeps what the page
// shows; each stream sends, after every hand-over, what changed since its
// last event. Anything but GET of those two paths is answered 404; at most
// kMaxStreams streams are held (503 beyond); nothing comes from the file
// system. A stalled browser holds only its own stream (until the write
// times out), never the cycle.
#pragma once

#include "web_feed.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
class DataSink;
}  // namespace httplib

namespace vantrel::app {

class AddressPattern;

struct WebSettings {
    std::string address = "127.0.0.1";
    int port = 0;                     // 0: the system picks one
    std::string listening;            // where the receiver listens, "0.0.0.0:5000"
    std::optional<int> receiverPort;  // for the kernel's drop count
};

class WebServer {
public:
    static constexpr int kMaxStreams = 8;

    WebServer(WebFeed& feed, const WebSettings& settings);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds and starts serving; false with the reason when the address or
    // port cannot be had.
    bool Start(std::string* error);
    // The page's address, "http://127.0.0.1:8080/".
    std::string Url() const;
    // Ends the streams and the server; also done by the destructor.
    void Stop();

private:
    struct PageRow {
        std::string address;
        std::string arguments;
        std::vector<float> values;
        std::uint64_t count = 0;
        std::uint64_t countSecondAgo = 0;
        std::uint64_t rate = 0;     // messages in the last whole second
        std::uint64_t changed = 0;  // the hand-over that last changed it
    };
    struct PageLine {
        std::uint64_t number;
        int row;
        std::string text;
    };
    // What one stream has sent so far.
    struct Cursor {
        bool sent = false;
        std::uint64_t handOver = 0;
        std::uint64_t line = 0;
    };
    class StreamSlot;

    void TakeLoop();
    void Merge(const WebBatch& batch);
    void EverySecond();
    bool SendNext(httplib::DataSink& sink, Cursor& cursor, const AddressPattern* filter,
                  const std::string& filterText, const std::string& filterError);
    std::string Event(Cursor& cursor, const AddressPattern* filter, const std::string& filterText,
                      const std::string& filterError) const;

    WebFeed& feed;
    WebSettings settings;
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    std::thread taker;
    int boundPort = 0;

    mutable std::mutex stateLock;  // the page's state; the cycle never takes it
    std::condition_variable changed;
    bool stopping = false;
    std::uint64_t handOvers = 0;
    std::vector<PageRow> rows;
    std::deque<PageLine> lines;
    std::uint64_t lineCount = 0;
    WebCounts counts;
    std::optional<std::uint64_t> dropped;
    int streams = 0;
};

}  // namespace vantrel::app
