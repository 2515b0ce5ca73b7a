// The page's state hands a stream the report per sender when it starts and
// again only when the report changed.
#include "datagram_event.h"
#include "web_state.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vantrel::app {
namespace {

std::string Event(const WebState& state, WebStream& stream)
{
    std::string out;
    state.AppendEvent(stream, out);
    return out;
}

TEST(WebStateSenders, SentWhenAStreamStartsAndWhenTheReportChanges)
{
    WebState state("0.0.0.0:5000", false);
    WebBatch batch;
    batch.withSenders = true;
    batch.senders->Datagram("127.0.0.1", 50123, std::chrono::steady_clock::now());
    DatagramEvent notOsc{};
    notOsc.kind = DatagramEvent::Kind::NotOsc;
    notOsc.senderIp = "127.0.0.1";
    notOsc.senderPort = 50123;
    batch.senders->Refused(notOsc);
    state.Merge(batch);
    state.HandOver();

    WebStream stream;
    const std::string first = Event(state, stream);
    EXPECT_NE(
        first.find("\"senders\":\"senders 1\\n  127.0.0.1:50123 datagrams=1 messages=0\\n    1 datagrams "
                   "that are no OSC: set the sender to send OSC, or run with another --mode\\n\""),
        std::string::npos)
        << first;

    // The same report again: the stream has it already.
    state.Merge(batch);
    state.HandOver();
    EXPECT_EQ(Event(state, stream).find("\"senders\""), std::string::npos);

    batch.senders->Datagram("127.0.0.1", 50123, std::chrono::steady_clock::now());
    state.Merge(batch);
    state.HandOver();
    EXPECT_NE(Event(state, stream).find("datagrams=2"), std::string::npos);

    // A stream that starts later gets it whole.
    WebStream later;
    EXPECT_NE(Event(state, later).find("datagrams=2"), std::string::npos);
}

}  // namespace
}  // namespace vantrel::app
