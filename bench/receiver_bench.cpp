// The real Wirecatch evaluation against a raw non-blocking recvfrom on a
// socket of the same kind, with a datagram waiting and with none. K datagrams
// are queued outside the timed region, then K evaluations are timed.
#include "alloc_per_op.h"
#include "loopback.h"
#include "test_ports.h"
#include "udp_peer.h"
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

using test::Loopback;

// A port of 127.0.0.1 that no socket holds.
int FreePort()
{
    const int port = test::FreeUdpPort();
    if (port == 0) throw std::runtime_error("cannot find a free UDP port");
    return port;
}

// A Wirecatch on 127.0.0.1 in decode mode 4, every output it writes linked.
struct WirecatchRig {
    // The port is chosen before the body runs, as the body writes it into the "port" channel.
    // Channels are made first and linked afterwards, since links name them by id.
    WirecatchRig() : tree(DefaultPluginDir()), port(FreePort())
    {
        std::string error;
        receiver = static_cast<Quen_FloatChannel*>(tree.Make("receiver", "Wirecatch", &error));
        if (!receiver) throw std::runtime_error(error);
        static_cast<Tarv_TextChannel*>(tree.Make("ip", "Text", &error))->SetText("127.0.0.1");
        // A float holds any port exactly, as 65535 is far below 2^24.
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
        // Doing this here keeps the setup out of the timed loop, and has the port open before a
        // Sender queues its first datagram.
        Evaluate();  // sets up the socket
    }
    // Each call starts a new cycle before reading the receiver, so the cost of AdvanceCycle is
    // part of the time measured.
    float Evaluate()
    {
        AdvanceCycle();
        return receiver->GetFloat();
    }
    Tree tree;
    int port;
    // Set in the constructor from what the tree made; the rig does not delete it.
    Quen_FloatChannel* receiver;
};

// The baseline: bound to a port of the system's choice and kept open, unlike the socket in
// FreePort, because it does the receiving itself.
struct RawSocket {
    RawSocket() : fd(socket(AF_INET, SOCK_DGRAM, 0))
    {
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot bind the raw socket");
        port = ntohs(address.sin_port);
        // Without O_NONBLOCK the would-block benchmark would hang in its first receive. The other
        // flags are read first so that they are kept.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    ~RawSocket() { close(fd); }
    ssize_t Receive()
    {
        // Set anew on each call, because recvfrom overwrites it with the sender address's size.
        socklen_t length = sizeof from;
        return recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    }
    int fd;
    int port;
    unsigned char buffer[1518];
    sockaddr_in from;
};

// Times batches of kBatch receives. With a port to send to, each batch
// finds kBatch datagrams queued outside the timed region; without one (0),
// nothing waits.
template <class Receive>
void TimeBatches(benchmark::State& state, int toPort, Receive receive)
{
    static const Bytes datagram = IfsMessage();
    test::UdpPeer sender;
    AllocationsPerOp allocations;
    for (auto _ : state) {
        if (toPort != 0) {
            state.PauseTiming();
            for (int i = 0; i < kBatch; ++i) sender.Send(toPort, datagram.data(), datagram.size());
            state.ResumeTiming();
        }
        for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(receive());
    }
    allocations.Report(state, kBatch);
}

void BM_WirecatchReady(benchmark::State& state)
{
    WirecatchRig rig;
    TimeBatches(state, rig.port, [&] { return rig.Evaluate(); });
}

void BM_WirecatchWouldBlock(benchmark::State& state)
{
    WirecatchRig rig;
    TimeBatches(state, 0, [&] { return rig.Evaluate(); });
}

void BM_RawRecvfromReady(benchmark::State& state)
{
    RawSocket raw;
    TimeBatches(state, raw.port, [&] { return raw.Receive(); });
}

void BM_RawRecvfromWouldBlock(benchmark::State& state)
{
    RawSocket raw;
    TimeBatches(state, 0, [&] { return raw.Receive(); });
}

// ratios.cpp looks these rows up by name and pairs each Wirecatch row with its raw counterpart.
// After a rename here alone it would print "missing" for the pair.
BENCHMARK(BM_WirecatchReady);
BENCHMARK(BM_WirecatchWouldBlock);
BENCHMARK(BM_RawRecvfromReady);
BENCHMARK(BM_RawRecvfromWouldBlock);

}  // namespace
}  // namespace vantrel::bench
