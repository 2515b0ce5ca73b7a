#include "web_server.h"

#include "address_pattern.h"
#include "number_text.h"
#include "socket_drops.h"
#include "text_escape.h"
#include "web_page.h"

#include <httplib.h>

#include <chrono>
#include <cmath>

namespace vantrel::app {
namespace {

constexpr std::size_t kThreads = WebServer::kMaxStreams + 4;  // the streams, the page and refusals
constexpr std::size_t kPageLines = WebBatch::kLines;

bool Passes(const AddressPattern* filter, const std::string& address)
{
    return !filter || filter->Matches(address.c_str());
}

void AppendCount(std::string& out, const char* name, std::uint64_t value)
{
    out += ",\"";
    out += name;
    out += "\":";
    out += std::to_string(value);
}

}  // namespace

// Holds one of the kMaxStreams places while its stream lives.
class WebServer::StreamSlot {
public:
    explicit StreamSlot(WebServer& server) : server(server) {}
    ~StreamSlot()
    {
        std::lock_guard<std::mutex> held(server.stateLock);
        --server.streams;
    }

private:
    WebServer& server;
};

WebServer::WebServer(WebFeed& feed, const WebSettings& settings)
    : feed(feed), settings(settings), server(std::make_unique<httplib::Server>())
{
}

WebServer::~WebServer() { Stop(); }

bool WebServer::Start(std::string* error)
{
    server->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    // httplib's default is SO_REUSEPORT, which lets a second program bind the
    // same port and take a share of the page's connections: a port in use
    // must be refused instead. SO_REUSEADDR only lets a restart bind at once.
    server->set_socket_options([](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Only GET of the page and of its stream; nothing else, whatever the method.
    server->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        if (request.method == "GET" && (request.path == "/" || request.path == "/events"))
            return httplib::Server::HandlerResponse::Unhandled;
        response.status = 404;
        response.set_content("not found\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    server->Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(WebPageHtml(), "text/html; charset=utf-8");
    });
    server->Get("/events", [this](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard<std::mutex> held(stateLock);
            if (streams >= kMaxStreams || stopping) {
                response.status = 503;
                response.set_content("at most 8 streams\n", "text/plain");
                return;
            }
            ++streams;
        }
        auto slot = std::make_shared<StreamSlot>(*this);
        auto cursor = std::make_shared<Cursor>();
        std::string filterText = request.get_param_value("filter");
        std::string filterError;
        std::shared_ptr<AddressPattern> filter;
        if (!filterText.empty()) {
            std::optional<AddressPattern> parsed = AddressPattern::Parse(filterText, &filterError);
            if (parsed) filter = std::make_shared<AddressPattern>(std::move(*parsed));
        }
        response.set_header("Cache-Control", "no-store");
        response.set_chunked_content_provider(
            "text/event-stream",
            [this, slot, cursor, filter, filterText, filterError](std::size_t, httplib::DataSink& sink) {
                return SendNext(sink, *cursor, filter.get(), filterText, filterError);
            });
    });

    boundPort = settings.port == 0
                    ? server->bind_to_any_port(settings.address)
                    : (server->bind_to_port(settings.address, settings.port) ? settings.port : -1);
    if (boundPort <= 0) {
        *error = "the page cannot listen on " + settings.address + ":" + std::to_string(settings.port) +
                 " (in use, or not an address of this machine): pick another with --web";
        return false;
    }
    listener = std::thread([this] { server->listen_after_bind(); });
    taker = std::thread([this] { TakeLoop(); });
    return true;
}

std::string WebServer::Url() const
{
    return "http://" + settings.address + ":" + std::to_string(boundPort) + "/";
}

void WebServer::Stop()
{
    {
        std::lock_guard<std::mutex> held(stateLock);
        stopping = true;
    }
    changed.notify_all();
    if (taker.joinable()) taker.join();
    server->stop();
    if (listener.joinable()) listener.join();
}

void WebServer::TakeLoop()
{
    WebBatch batch;
    auto nextSecond = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::unique_lock<std::mutex> held(stateLock);
    while (!stopping) {
        changed.wait_for(held, WebFeed::kPeriod, [this] { return stopping; });
        if (stopping) break;
        held.unlock();
        bool taken = feed.Take(batch);
        std::optional<std::uint64_t> drops;
        bool second = std::chrono::steady_clock::now() >= nextSecond;
        if (second && settings.receiverPort) drops = SocketDrops(*settings.receiverPort);
        held.lock();
        if (taken) Merge(batch);
        if (second) {
            nextSecond += std::chrono::seconds(1);
            dropped = drops;
            EverySecond();
        }
        if (taken || second) {
            ++handOvers;
            changed.notify_all();
        }
    }
}

void WebServer::Merge(const WebBatch& batch)
{
    for (const WebRow& row : batch.rows) {
        if (row.number >= static_cast<int>(rows.size()))
            rows.resize(static_cast<std::size_t>(row.number) + 1);
        PageRow& page = rows[static_cast<std::size_t>(row.number)];
        page.address = row.address;
        page.arguments = row.arguments;
        page.values.assign(row.values, row.values + row.valueCount);
        page.count = row.count;
        page.changed = handOvers + 1;
    }
    lineCount += batch.linesSkipped;
    batch.ForEachLine([&](const WebLine& line) {
        lines.push_back({++lineCount, line.row, line.text});
        if (lines.size() > kPageLines) lines.pop_front();
    });
    counts = batch.counts;
}

void WebServer::EverySecond()
{
    for (PageRow& row : rows) {
        std::uint64_t rate = row.count - row.countSecondAgo;
        row.countSecondAgo = row.count;
        if (rate != row.rate) row.changed = handOvers + 1;
        row.rate = rate;
    }
}

bool WebServer::SendNext(httplib::DataSink& sink, Cursor& cursor, const AddressPattern* filter,
                         const std::string& filterText, const std::string& filterError)
{
    std::string event;
    {
        std::unique_lock<std::mutex> held(stateLock);
        // The first event comes at once; later ones after each hand-over.
        if (cursor.sent) {
            changed.wait_for(held, std::chrono::seconds(1),
                             [&] { return stopping || handOvers != cursor.handOver; });
            if (!stopping && handOvers == cursor.handOver) return sink.is_writable();
        }
        if (stopping) return false;
        event = Event(cursor, filter, filterText, filterError);
    }
    return sink.write(event.data(), event.size());
}

// One event: the receiver's counts, the rows changed since the cursor (all
// at first) and the lines after it, both through the stream's filter.
std::string WebServer::Event(Cursor& cursor, const AddressPattern* filter, const std::string& filterText,
                             const std::string& filterError) const
{
    std::string out = "data: {\"listening\":";
    AppendQuoted(out, settings.listening.c_str());
    AppendCount(out, "datagrams", counts.datagrams);
    AppendCount(out, "refusals", counts.refusals);
    AppendCount(out, "messages", counts.messages);
    AppendCount(out, "filtered", counts.filtered);
    AppendCount(out, "rest", counts.rest);
    out += ",\"dropped\":";
    out += dropped ? std::to_string(*dropped) : "null";
    out += ",\"filter\":";
    AppendQuoted(out, filterText.c_str());
    out += ",\"filterError\":";
    AppendQuoted(out, filterError.c_str());
    out += ",\"rows\":[";
    bool first = true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PageRow& row = rows[i];
        if (row.changed <= cursor.handOver || row.count == 0 || !Passes(filter, row.address)) continue;
        out += first ? "{\"n\":" : ",{\"n\":";
        first = false;
        out += std::to_string(i);
        out += ",\"address\":";
        AppendQuoted(out, row.address.c_str());
        out += ",\"arguments\":";
        AppendQuoted(out, row.arguments.c_str());
        AppendCount(out, "count", row.count);
        AppendCount(out, "rate", row.rate);
        out += ",\"values\":[";
        for (std::size_t v = 0; v < row.values.size(); ++v) {
            if (v) out += ',';
            float value = row.values[v];
            out += std::isfinite(value) ? FloatText(value) : "null";
        }
        out += "]}";
    }
    out += "],\"lines\":[";
    first = true;
    for (const PageLine& line : lines) {
        if (line.number <= cursor.line) continue;
        // A line without an address (other decode modes) passes no filter.
        bool known = line.row >= 0 && static_cast<std::size_t>(line.row) < rows.size();
        bool passes = known ? Passes(filter, rows[static_cast<std::size_t>(line.row)].address) : !filter;
        if (!passes) continue;
        // Numbered by message: the page's list keeps the numbers as lines go.
        out += first ? "{\"n\":" : ",{\"n\":";
        first = false;
        out += std::to_string(line.number);
        out += ",\"text\":";
        AppendQuoted(out, line.text.c_str());
        out += '}';
    }
    out += "]}\n\n";
    cursor.sent = true;
    cursor.handOver = handOvers;
    cursor.line = lineCount;
    return out;
}

}  // namespace vantrel::app
