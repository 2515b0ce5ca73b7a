// The live page's server as the program runs it: only GET of its two paths,
// 404 for anything else, at most 8 streams at a time, a stream's events, and
// its bounds against clients that flood, trickle or crowd it. `vantrel run
// --web 127.0.0.1:0` as a child process, the port the system gave read from
// its "web" line; every connection is a raw TCP socket.
#include "child_process.h"
#include "test_ports.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <thread>

namespace vantrel::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One TCP connection to the page's server, reading what comes.
class Connection {
public:
    explicit Connection(int port)
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~Connection() { close(fd); }

    bool Send(const std::string& bytes)
    {
        return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // Reads until `wanted` has come (an empty one: until the server closes)
    // or 5 s have passed; false when it did not come.
    bool ReadUntil(const std::string& wanted = {})
    {
        auto end = Clock::now() + 5s;
        while (wanted.empty() || received.find(wanted) == std::string::npos) {
            pollfd ready{fd, POLLIN, 0};
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[4096];
            ssize_t got = recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                closedByServer = true;
                return wanted.empty();
            }
            received.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }

    // Sends `unit` again and again, reading at the same time, until the
    // server closes the connection, `most` bytes were sent or 20 s passed.
    // The bytes sent.
    std::size_t Flood(const std::string& unit, std::size_t most)
    {
        std::string chunk;
        while (chunk.size() < 64 * 1024) chunk += unit;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        std::size_t sent = 0;
        auto end = Clock::now() + 20s;
        while (sent < most && Clock::now() < end) {
            pollfd ready{fd, POLLIN | POLLOUT, 0};
            if (poll(&ready, 1, 100) <= 0) continue;
            if (ready.revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[4096];
                ssize_t got = recv(fd, buffer, sizeof buffer, 0);
                if (got == 0 || (got < 0 && errno != EAGAIN)) {
                    closedByServer = true;
                    break;
                }
                if (got > 0) received.append(buffer, static_cast<std::size_t>(got));
            }
            if (ready.revents & POLLOUT) {
                ssize_t wrote = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
                if (wrote > 0) sent += static_cast<std::size_t>(wrote);
            }
        }
        return sent;
    }

    std::string StatusLine() const { return received.substr(0, received.find("\r\n")); }
    std::string Body() const
    {
        std::size_t end = received.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : received.substr(end + 4);
    }

    bool connected = false;
    bool closedByServer = false;
    std::string received;

private:
    int fd = -1;
};

// One request on a connection of its own; the whole answer, to the close.
std::unique_ptr<Connection> Ask(int port, const std::string& request)
{
    auto connection = std::make_unique<Connection>(port);
    if (connection->Send(request)) connection->ReadUntil();
    return connection;
}

std::string Get(const std::string& target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// The resident memory of a process in KiB, from /proc.
long ResidentKiB(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

class WebServerRun : public testing::Test {
protected:
    void SetUp() override
    {
        child = std::make_unique<ChildProcess>(
            VANTREL_PROGRAM, std::vector<std::string>{"run", "--port", std::to_string(FreeUdpPort()), "--web",
                                                      "127.0.0.1:0", "--quiet", "--seconds", "60"});
        ASSERT_TRUE(child->Started());
        for (auto line = child->StderrLine(10s); line; line = child->StderrLine(10s)) {
            if (line->rfind("web http://127.0.0.1:", 0) != 0) continue;
            port = std::stoi(line->substr(std::string("web http://127.0.0.1:").size()));
            break;
        }
        ASSERT_GT(port, 0) << "no web line";
    }

    // The page, asked for on a fresh connection.
    bool PageAnswers()
    {
        auto page = Ask(port, Get("/"));
        return page->StatusLine() == "HTTP/1.1 200 OK" &&
               page->Body().find("new EventSource") != std::string::npos;
    }

    int port = 0;
    std::unique_ptr<ChildProcess> child;
};

TEST_F(WebServerRun, ServesThePageAndNothingElse)
{
    auto page = Ask(port, Get("/"));
    EXPECT_EQ(page->StatusLine(), "HTTP/1.1 200 OK");
    EXPECT_NE(page->received.find("\r\nContent-Type: text/html; charset=utf-8\r\n"), std::string::npos);
    EXPECT_NE(page->Body().find("<table id=\"addresses\">"), std::string::npos);
    EXPECT_NE(page->Body().find("new EventSource"), std::string::npos) << "the script is inlined";
    EXPECT_NE(page->received.find("\r\nContent-Length: " + std::to_string(page->Body().size()) + "\r\n"),
              std::string::npos);

    for (const char* path :
         {"/index.html", "/page.js", "/../../etc/passwd", "/events/more", "//", "/%2e%2e/"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Ask(port, Get(path))->StatusLine(), "HTTP/1.1 404 Not Found");
    }
    for (const char* method : {"POST", "PUT", "DELETE", "HEAD", "OPTIONS"}) {
        SCOPED_TRACE(method);
        auto refused =
            Ask(port, std::string(method) + " / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1\r\n\r\nx");
        EXPECT_EQ(refused->StatusLine(), "HTTP/1.1 404 Not Found");
    }
    EXPECT_EQ(Ask(port, "hello\r\n\r\n")->StatusLine(), "HTTP/1.1 400 Bad Request");
}

TEST_F(WebServerRun, AStreamStartsWithTheStateAndTheFilterItAskedFor)
{
    Connection stream(port);
    ASSERT_TRUE(stream.Send(Get("/events?filter=/mixer/%5B1")));
    ASSERT_TRUE(stream.ReadUntil("\n\n")) << stream.received;
    EXPECT_EQ(stream.StatusLine(), "HTTP/1.1 200 OK") << stream.received;
    EXPECT_NE(stream.received.find("Content-Type: text/event-stream"), std::string::npos);
    std::size_t data = stream.received.find("data: ");
    ASSERT_NE(data, std::string::npos);
    std::size_t end = stream.received.find("\n\n", data);
    nlohmann::json event = nlohmann::json::parse(stream.received.substr(data + 6, end - data - 6));
    EXPECT_EQ(event["filter"], "/mixer/[1");
    EXPECT_EQ(event["filterError"], "unbalanced [: no ] in the same part");
    EXPECT_EQ(event["rows"], nlohmann::json::array());
}

TEST_F(WebServerRun, HoldsAtMostEightStreams)
{
    std::vector<std::unique_ptr<Connection>> streams;
    for (int i = 0; i < 8; ++i) {
        streams.push_back(std::make_unique<Connection>(port));
        ASSERT_TRUE(streams.back()->Send(Get("/events")));
        ASSERT_TRUE(streams.back()->ReadUntil("data: "))
            << "stream " << i << ": " << streams.back()->received;
    }
    EXPECT_EQ(Ask(port, Get("/events"))->StatusLine(), "HTTP/1.1 503 Service Unavailable");

    // A stream that goes gives its place back.
    streams.pop_back();
    bool admitted = false;
    for (int attempt = 0; attempt < 50 && !admitted; ++attempt) {
        std::this_thread::sleep_for(100ms);
        Connection again(port);
        admitted = again.Send(Get("/events")) && again.ReadUntil("data: ");
    }
    EXPECT_TRUE(admitted);
}

TEST_F(WebServerRun, ASecondProgramCannotShareThePort)
{
    ChildProcess second(VANTREL_PROGRAM, {"run", "--port", std::to_string(FreeUdpPort()), "--web",
                                          "127.0.0.1:" + std::to_string(port), "--quiet", "--seconds", "5"});
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.Wait(10s), 1);
    std::vector<std::string> lines = second.RemainingStderr();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "vantrel: the page cannot listen on 127.0.0.1:" + std::to_string(port) +
                                " (in use, or not an address of this machine): pick another with --web");
}

// An IPv6 address is printed in brackets, and loopback gets no warning.
TEST(WebServerAddress, AnIpv6AddressIsShownInBrackets)
{
    ChildProcess run(VANTREL_PROGRAM, {"run", "--port", std::to_string(FreeUdpPort()), "--web", "::1:0",
                                       "--quiet", "--cycles", "1"});
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(10s), 0);
    std::vector<std::string> lines = run.RemainingStderr();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("web http://[::1]:", 0), 0u) << lines[0];
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("open to the network"), std::string::npos) << line;
}

// A request head is at most 8 KiB, 2 KiB of request line and 32 headers: a
// client that sends more is answered as soon as it passes the bound and the
// connection closed, however much more it would send. Each flood offers
// 64 MiB; the server's memory grows by less than 8 MiB in all (the old
// server grew by the size of the flood).
TEST_F(WebServerRun, AHeadWithoutEndIsRefusedAtItsBound)
{
    const std::string headers32 = [] {
        std::string head = "GET / HTTP/1.1\r\n";
        for (int i = 0; i < 32; ++i) head += "X-H" + std::to_string(i) + ": 1\r\n";
        return head;
    }();
    EXPECT_EQ(Ask(port, headers32 + "\r\n")->StatusLine(), "HTTP/1.1 200 OK") << "32 headers are allowed";
    EXPECT_EQ(Ask(port, headers32 + "X-H32: 1\r\n\r\n")->StatusLine(),
              "HTTP/1.1 431 Request Header Fields Too Large");
    EXPECT_EQ(Ask(port, Get("/?" + std::string(2030, 'a')))->StatusLine(), "HTTP/1.1 200 OK")
        << "a request line of 2 KiB is allowed";

    struct Case {
        const char* name;
        std::string start;
        std::string unit;
        const char* status;
    } cases[] = {
        {"endless request line", "GET /", "aaaaaaaaaaaaaaaa", "HTTP/1.1 414 URI Too Long"},
        {"headers without end", "GET / HTTP/1.1\r\n", "X-A: 12345678\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"one endless header", "GET / HTTP/1.1\r\nX-A: ", "bbbbbbbbbbbbbbbb",
         "HTTP/1.1 431 Request Header Fields Too Large"},
    };
    const long before = ResidentKiB(child->Pid());
    ASSERT_GT(before, 0);
    constexpr std::size_t kOffered = 64u << 20;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Connection flood(port);
        ASSERT_TRUE(flood.Send(row.start));
        std::size_t sent = flood.Flood(row.unit, kOffered);
        EXPECT_TRUE(flood.closedByServer);
        EXPECT_LT(sent, kOffered / 4) << "the server kept reading";
        EXPECT_EQ(flood.StatusLine(), row.status);
    }
    const long after = ResidentKiB(child->Pid());
    EXPECT_LT(after - before, 8 * 1024) << "resident KiB before " << before << ", after " << after;
    EXPECT_TRUE(PageAnswers());
}

// Twenty clients that send their heads a byte at a time hold no one up, and
// one that never finishes is closed once its head took longer than 5 s.
TEST_F(WebServerRun, TricklingClientsHoldNoOneUp)
{
    const std::string head = Get("/");
    std::vector<std::unique_ptr<Connection>> tricklers;
    for (int i = 0; i < 20; ++i) {
        tricklers.push_back(std::make_unique<Connection>(port));
        ASSERT_TRUE(tricklers.back()->Send(head.substr(0, 3)));
    }
    for (std::size_t at = 3; at < 8; ++at) {
        for (auto& trickler : tricklers) ASSERT_TRUE(trickler->Send(head.substr(at, 1)));
        EXPECT_TRUE(PageAnswers()) << "with " << tricklers.size() << " clients trickling, byte " << at;
    }
    Connection stream(port);
    ASSERT_TRUE(stream.Send(Get("/events")));
    EXPECT_TRUE(stream.ReadUntil("data: "));

    // One byte every 200 ms for at most 15 s: closed by the head's deadline.
    Connection& slow = *tricklers.front();
    auto end = Clock::now() + 15s;
    while (Clock::now() < end && slow.Send("x")) std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(slow.ReadUntil());
    EXPECT_TRUE(slow.closedByServer);
    EXPECT_EQ(slow.received, "") << "a trickler gets no answer";
}

// At most 64 connections: one more is refused at once, and the place comes
// back when one goes.
TEST_F(WebServerRun, ConnectionsBeyondTheBoundAreRefusedAtOnce)
{
    std::vector<std::unique_ptr<Connection>> idle;
    for (int i = 0; i < 64; ++i) {
        idle.push_back(std::make_unique<Connection>(port));
        ASSERT_TRUE(idle.back()->connected);
    }
    // The server takes them in its own time: the 65th is refused once it has.
    bool refused = false;
    for (int attempt = 0; attempt < 50 && !refused; ++attempt) {
        auto extra = Ask(port, Get("/"));
        refused = extra->StatusLine() == "HTTP/1.1 503 Service Unavailable";
        if (!refused) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(refused);
    idle.pop_back();
    bool answered = false;
    for (int attempt = 0; attempt < 50 && !answered; ++attempt) {
        answered = PageAnswers();
        if (!answered) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace vantrel::test
