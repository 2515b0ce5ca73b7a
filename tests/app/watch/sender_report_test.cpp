// The per-sender report: one line per reason that some of a sender's
// messages did not reach the tree whole, each saying what to change at the
// sender, and the advice for a sender as fast as the cycles.
#include "osc_bytes.h"
#include "sender_report.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace vantrel::app {
namespace {

// A message as the monitor would report it from `bytes`, with the tree's
// address and arguments given.
class Fed {
public:
    // Keeps the reference and the bare `ip` pointer, so the report and the address text must both
    // outlive this object; the tests pass string literals.
    Fed(SenderReport& report, const char* ip, int port) : senders(report), ip(ip), port(port) {}

    // Plays one datagram holding one message, so each call adds one to both of the sender's
    // counts. `bytes` is what the sender sent, while the last three parameters are what the tree
    // made of it; the gap between the two is what the report has to explain.
    void Message(const std::string& bytes, const char* treeAddress,
                 std::initializer_list<MonitorArgument> tree, const char* treeTypes)
    {
        std::vector<MonitorArgument> arguments(tree);
        MonitorReport report{};
        report.senderIp = ip;
        // The monitor's report carries the port as a float, the refusal event as an int. A port is
        // at most 65535, which a 32-bit float holds exactly, so both name the same sender.
        report.senderPort = static_cast<float>(port);
        report.mode = 4;
        report.address = treeAddress;
        report.typeTags = treeTypes;
        // The report only borrows these arguments and the bytes below. Both live until this call
        // returns, so the report must not be kept beyond it.
        report.arguments = arguments.data();
        report.argumentCount = static_cast<int>(arguments.size());
        report.message = reinterpret_cast<const unsigned char*>(bytes.data());
        report.messageSize = static_cast<std::uint32_t>(bytes.size());
        // Fills `sent` from the raw bytes and has to come before CompareSent, which sets it
        // against the tree's version in `report`.
        ReadSent(report.message, report.messageSize, sent);
        senders.Datagram(ip, port, SenderReport::Clock::now());
        senders.Message(report, sent, CompareSent(report, sent));
    }

    // Plays a datagram event without a message: nothing is decoded, and Datagram is not called
    // here, so any count comes from the report's own handling of the event.
    void Refused(DatagramEvent::Kind kind, bool nested = false)
    {
        DatagramEvent event{};
        event.kind = kind;
        event.senderIp = ip;
        event.senderPort = port;
        event.nestedBundle = nested;
        senders.Refused(event);
    }

private:
    SenderReport& senders;
    const char* ip;
    int port;
    SentMessage sent;
};

TEST(SenderReport, OneLinePerReasonWithWhatToChange)
{
    auto report = std::make_unique<SenderReport>();
    Fed a(*report, "127.0.0.1", 50123);
    const std::string toggle = test::OscPadded("/toggle/1") + test::OscPadded(",T");
    // The tree's address is "NOT UNDERSTOOD", yet the report is expected to name /toggle/1: the
    // example has to come from the sent bytes. Sending it twice checks that a repeated reason
    // raises its count instead of adding a line.
    a.Message(toggle, "NOT UNDERSTOOD", {}, ",T");
    a.Message(toggle, "NOT UNDERSTOOD", {}, ",T");
    // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold; it becomes
    // 16777216, the value given for the tree.
    a.Message(test::OscPadded("/big") + test::OscPadded(",i") + test::Be32(16777217), "/big",
              {{'i', 16777216.0f, ""}}, ",i");
    // The bytes end after the address, with not even a lone comma, which sets this apart from a
    // message with no arguments.
    a.Message(test::OscPadded("/info"), "/info", {}, "");
    // Arrives whole, so it counts among the messages but must add no reason line.
    a.Message(test::OscPadded("/ok") + test::OscPadded(",i") + test::Be32(3), "/ok", {{'i', 3.0f, ""}}, ",i");
    a.Refused(DatagramEvent::Kind::BundleCut, true);
    a.Refused(DatagramEvent::Kind::TooLong);
    Fed b(*report, "10.0.0.2", 9000);
    b.Message(test::OscPadded("/d") + test::OscPadded(",d") + test::Float64Bytes(0.5), "NOT UNDERSTOOD", {},
              ",d");

    // The five messages of the first sender and its two refusals make datagrams=6 messages=5: only
    // one of the refusals adds to the datagrams, and neither to the messages. At 1000 cycles a
    // second this sender is far too slow for the advice about rates.
    EXPECT_EQ(
        report->Text(OutputStyle::Text, 1000.0, 0),
        "senders 2\n"
        "  127.0.0.1:50123 datagrams=6 messages=5\n"
        "    2 messages with T (on /toggle/1): the decoder reads i, f and s only; send the toggle as a "
        "float\n"
        "    1 integers beyond 2^24, which the tree's 32-bit floats round (on /big): send integers within "
        "16777216, or a larger one as a string or in parts\n"
        "    1 messages without a type tag string (on /info): have the sender send a type tag string (a lone "
        "',' when there are no arguments)\n"
        "    1 bundles inside bundles, whose elements the walker does not open: send the inner bundle's "
        "messages in the outer bundle, or on their own\n"
        "    1 datagrams over 1518 bytes, which the receiver refuses: send shorter messages, or fewer "
        "messages in each bundle\n"
        "  10.0.0.2:9000 datagrams=1 messages=1\n"
        "    1 messages with d (on /d): the decoder reads i, f and s only; send the double as a float\n");

    nlohmann::json json = nlohmann::json::parse(report->Text(OutputStyle::Json, 1000.0, 0));
    ASSERT_EQ(json["senders"].size(), 2u);
    EXPECT_EQ(json["senders"][0]["from"], "127.0.0.1:50123");
    // One each for T, the rounded integer, the missing type tags, the nested bundle and the
    // datagram that is too long.
    EXPECT_EQ(json["senders"][0]["reasons"].size(), 5u);
    EXPECT_EQ(json["senders"][0]["reasons"][0],
              nlohmann::json({{"reason", "type tag T"},
                              {"count", 2},
                              {"example", "/toggle/1"},
                              {"hint", "the decoder reads i, f and s only; send the toggle as a float"}}));
    EXPECT_EQ(json["rest"]["datagrams"], 0);
}

TEST(SenderReport, ASenderAsFastAsTheCyclesIsToldToBundleOrRaiseTheRate)
{
    auto report = std::make_unique<SenderReport>();
    const auto start = SenderReport::Clock::now();
    // The times are made up, so the test needs no waiting: 100 datagrams in 99 ms fall within one
    // second and give a peak of 100, just what 100 cycles a second can take. Reaching the cycle
    // rate is enough to bring the advice.
    for (int i = 0; i < 100; ++i) report->Datagram("127.0.0.1", 7000, start + std::chrono::milliseconds(i));
    report->Datagram("127.0.0.1", 7001, start);
    EXPECT_EQ(
        report->Text(OutputStyle::Text, 100.0, 42),
        "senders 2\n"
        "  127.0.0.1:7000 datagrams=100 messages=0\n"
        "    up to 100 datagrams a second, as many as the cycles take (100 a second, one datagram each); the "
        "kernel dropped 42: bundle the messages, or raise --rate\n"
        "  127.0.0.1:7001 datagrams=1 messages=0\n");
    // Back to back there is no cycle rate to compare with.
    EXPECT_EQ(report->Text(OutputStyle::Text, 0.0, 42).find("up to"), std::string::npos);
}

TEST(SenderReport, SendersBeyondTheRowsAreCountedTogether)
{
    auto report = std::make_unique<SenderReport>();
    // Each port counts as a sender of its own, so the last three find no row left and their
    // datagrams go to "rest".
    for (int port = 1; port <= SenderReport::kMaxSenders + 3; ++port)
        report->Datagram("127.0.0.1", port, SenderReport::Clock::now());
    nlohmann::json json = nlohmann::json::parse(report->Text(OutputStyle::Json, 1000.0, std::nullopt));
    EXPECT_EQ(json["senders"].size(), static_cast<std::size_t>(SenderReport::kMaxSenders));
    EXPECT_EQ(json["rest"]["datagrams"], 3);
}

}  // namespace
}  // namespace vantrel::app
