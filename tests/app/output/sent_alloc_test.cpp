// A line that shows what was sent allocates nothing: the message is read
// where it lies and written into the line's kept storage.
#include "alloc_counter.h"
#include "osc_bytes.h"
#include "output_format.h"

#include <gtest/gtest.h>

namespace vantrel::app {
namespace {

using vantrel::test::AllocationCount;

TEST(SentAllocations, NonePerLineOnceTheLineHasItsStorage)
{
    // /mix ,ifTsdb[hi] as sent; the tree read i, f and s, then wrong bytes.
    const std::string bytes = test::OscPadded("/mix") + test::OscPadded(",ifTsdb[hi]") + test::Be32(3) +
                              test::Float32Bytes(0.5f) + test::OscPadded("x") + test::Float64Bytes(0.1) +
                              test::OscBlob("abc") + test::Be64(9007199254740993ull) + test::Be32(5);
    MonitorArgument arguments[] = {
        {'i', 3.0f, ""}, {'f', 0.5f, ""}, {'s', 0.0f, "x"}, {'i', 1069547520.0f, ""}};
    MonitorReport report{};
    report.senderIp = "127.0.0.1";
    report.senderPort = 50123.0f;
    report.mode = 4;
    report.address = "NOT UNDERSTOOD";
    report.typeTags = ",ifTsdb[hi]";
    report.arguments = arguments;
    report.argumentCount = 4;
    report.message = reinterpret_cast<const unsigned char*>(bytes.data());
    report.messageSize = static_cast<std::uint32_t>(bytes.size());
    std::string line;
    line.reserve(2048);
    for (OutputStyle style : {OutputStyle::Text, OutputStyle::Json}) {
        FormatReport(line, report, 1, style);
        ASSERT_NE(line.find("received"), std::string::npos) << line;
        std::size_t before = AllocationCount();
        for (std::uint64_t cycle = 2; cycle < 100; ++cycle) FormatReport(line, report, cycle, style);
        EXPECT_EQ(AllocationCount() - before, 0u) << line;
    }
}

}  // namespace
}  // namespace vantrel::app
