// An evaluation allocates nothing, in the plug-in or the host, once the host's
// channels have held the longest content once.
#include "alloc_counter.h"
#include "debug_sink.h"
#include "tagsifter_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::test {
namespace {

void CountLine(const DebugLine&, void* context) { ++*static_cast<int*>(context); }

TEST(TagsifterAllocation, GetFloatAllocatesNothing)
{
    TagsifterRig rig;
    const std::vector<std::string> messages = {
        // 0     4        8     12       16          20     24
        // /foo  \0\0\0\0 ,isf  \0\0\0\0 00 00 03 E8 hi\0\0 3F C0 00 00
        Wire("/foo"
             "\0\0\0\0"
             ",isf"
             "\0\0\0\0"
             "\x00\x00\x03\xE8"
             "hi\0\0"
             "\x3F\xC0\x00\x00"),
        // 0      4     8        12          16          20          24
        // /a\0\0 ,iii  is\0\0   00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 s\0\0\0
        Wire("/a\0\0"
             ",iii"
             "is\0\0"
             "\x00\x00\x00\x01"
             "\x00\x00\x00\x02"
             "\x00\x00\x00\x03"
             "\x00\x00\x00\x04"
             "s\0\0\0"),
        // 0      4     8        12
        // /a\0\0 ,ibs  \0\0\0\0 00 00 00 01 (unknown tag, then cut short)
        Wire("/a\0\0"
             ",ibs"
             "\0\0\0\0"
             "\x00\x00\x00\x01"),
        "/" + std::string(140, 'a') +
            Wire("\0\0\0\0"
                 ",s\0\0") +
            std::string(1300, 'z'),
        Wire("#bundle\0"
             "\0\0\0\0"
             "\0\0\0\x01"),
        std::string(1519, '/'),
        Wire("/a\0"),
    };
    int lines = 0;
    SetDebugSink(CountLine, &lines);

    for (const std::string& message : messages) rig.Decode(message);
    for (const std::string& message : messages) {
        rig.buffer->SetData(message.data(), static_cast<std::uint32_t>(message.size()));
        std::size_t before = AllocationCount();
        rig.decoder->GetFloat();
        EXPECT_EQ(AllocationCount() - before, 0u) << message.size() << " bytes";
    }
    SetDebugSink(nullptr, nullptr);
    EXPECT_GT(lines, 0);  // the lines went through the host's outputs
}

}  // namespace
}  // namespace vantrel::test
