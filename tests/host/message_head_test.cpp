// The address and type tags read from a message's own bytes: bounded by the
// byte count, cut to the arrays, whatever the bytes are.
#include "message_head.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace vantrel {
namespace {

struct HeadCase {
    const char* name;
    std::string bytes;
    std::string address;
    std::string typeTags;
};

void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.name; }

class MessageHeads : public testing::TestWithParam<HeadCase> {};

TEST_P(MessageHeads, ReadWithinTheBytes)
{
    const HeadCase& c = GetParam();
    // The bytes end exactly where the count does: a read past them would be seen by ASan.
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[c.bytes.size()]);
    std::memcpy(bytes.get(), c.bytes.data(), c.bytes.size());
    MessageHead head;
    std::memset(&head, 'X', sizeof head);
    ReadMessageHead(bytes.get(), static_cast<std::uint32_t>(c.bytes.size()), head);
    EXPECT_EQ(head.address, c.address);
    EXPECT_EQ(head.typeTags, c.typeTags);
}

const std::string kLong(200, 'a');

INSTANTIATE_TEST_SUITE_P(
    Heads, MessageHeads,
    testing::Values(
        //                          /  t  o  g  g  l  e  /  1 \0 \0 \0  ,  T \0 \0
        HeadCase{"Toggle", std::string("/toggle/1\0\0\0,T\0\0", 16), "/toggle/1", ",T"},
        //                          /  a \0 \0  ,  d \0 \0  (8 bytes of the double)
        HeadCase{"Double", std::string("/a\0\0,d\0\0\x3f\xf0\0\0\0\0\0\0", 16), "/a", ",d"},
        // An address of four characters takes four more bytes of zeros.
        HeadCase{"AddressOfFour", std::string("/abc\0\0\0\0,b\0\0", 12), "/abc", ",b"},
        HeadCase{"TagsCutOff", std::string("/a\0\0,hh", 7), "/a", ",hh"},
        HeadCase{"NoTagsAfterTheAddress", std::string("/a\0\0", 4), "/a", ""},
        HeadCase{"NoCommaWhereTheTagsBegin", std::string("/a\0\0xT\0\0", 8), "/a", ""},
        HeadCase{"CommaOnTheWrongBoundary", std::string("/a\0,T\0\0\0", 8), "/a", ""},
        HeadCase{"AddressWithoutItsZero", std::string("/never/ends"), "/never/ends", ""},
        HeadCase{"Empty", std::string(), "", ""},
        HeadCase{"LongAddressCut", kLong + std::string("\0\0\0\0,T\0\0", 8), kLong.substr(0, 127), ",T"},
        HeadCase{"LongTagsCut", std::string("/a\0\0,", 5) + std::string(200, 'T') + std::string(3, '\0'),
                 "/a", "," + std::string(126, 'T')}),
    [](const testing::TestParamInfo<HeadCase>& info) { return std::string(info.param.name); });

TEST(MessageHead, NullBytesReadAsEmpty)
{
    MessageHead head;
    std::memset(&head, 'X', sizeof head);
    ReadMessageHead(nullptr, 16, head);
    EXPECT_STREQ(head.address, "");
    EXPECT_STREQ(head.typeTags, "");
}

}  // namespace
}  // namespace vantrel
