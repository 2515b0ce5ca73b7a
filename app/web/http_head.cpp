/*
 * Reads a request head piece by piece from a fixed buffer and splits request targets. The caller
 * reads into Room() and passes the byte count to Received, which hands each ended line to EndLine,
 * until the state leaves Reading; Clear starts the next head. Method and target are views into the
 * buffer, so they must not be used after Clear.
 */
#include "http_head.h"

namespace vantrel::app {
namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Decoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && text.size() - i > 2 && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            // Needs two hex digits after the percent sign: "%2F" gives "/", while "%zz" or a final
            // "%4" stays as written.
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::span<char> HttpHead::Room()
{
    if (state != State::Reading) return {};
    return std::span<char>(bytes).subspan(size);
}

// The count must not exceed the size of Room(). The loop stops just after the byte that decides
// the state, so size leaves out what follows the head.
HttpHead::State HttpHead::Received(std::size_t count)
{
    std::size_t end = size + count;
    for (; state == State::Reading && size < end; ++size) {
        if (bytes[size] == '\n') state = EndLine(size);
    }
    // A full buffer ends Reading below, so Room() is never empty while more is needed.
    if (state != State::Reading) return state;
    // The line not yet ended.
    if (!requestLineRead && size - lineStart > kMaxRequestLine)
        state = State::RequestTooLong;
    else if (size == kMaxBytes)
        state = State::HeadTooLarge;
    return state;
}

HttpHead::State HttpHead::EndLine(std::size_t end)
{
    std::string_view line(bytes.data() + lineStart, end - lineStart);
    lineStart = end + 1;
    // A line may end in CR LF or in LF alone.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!requestLineRead) {
        requestLineRead = true;
        return ReadRequestLine(line);
    }
    if (line.empty()) return State::Complete;
    // The 33rd header line is refused.
    return ++headers > kMaxHeaders ? State::HeadTooLarge : State::Reading;
}

HttpHead::State HttpHead::ReadRequestLine(std::string_view line)
{
    if (line.size() > kMaxRequestLine) return State::RequestTooLong;
    std::size_t first = line.find(' ');
    std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    // In "GET /a HTTP/1.1" the spaces are at 3 and 6. An empty method or target is malformed, as
    // is a third space, caught below.
    if (first == 0 || second == std::string_view::npos || second == first + 1) return State::Malformed;
    std::string_view version = line.substr(second + 1);
    if (version.substr(0, 5) != "HTTP/" || version.find(' ') != std::string_view::npos)
        return State::Malformed;
    method = line.substr(0, first);
    target = line.substr(first + 1, second - first - 1);
    return State::Reading;
}

void HttpHead::Clear()
{
    size = 0;
    lineStart = 0;
    headers = 0;
    requestLineRead = false;
    state = State::Reading;
    method = {};
    target = {};
}

std::string QueryValue(std::string_view target, std::string_view name)
{
    std::size_t question = target.find('?');
    if (question == std::string_view::npos) return {};
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        std::size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        std::size_t equals = pair.find('=');
        // The first match wins, and names are compared undecoded.
        if (pair.substr(0, equals) == name)
            return equals == std::string_view::npos ? std::string() : Decoded(pair.substr(equals + 1));
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    }
    return {};
}

std::string_view TargetPath(std::string_view target) { return target.substr(0, target.find('?')); }

}  // namespace vantrel::app
