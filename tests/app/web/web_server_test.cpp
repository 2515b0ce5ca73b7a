// The live page's server as the program runs it: only GET of its two paths,
// 404 for anything else, at most 8 streams at a time, and a stream's events.
// `vantrel run --web 127.0.0.1:0` as a child process, the port the system
// gave read from its "web" line.
#include "child_process.h"
#include "test_ports.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <poll.h>

namespace vantrel::test {
namespace {

using namespace std::chrono_literals;

// One raw TCP connection that asks for the stream and reads what comes.
class RawStream {
public:
    RawStream(int port, const std::string& target = "/events")
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return;
        std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        (void)send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    }
    ~RawStream() { close(fd); }

    // Reads until `wanted` has come or 5 s have passed.
    bool ReadUntil(const std::string& wanted)
    {
        auto end = std::chrono::steady_clock::now() + 5s;
        while (received.find(wanted) == std::string::npos) {
            pollfd ready{fd, POLLIN, 0};
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[4096];
            ssize_t got = recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) return false;
            received.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }

    std::string received;

private:
    int fd = -1;
};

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

    int port = 0;
    std::unique_ptr<ChildProcess> child;
};

TEST_F(WebServerRun, ServesThePageAndNothingElse)
{
    httplib::Client client("127.0.0.1", port);
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("<table id=\"addresses\">"), std::string::npos);
    EXPECT_NE(page->body.find("new EventSource"), std::string::npos) << "the script is inlined";

    for (const char* path :
         {"/index.html", "/page.js", "/../../etc/passwd", "/events/more", "//", "/%2e%2e/"}) {
        auto refused = client.Get(path);
        EXPECT_TRUE(refused) << path;
        if (refused) {
            EXPECT_EQ(refused->status, 404) << path;
        }
    }
    auto post = client.Post("/", "x", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 404);
    auto put = client.Put("/events", "x", "text/plain");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 404);
    auto erase = client.Delete("/");
    ASSERT_TRUE(erase);
    EXPECT_EQ(erase->status, 404);
    auto head = client.Head("/");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 404);
}

TEST_F(WebServerRun, AStreamStartsWithTheStateAndTheFilterItAskedFor)
{
    RawStream stream(port, "/events?filter=/mixer/%5B1");
    ASSERT_TRUE(stream.ReadUntil("\n\n")) << stream.received;
    EXPECT_EQ(stream.received.rfind("HTTP/1.1 200", 0), 0u) << stream.received;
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
    std::vector<std::unique_ptr<RawStream>> streams;
    for (int i = 0; i < 8; ++i) {
        streams.push_back(std::make_unique<RawStream>(port));
        ASSERT_TRUE(streams.back()->ReadUntil("data: "))
            << "stream " << i << ": " << streams.back()->received;
    }
    RawStream ninth(port);
    ASSERT_TRUE(ninth.ReadUntil("\r\n\r\n"));
    EXPECT_EQ(ninth.received.rfind("HTTP/1.1 503", 0), 0u) << ninth.received;

    // A stream that goes gives its place back once the server's next write fails.
    streams.pop_back();
    bool admitted = false;
    for (int attempt = 0; attempt < 50 && !admitted; ++attempt) {
        std::this_thread::sleep_for(100ms);
        RawStream again(port);
        admitted = again.ReadUntil("data: ");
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

}  // namespace
}  // namespace vantrel::test
