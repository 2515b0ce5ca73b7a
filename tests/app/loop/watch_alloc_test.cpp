// The cycle's side of --filter, --time, the address table and the live
// page's feed allocates nothing for a steady stream of messages: once an
// address has its row and the line its storage, matching, stamping,
// counting, the report per sender and handing over reuse what they have.
#include "alloc_counter.h"
#include "event_times.h"
#include "watch.h"
#include "web_feed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace vantrel::app {
namespace {

using vantrel::test::AllocationCount;

// The feed's clock, moved on by the test.
WebFeed::Clock::time_point feedNow = WebFeed::Clock::time_point{} + std::chrono::hours(1);
WebFeed::Clock::time_point FeedNow() { return feedNow; }

TEST(WatchAllocations, NonePerMessageOnceWarm)
{
    Tree tree(DefaultPluginDir());
    WebFeed feed(FeedNow);
    auto senders = std::make_unique<SenderReport>();
    Watch watch(tree, {{"/mixer/*", "//go"}, true, true, &feed, nullptr, senders.get()});
    MonitorArgument arguments[] = {{'f', 0.5f, ""}, {'s', 0.0f, "strings"}, {'i', 3.0f, ""}};
    MonitorReport report{};
    report.senderIp = "127.0.0.1";
    report.senderPort = 50123.0f;
    report.mode = 4;
    report.typeTags = ",fsi";
    report.arguments = arguments;
    report.argumentCount = 3;
    const char* const addresses[] = {"/mixer/fader_with_a_name_past_the_short_string_storage", "/mixer/pan",
                                     "/cue/3/go", "/cue/3/stop"};
    std::string line;
    line.reserve(256);
    std::uint64_t cycle = 0;
    auto stream = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            report.address = addresses[i % 4];
            EventStamp stamp;
            senders->Datagram("127.0.0.1", 50123, std::chrono::steady_clock::now());
            if (watch.Admit(report, ++cycle, stamp)) {
                line = "127.0.0.1:50123 /mixer/fader ,fsi 0.5 \"strings\" 3";
                StampLine(line, stamp, OutputStyle::Text);
                watch.Shown(report, stamp, line);
            }
            watch.EndCycle();
        }
    };
    WebBatch taken;
    stream(8);  // every address once: rows, texts and a first hand-over made
    ASSERT_TRUE(feed.Take(taken));
    feedNow += WebFeed::kPeriod;

    std::size_t before = AllocationCount();
    stream(1000);
    feedNow += WebFeed::kPeriod;
    stream(1);  // a hand-over of the changed rows
    EXPECT_EQ(AllocationCount() - before, 0u);

    ASSERT_TRUE(feed.Take(taken));
    EXPECT_EQ(taken.rows.size(), 3u) << "the rows that changed since the first hand-over";
    EXPECT_EQ(watch.Filtered(), 2u + 250u);
}

}  // namespace
}  // namespace vantrel::app
