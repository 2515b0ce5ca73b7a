// The real Wirecatch evaluation against a raw non-blocking recvfrom on a
// socket of the same kind, with a datagram waiting and with none. K datagrams
// are queued outside the timed region, then K evaluations are timed.
#include "alloc_per_op.h"
#include "workloads.h"

#include "cycle_clock.h"
#include "module_loader.h"
#include "wirecatch_contract.h"
#include "tree.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace vantrel::bench {
namespace {

constexpr int kBatch = 64;  // well inside the socket's receive queue

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port of 127.0.0.1 that no socket holds: the system's pick for port 0.
int FreePort()
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("cannot find a free UDP port");
    }
    close(fd);
    return ntohs(address.sin_port);
}

class Sender {
public:
    explicit Sender(int port) : fd(socket(AF_INET, SOCK_DGRAM, 0)), to(Loopback(port)) {}
    ~Sender() { close(fd); }
    void Send(const Bytes& bytes, int count) const
    {
        for (int i = 0; i < count; ++i)
            sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

private:
    int fd;
    sockaddr_in to;
};

// A Wirecatch on 127.0.0.1 in decode mode 4, every output it writes linked.
struct WirecatchRig {
    WirecatchRig() : tree(DefaultPluginDir()), port(FreePort())
    {
        std::string error;
        receiver = static_cast<Quen_FloatChannel*>(tree.Make("receiver", "Wirecatch", &error));
        if (!receiver) throw std::runtime_error(error);
        static_cast<Tarv_TextChannel*>(tree.Make("ip", "Text", &error))->SetText("127.0.0.1");
        static_cast<Quen_FloatChannel*>(tree.Make("port", "Value", &error))
            ->SetFloat(static_cast<float>(port));
        static_cast<Quen_FloatChannel*>(tree.Make("mode", "Value", &error))->SetFloat(wirecatch::kPacketMode);
        tree.Make("packet", "Buffer", &error);
        tree.Make("from", "Text", &error);
        tree.Make("fromPort", "Value", &error);
        using namespace wirecatch;
        const std::pair<int, const char*> links[] = {
            {kLocalIpSlot, "ip"},    {kLocalPortSlot, "port"}, {kDecodeModeSlot, "mode"},
            {kBufferSlot, "packet"}, {kSenderIpSlot, "from"},  {kSenderPortSlot, "fromPort"}};
        for (const auto& [slot, child] : links)
            if (!tree.Link("receiver", slot, child, &error)) throw std::runtime_error(error);
        Evaluate();  // sets up the socket
    }
    float Evaluate()
    {
        AdvanceCycle();
        return receiver->GetFloat();
    }
    Tree tree;
    int port;
    Quen_FloatChannel* receiver;
};

struct RawSocket {
    RawSocket() : fd(socket(AF_INET, SOCK_DGRAM, 0))
    {
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot bind the raw socket");
        port = ntohs(address.sin_port);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    ~RawSocket() { close(fd); }
    ssize_t Receive()
    {
        socklen_t length = sizeof from;
        return recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    }
    int fd;
    int port;
    unsigned char buffer[1518];
    sockaddr_in from;
};

// Times batches of kBatch receives. With a sender, each batch finds kBatch
// datagrams queued outside the timed region; without one, nothing waits.
template <class Receive>
void TimeBatches(benchmark::State& state, const Sender* sender, Receive receive)
{
    static const Bytes datagram = IfsMessage();
    AllocationsPerOp allocations;
    for (auto _ : state) {
        if (sender) {
            state.PauseTiming();
            sender->Send(datagram, kBatch);
            state.ResumeTiming();
        }
        for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(receive());
    }
    allocations.Report(state, kBatch);
}

void BM_WirecatchReady(benchmark::State& state)
{
    WirecatchRig rig;
    Sender sender(rig.port);
    TimeBatches(state, &sender, [&] { return rig.Evaluate(); });
}

void BM_WirecatchWouldBlock(benchmark::State& state)
{
    WirecatchRig rig;
    TimeBatches(state, nullptr, [&] { return rig.Evaluate(); });
}

void BM_RawRecvfromReady(benchmark::State& state)
{
    RawSocket raw;
    Sender sender(raw.port);
    TimeBatches(state, &sender, [&] { return raw.Receive(); });
}

void BM_RawRecvfromWouldBlock(benchmark::State& state)
{
    RawSocket raw;
    TimeBatches(state, nullptr, [&] { return raw.Receive(); });
}

BENCHMARK(BM_WirecatchReady);
BENCHMARK(BM_WirecatchWouldBlock);
BENCHMARK(BM_RawRecvfromReady);
BENCHMARK(BM_RawRecvfromWouldBlock);

}  // namespace
}  // namespace vantrel::bench
