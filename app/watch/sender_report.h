// For each sender (address and port): what it sent, and every reason that
// some of it did not reach the tree whole, each with what to change at the
// sender. --summary prints it at exit. Bounded: the first kMaxSenders
// senders have rows, the rest are counted together; nothing is allocated
// per message.
#pragma once

#include "datagram_event.h"
#include "line_writer.h"
#include "monitor.h"
#include "output_format.h"
#include "sent_difference.h"
#include "sent_message.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vantrel::app {

class SenderReport {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMaxSenders = 32;
    static constexpr int kMaxTags = 8;       // tags the decoder does not read, per sender
    static constexpr int kExampleSize = 64;  // an address kept as an example, cut

    // [cycle] A datagram the receiver took from this sender.
    void Datagram(const char* ip, int port, Clock::time_point now);
    // [cycle] A message as the monitor reported it, and as it was sent.
    void Message(const MonitorReport& report, const SentMessage& sent, const SentDifference& difference);
    // [cycle] What no message line showed.
    void Refused(const DatagramEvent& event);

    // The report, after the run: `cycleRate` the cycles a second (0 back to
    // back), `dropped` the datagrams the kernel dropped, when known.
    //   text  senders 1
    //           127.0.0.1:50123 datagrams=5 messages=5
    //             3 messages with T (on /toggle/1): the decoder reads i, f and s only; send the toggle as a
    //             float
    //   json  {"senders":[{"from":"127.0.0.1:50123","datagrams":5,"messages":5,
    //          "reasons":[{"reason":"type tag
    //          T","count":3,"example":"/toggle/1","hint":"..."}]}],"rest":{"datagrams":0}}
    std::string Text(OutputStyle style, double cycleRate, std::optional<std::uint64_t> dropped) const;

private:
    enum Reason {
        kIntegerBeyondFloat,
        kNoTypeTags,
        kMalformed,
        kLongAddress,
        kNestedBundle,
        kBundleCut,
        kTooLong,
        kNotOsc,
        kReasons
    };
    struct Count {
        std::uint64_t count = 0;
        char example[kExampleSize] = {};  // the first address it was seen on
    };
    struct TagCount {
        char tag = 0;
        Count count;
    };
    struct Sender {
        char ip[16] = {};
        int port = 0;
        std::uint64_t datagrams = 0;
        std::uint64_t messages = 0;
        Count reasons[kReasons];
        TagCount tags[kMaxTags];
        // Datagrams in the current second and in the busiest one.
        Clock::time_point secondStart;
        std::uint64_t thisSecond = 0;
        std::uint64_t busiestSecond = 0;
    };

    Sender* Find(const char* ip, int port);
    static void AppendSenderHead(LineWriter& out, const Sender& sender, bool json);
    static void Add(Count& count, const char* address);

    Sender senders[kMaxSenders];
    int used = 0;
    std::uint64_t restDatagrams = 0;
};

}  // namespace vantrel::app
