/*
 * One thread serves HTTP over a fixed set of connection slots and turns the feed's hand-overs into
 * events. Run polls the sockets, Read passes a request head to Respond, and Respond answers
 * through Reply or opens a stream. Flush sends what the socket takes and leaves the rest for a
 * later round. Between socket work the thread merges hand-overs into the page's state, which it
 * alone touches and which therefore needs no lock.
 */
#include "web_server.h"

#include "http_head.h"
#include "loopback_address.h"
#include "web_page.h"
#include "web_state.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace vantrel::app {
namespace {

using Clock = std::chrono::steady_clock;

// After an answer that ends the connection, what the client still sends is
// read and thrown away for a moment, so that closing does not reset the
// connection before the client has read the answer; never for long.
constexpr std::chrono::seconds kDrainDeadline{1};
// Works with kDrainDeadline: whichever limit is met first closes the connection. Reads come in
// pieces of up to 4096 bytes, so the total is at most 4096 above 65536 by then.
constexpr std::size_t kMaxDrain = 64 * 1024;

constexpr char kBusy[] =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n"
    "Connection: close\r\n\r\nbusy\n";

std::string Answer(const char* status, const char* text)
{
    return std::string("HTTP/1.1 ") + status +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(std::strlen(text)) +
           "\r\nConnection: close\r\n\r\n" + text;
}

// A family other than IPv4 is read as IPv6. The port is stored in network byte order: 8080 lies in
// memory as 0x1F 0x90.
int BoundPort(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
}

// Reads errno, so it must be asked right after the failed call. An interrupted call counts as not
// ready and is tried again after a later poll.
bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

// One slot, reused for client after client. It goes from Free to Head, then through Reply and
// Drain or into Stream, and back to Free; Close may cut this short. The fd is open exactly while
// the phase is not Free.
struct Connection {
    enum class Phase {
        Free,
        Head,    // reading the request head
        Reply,   // sending an answer, then Drain
        Stream,  // sending events until the client goes
        Drain,   // answered; reading what is left before closing
    };
    Phase phase = Phase::Free;
    int fd = -1;
    Clock::time_point deadline;      // Head, Drain: when it is closed
    Clock::time_point lastProgress;  // Reply, Stream: the last byte sent
    HttpHead head;
    std::string out;  // what waits to be sent
    std::size_t sent = 0;
    const char* body = nullptr;  // the page, sent from the program's own copy
    std::size_t bodyLeft = 0;
    std::size_t drained = 0;
    WebStream stream;

    // Run asks for POLLOUT only while this holds; otherwise an idle but writable socket would end
    // each poll at once.
    bool Pending() const { return sent < out.size() || bodyLeft > 0; }
};

}  // namespace

// The server's thread: every connection, the page's state and the feed.
class WebServer::Connections {
public:
    explicit Connections(WebServer& server)
        : server(server), state(server.settings.listening, static_cast<bool>(server.settings.tapDrops),
                                server.settings.cycleRate),
          slots(kMaxConnections), pageSize(std::strlen(WebPageHtml()))
    {
        polls.reserve(kMaxConnections + 1);
        polled.reserve(kMaxConnections);
    }
    ~Connections()
    {
        for (Connection& connection : slots)
            if (connection.phase != Connection::Phase::Free) close(connection.fd);
    }

    void Run();

private:
    void Accept(Clock::time_point now);
    void Read(Connection& connection, Clock::time_point now);
    void Respond(Connection& connection, Clock::time_point now);
    void Reply(Connection& connection, std::string text, Clock::time_point now);
    void Flush(Connection& connection, Clock::time_point now);
    void Close(Connection& connection);
    void TakeHandOver(Clock::time_point now);
    void SendEvents(Clock::time_point now);
    void Expire(Clock::time_point now);

    WebServer& server;
    WebState state;
    WebBatch batch;
    // Sized once and never resized, since polled holds pointers to its elements.
    std::vector<Connection> slots;
    std::vector<pollfd> polls;
    std::vector<Connection*> polled;
    std::size_t pageSize;
    int streams = 0;
    Clock::time_point nextTake{};
    Clock::time_point nextSecond = Clock::now() + std::chrono::seconds(1);
    char scratch[4096];
};

void WebServer::Connections::Run()
{
    // The flag is seen after at most one poll timeout, 50 ms, plus the round's work. Relaxed order
    // is enough because no other data depends on the flag.
    while (!server.stopping.load(std::memory_order_relaxed)) {
        polls.clear();
        polled.clear();
        // The listening socket is entry 0, so polled[i] belongs to polls[i + 1].
        polls.push_back({server.listenSocket, POLLIN, 0});
        for (Connection& connection : slots) {
            if (connection.phase == Connection::Phase::Free) continue;
            short events = POLLIN;
            if (connection.Pending()) events |= POLLOUT;
            polls.push_back({connection.fd, events, 0});
            polled.push_back(&connection);
        }
        int ready =
            poll(polls.data(), polls.size(),
                 static_cast<int>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(WebFeed::kPeriod).count()));
        Clock::time_point now = Clock::now();
        // A failed or timed-out poll leaves no events to look at, but the timed work below still
        // runs.
        if (ready > 0) {
            for (std::size_t i = 0; i < polled.size(); ++i) {
                Connection& connection = *polled[i];
                short events = polls[i + 1].revents;
                if (events & (POLLIN | POLLHUP | POLLERR)) Read(connection, now);
                // Read may have closed the connection, so the phase is looked at again before
                // writing.
                if (connection.phase != Connection::Phase::Free && (events & POLLOUT)) Flush(connection, now);
            }
            // New clients come last: a slot freed and refilled earlier in the round could be
            // judged by the old socket's events.
            if (polls[0].revents & POLLIN) Accept(now);
        }
        if (now >= nextTake) TakeHandOver(now);
        Expire(now);
    }
}

void WebServer::Connections::Accept(Clock::time_point now)
{
    for (;;) {
        // The client's socket must be non-blocking because Read calls recv without a flag for it;
        // a blocking one could hold up every connection. The loop goes on until accept4 fails,
        // normally because no client waits.
        int fd = accept4(server.listenSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        Connection* free = nullptr;
        for (Connection& connection : slots) {
            if (connection.phase != Connection::Phase::Free) continue;
            free = &connection;
            break;
        }
        if (!free) {
            // Full: refused at once, with a word if the socket takes it.
            (void)send(fd, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            close(fd);
            continue;
        }
        free->phase = Connection::Phase::Head;
        free->fd = fd;
        // Set once per client: bytes that trickle in do not extend it.
        free->deadline = now + kHeadDeadline;
        free->head.Clear();
    }
}

void WebServer::Connections::Read(Connection& connection, Clock::time_point now)
{
    std::span<char> room =
        connection.phase == Connection::Phase::Head ? connection.head.Room() : std::span<char>(scratch);
    ssize_t got = recv(connection.fd, room.data(), room.size(), 0);
    if (got < 0 && WouldBlock()) return;
    // Zero means the client ended its side. That closes the connection in every phase and is how a
    // quiet stream learns that its page has gone.
    if (got <= 0) {
        Close(connection);
        return;
    }
    switch (connection.phase) {
    case Connection::Phase::Head:
        if (connection.head.Received(static_cast<std::size_t>(got)) != HttpHead::State::Reading)
            Respond(connection, now);
        break;
    case Connection::Phase::Drain:
        connection.drained += static_cast<std::size_t>(got);
        if (connection.drained > kMaxDrain) Close(connection);
        break;
    // Received into scratch and dropped: left in the socket, it would make each poll return at
    // once.
    default:  // what a client sends after its head is not read
        break;
    }
}

void WebServer::Connections::Respond(Connection& connection, Clock::time_point now)
{
    const HttpHead& head = connection.head;
    switch (head.Now()) {
    case HttpHead::State::RequestTooLong:
        return Reply(connection, Answer("414 URI Too Long", "request line too long\n"), now);
    case HttpHead::State::HeadTooLarge:
        return Reply(connection, Answer("431 Request Header Fields Too Large", "request head too large\n"),
                     now);
    case HttpHead::State::Malformed:
        return Reply(connection, Answer("400 Bad Request", "not an HTTP request\n"), now);
    default: break;
    }
    std::string_view path = TargetPath(head.Target());
    if (head.Method() != "GET" || (path != "/" && path != "/events"))
        return Reply(connection, Answer("404 Not Found", "not found\n"), now);
    if (path == "/") {
        // Set before Reply, whose Flush starts sending at once and counts bodyLeft as pending.
        // Only the response head is copied into out, not the page.
        connection.body = WebPageHtml();
        connection.bodyLeft = pageSize;
        return Reply(connection,
                     "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                         std::to_string(pageSize) +
                         "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n",
                     now);
    }
    if (streams >= kMaxStreams)
        return Reply(connection, Answer("503 Service Unavailable", "at most 8 streams\n"), now);
    // Close takes this back only in the phase Stream, so nothing between here and the phase change
    // may close the connection.
    ++streams;
    connection.stream = WebStream{};
    connection.stream.SetFilter(QueryValue(head.Target(), "filter"));
    connection.out =
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\nConnection: "
        "close\r\n\r\n";
    connection.sent = 0;
    state.AppendEvent(connection.stream, connection.out);
    // Comes before Flush, because a failed send closes the connection there and the stream must
    // then be counted off.
    connection.phase = Connection::Phase::Stream;
    connection.lastProgress = now;
    Flush(connection, now);
}

void WebServer::Connections::Reply(Connection& connection, std::string text, Clock::time_point now)
{
    connection.out = std::move(text);
    connection.sent = 0;
    connection.phase = Connection::Phase::Reply;
    connection.lastProgress = now;
    Flush(connection, now);
}

// Sends the rest of out first, then the body, until all is gone or the socket is full. If 1000
// bytes wait and 600 go, sent becomes 600 and the next send starts there. The connection may be
// Free on return, so callers do nothing more with it.
void WebServer::Connections::Flush(Connection& connection, Clock::time_point now)
{
    while (connection.Pending()) {
        bool fromOut = connection.sent < connection.out.size();
        const char* from = fromOut ? connection.out.data() + connection.sent : connection.body;
        std::size_t size = fromOut ? connection.out.size() - connection.sent : connection.bodyLeft;
        ssize_t wrote = send(connection.fd, from, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (wrote < 0 && WouldBlock()) return;
        if (wrote <= 0) return Close(connection);
        connection.lastProgress = now;
        if (fromOut) {
            connection.sent += static_cast<std::size_t>(wrote);
        } else {
            connection.body += wrote;
            connection.bodyLeft -= static_cast<std::size_t>(wrote);
        }
    }
    connection.out.clear();
    connection.sent = 0;
    if (connection.phase == Connection::Phase::Reply) {
        // Only the sending side ends: the client sees the end of the answer while Drain can still
        // read.
        shutdown(connection.fd, SHUT_WR);
        connection.phase = Connection::Phase::Drain;
        connection.deadline = now + kDrainDeadline;
        connection.drained = 0;
    }
}

void WebServer::Connections::Close(Connection& connection)
{
    // Needs the phase as it was, so it stands before the slot is set to Free.
    if (connection.phase == Connection::Phase::Stream) --streams;
    close(connection.fd);
    connection.fd = -1;
    connection.phase = Connection::Phase::Free;
    std::string().swap(connection.out);  // a slot keeps no stream's backlog
    connection.sent = 0;
    connection.body = nullptr;
    connection.bodyLeft = 0;
    connection.stream = WebStream{};
}

// The order matters: Merge and EverySecond stamp changes with the number that HandOver then makes
// current, and the events come after that. Socket activity can end poll early, so nextTake keeps
// the takes at least 50 ms apart.
void WebServer::Connections::TakeHandOver(Clock::time_point now)
{
    nextTake = now + WebFeed::kPeriod;
    bool taken = server.feed.Take(batch);
    if (taken) state.Merge(batch);
    bool second = now >= nextSecond;
    if (second) {
        // Counted on from the last mark, not from now, so lateness does not add up: a mark at
        // 10.00 s served at 10.04 is followed by 11.00.
        nextSecond += std::chrono::seconds(1);
        const WebSettings& settings = server.settings;
        // An empty std::function throws when called, so an unset counter is passed on as not
        // known.
        state.EverySecond(settings.drops ? settings.drops() : std::nullopt,
                          settings.tapDrops ? settings.tapDrops() : std::nullopt);
    }
    // A passed second is enough for an event, so streams get one about once a second even without
    // traffic. This also keeps lastProgress recent for Expire.
    if (!taken && !second) return;
    state.HandOver();
    SendEvents(now);
}

void WebServer::Connections::SendEvents(Clock::time_point now)
{
    for (Connection& connection : slots) {
        if (connection.phase != Connection::Phase::Stream || !state.Behind(connection.stream)) continue;
        // A browser that stopped reading: dropped before it costs more.
        if (connection.out.size() - connection.sent > kMaxBacklog) {
            Close(connection);
            continue;
        }
        // The limit was tested before this append, so the backlog can stand above it by one event
        // until the next round.
        state.AppendEvent(connection.stream, connection.out);
        Flush(connection, now);
    }
}

// Head and Drain have a fixed end; Reply and Stream may last as long as bytes keep moving. A
// stream with nothing pending is not closed here.
void WebServer::Connections::Expire(Clock::time_point now)
{
    for (Connection& connection : slots) {
        switch (connection.phase) {
        case Connection::Phase::Head:
        case Connection::Phase::Drain:
            if (now >= connection.deadline) Close(connection);
            break;
        case Connection::Phase::Reply:
        case Connection::Phase::Stream:
            if (connection.Pending() && now - connection.lastProgress >= kStallDeadline) Close(connection);
            break;
        case Connection::Phase::Free: break;
        }
    }
}

// The settings are copied; the feed is only referenced and must outlive the server.
WebServer::WebServer(WebFeed& feed, const WebSettings& settings) : feed(feed), settings(settings) {}

WebServer::~WebServer() { Stop(); }

// Only the first address found is tried. The error text is written before anything can fail and
// cleared on success, so each early return carries it.
bool WebServer::Start(std::string* error)
{
    *error = "the page cannot listen on " + settings.address + ":" + std::to_string(settings.port) +
             " (in use, or not an address of this machine): pick another with --web";
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(settings.address.c_str(), std::to_string(settings.port).c_str(), &hints, &found) != 0)
        return false;
    int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR only lets a restart bind at once; without SO_REUSEPORT a
    // second program cannot take a share of the page's connections.
    int yes = 1;
    bool bound = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) == 0 &&
                 bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0;
    freeaddrinfo(found);
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // getsockname tells the real port, which settings.port does not when it is 0.
    if (!bound || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) close(fd);
        return false;
    }
    error->clear();
    listenSocket = fd;
    boundPort = BoundPort(address);
    loopback = IsLoopback(address);
    // Started last, since the thread reads listenSocket. Connections lives inside the thread and
    // closes its clients there when Run returns.
    thread = std::thread([this] { Connections(*this).Run(); });
    return true;
}

std::string WebServer::Url() const
{
    // A colon marks an IPv6 address, which needs brackets to keep its colons apart from the one
    // before the port.
    bool v6 = settings.address.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + settings.address + "]" : settings.address) + ":" +
           std::to_string(boundPort) + "/";
}

void WebServer::Stop()
{
    // The thread is joined before the socket is closed, so it never polls a closed descriptor. A
    // second call finds nothing left to do.
    stopping = true;
    if (thread.joinable()) thread.join();
    if (listenSocket >= 0) close(listenSocket);
    listenSocket = -1;
}

}  // namespace vantrel::app
