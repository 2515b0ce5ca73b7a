// The tap's channel: it stands in the tree where the receiver stands, with
// the receiver's slots, and once per cycle hands out one datagram of a live
// capture as the receiver hands out one it received in decode mode 4: the
// bytes to the Buffer at slot 7, the sender's address and port to slots 8
// and 9 (after the Buffer), and the length as the result, 0 when nothing is
// waiting. It reads no setting: the capture was opened with its port.
//
// A datagram longer than the receiver takes is not handed out: the result is
// the receiver's for it (the message-too-long code, negated) and the refusal
// goes to the sink with the length and the sender. Unlike the receiver,
// which stays failed after it, the tap goes on with the next datagram: it
// shows what the owner of the port receives.
#pragma once

#include "live_capture.h"
#include "receiver_settings.h"

#include "host_channel.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace vantrel::app {

// A datagram the tap refused as too long.
struct TapRefusal {
    std::uint32_t senderAddress;  // in network order
    std::uint16_t senderPort;
    std::uint32_t length;  // the payload's length as sent
};
using TapRefusalSink = void (*)(const TapRefusal& refusal, void* context);

// Once a second it also reads what the capture's buffer lost because the
// tree fell behind (one datagram per cycle), and says so on `stream` as the
// receiver's drops are said.
class TapChannel : public Quen_FloatChannel {
public:
    // `rate` is the run's --rate, named in the line.
    TapChannel(LiveCapture& capture, std::FILE* stream, double rate);
    TapChannel(const TapChannel&) = delete;
    TapChannel& operator=(const TapChannel&) = delete;

    // [cycle] Takes at most one datagram; allocates nothing.
    float GetFloat() override;

    void SetRefusalSink(TapRefusalSink sink, void* context);

    // What the capture lost so far, as last read; [any thread].
    std::uint64_t Missed() const { return missed.load(std::memory_order_relaxed); }

private:
    void CountMissed();

    LiveCapture& capture;
    std::FILE* stream;
    double rate;
    std::atomic<std::uint64_t> missed{0};
    std::chrono::steady_clock::time_point nextCount;
    TapRefusalSink refusalSink = nullptr;
    void* refusalContext = nullptr;
    char senderIp[16] = "";
};

}  // namespace vantrel::app
