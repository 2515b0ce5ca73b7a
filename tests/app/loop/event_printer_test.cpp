// The event printer gathers lines and writes them in bulk: every line shown
// reaches the stream, in order, at the moments it promises.
#include "event_printer.h"

#include "module_loader.h"
#include "tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace vantrel::app {
namespace {

// What has reached the stream so far.
std::string Written(std::FILE* stream)
{
    long end = std::ftell(stream);
    std::string text(static_cast<std::size_t>(end > 0 ? end : 0), '\0');
    std::rewind(stream);
    std::size_t got = std::fread(text.data(), 1, text.size(), stream);
    text.resize(got);
    std::fseek(stream, 0, SEEK_END);
    return text;
}

class Printer : public testing::Test {
protected:
    Printer() : tree(DefaultPluginDir()), stream(std::tmpfile()), printer(stream, OutputStyle::Text)
    {
        std::string error;
        monitor = tree.Make("monitor", "Monitor", &error);
        EXPECT_NE(monitor, nullptr) << error;
        printer.Attach(tree);
    }
    ~Printer() override { std::fclose(stream); }

    Tree tree;
    std::FILE* stream;
    EventPrinter printer;
    Tarv_Channel* monitor = nullptr;
};

// With nothing linked the monitor reports mode 0 from nobody, without data.
constexpr char kLine[] = ":0 text\n";

TEST_F(Printer, ACycleThatBringsNoLineWritesWhatWaits)
{
    ASSERT_NE(monitor, nullptr);
    // A cycle's end no later than its lines came: they have not waited.
    const EventPrinter::Clock::time_point before = EventPrinter::Clock::now();
    printer.BeginCycle(1);
    monitor->CallChannel();
    monitor->CallChannel();
    printer.EndCycle(before);
    EXPECT_EQ(Written(stream), "");
    printer.BeginCycle(2);
    printer.EndCycle(EventPrinter::Clock::now());
    EXPECT_EQ(Written(stream), std::string(kLine) + kLine);
    EXPECT_EQ(printer.LinesWritten(), 2u);
}

// While every cycle brings lines, the first waits no longer than kLongestWait.
TEST_F(Printer, ALineWaitsNoLongerThanTheLongestWait)
{
    ASSERT_NE(monitor, nullptr);
    const EventPrinter::Clock::time_point before = EventPrinter::Clock::now();
    printer.BeginCycle(1);
    monitor->CallChannel();
    const EventPrinter::Clock::time_point after = EventPrinter::Clock::now();
    printer.EndCycle(before + EventPrinter::kLongestWait - std::chrono::microseconds(1));
    EXPECT_EQ(Written(stream), "");
    printer.BeginCycle(2);
    monitor->CallChannel();
    printer.EndCycle(after + EventPrinter::kLongestWait);
    EXPECT_EQ(Written(stream), std::string(kLine) + kLine);
}

TEST_F(Printer, FlushWritesAtOnceAndAFullBatchWritesItself)
{
    ASSERT_NE(monitor, nullptr);
    printer.BeginCycle(1);
    monitor->CallChannel();
    printer.Flush();
    EXPECT_EQ(Written(stream), kLine);

    // More than a batch within one cycle: written before the cycle ends.
    const std::size_t lines = EventPrinter::kBatchBytes / (sizeof kLine - 1) + 1;
    for (std::size_t i = 0; i < lines; ++i) monitor->CallChannel();
    EXPECT_GE(Written(stream).size(), EventPrinter::kBatchBytes);
    printer.Flush();
    EXPECT_EQ(Written(stream).size(), (lines + 1) * (sizeof kLine - 1));
    EXPECT_EQ(printer.LinesWritten(), lines + 1);
}

}  // namespace
}  // namespace vantrel::app
