// The head of one HTTP request, read into storage of a fixed size: the page's
// server keeps one per connection, so a client that never ends its request
// line or sends headers without end costs at most kMaxBytes, and is answered
// (414 or 431) as soon as it passes a bound.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vantrel::app {

class HttpHead {
public:
    static constexpr std::size_t kMaxBytes = 8192;
    static constexpr std::size_t kMaxRequestLine = 2048;
    static constexpr int kMaxHeaders = 32;

    enum class State {
        Reading,         // more is needed
        Complete,        // the blank line has come; Method() and Target() hold
        RequestTooLong,  // 414: the request line passed kMaxRequestLine
        HeadTooLarge,    // 431: more than kMaxHeaders, or kMaxBytes in all
        Malformed,       // 400: no METHOD TARGET HTTP/x.y
    };

    // Where the next read goes; empty once the head is complete or refused.
    std::span<char> Room();
    // After `count` bytes were read into Room(): what the head is now. The
    // bytes after a complete head (a body, a pipelined request) are not read.
    State Received(std::size_t count);
    State Now() const { return state; }

    std::string_view Method() const { return method; }
    std::string_view Target() const { return target; }

    // Ready for the next connection.
    void Clear();

private:
    State EndLine(std::size_t end);
    State ReadRequestLine(std::string_view line);

    std::array<char, kMaxBytes> bytes{};
    std::size_t size = 0;
    std::size_t lineStart = 0;
    int headers = 0;
    bool requestLineRead = false;
    State state = State::Reading;
    std::string_view method;
    std::string_view target;
};

// The value of `name` in a request target's query ("/events?filter=%2Fa"
// gives "/a" for "filter"), decoded as a browser encodes a form field;
// empty when absent.
std::string QueryValue(std::string_view target, std::string_view name);

// The target's path, without its query.
std::string_view TargetPath(std::string_view target);

}  // namespace vantrel::app
