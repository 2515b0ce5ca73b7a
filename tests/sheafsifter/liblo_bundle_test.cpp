// Bundles serialised by liblo, an independent encoder, walked by Sheafsifter
// and decoded by the real Tagsifter.
#include "chain.h"

#include "tagsifter_contract.h"

#include <gtest/gtest.h>
#include <lo/lo.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace vantrel::test;

// Bundles are built with liblo's own calls, turned into bytes and run through a Chain whose
// decoder is the real Tagsifter. The first test is a table: a row builds its bundle, and the loop
// compares Sheafsifter's result, its lines, the recorder's notes and the time stamp with the row.
// The second test gives the bundle a due time relative to the clock and checks the seconds that
// come out.
const char kAbortBundle[] = "Sheafsifter: abort initiated byTagsifter ";

struct BundleDeleter {
    // Frees the messages and nested bundles along with the outer one, so the builders below free
    // nothing themselves.
    void operator()(lo_bundle b) const { lo_bundle_free_recursive(b); }
};
using BundlePtr = std::unique_ptr<std::remove_pointer_t<lo_bundle>, BundleDeleter>;

lo_message IntMessage(int value)
{
    lo_message m = lo_message_new();
    lo_message_add_int32(m, value);
    return m;
}

lo_message FloatMessage(float value)
{
    lo_message m = lo_message_new();
    lo_message_add_float(m, value);
    return m;
}

lo_message TextMessage(const std::string& text)
{
    lo_message m = lo_message_new();
    lo_message_add_string(m, text.c_str());
    return m;
}

Bytes Serialise(lo_bundle bundle)
{
    std::size_t size = 0;
    // With a null target liblo allocates the block itself and stores its length in size; the bytes
    // are copied out and the block goes back through free.
    auto* raw = static_cast<unsigned char*>(lo_bundle_serialise(bundle, nullptr, &size));
    EXPECT_NE(raw, nullptr);
    Bytes bytes(raw, raw + size);
    std::free(raw);
    return bytes;
}

lo_timetag FromNow(double offset)
{
    lo_timetag now;
    lo_timetag_now(&now);
    // The fraction counts in units of 1/2^32 s, so half a second is 2147483648. The sum is a
    // double because a float could not hold seconds since 1900 to the second.
    double due = now.sec + now.frac / 4294967296.0 + offset;
    lo_timetag tag;
    tag.sec = static_cast<std::uint32_t>(due);
    tag.frac = static_cast<std::uint32_t>((due - tag.sec) * 4294967296.0);
    return tag;
}

struct LibloCase {
    const char* name;
    // A function rather than a bundle, so that the bundle is built inside the loop and freed at
    // the end of its round.
    std::function<BundlePtr()> make;
    float result;
    std::vector<Line> lines;
    std::vector<Seen> seen;
};

TEST(SheafsifterWithLiblo, WalksBundlesThatLibloSerialises)
{
    const std::string big(1000, 'x');
    const LibloCase cases[] = {
        {"elements in order, each with its own values",
         [] {
             BundlePtr b(lo_bundle_new(LO_TT_IMMEDIATE));
             lo_bundle_add_message(b.get(), "/first", IntMessage(11));
             lo_bundle_add_message(b.get(), "/second", FloatMessage(-2.5f));
             // Padded to fours this is 12 + 4 + 8 = 24 bytes. A string leaves the numeric output
             // alone, so the row expects -2.5 from the element before.
             lo_bundle_add_message(b.get(), "/third/x", TextMessage("hello"));
             return b;
         },
         3.0f,
         {},
         {{"/first", ",i", 0, 11.0f, 16}, {"/second", ",f", 0, -2.5f, 16}, {"/third/x", ",s", 5, -2.5f, 24}}},
        {"a message without arguments inside a bundle",
         [] {
             BundlePtr b(lo_bundle_new(LO_TT_IMMEDIATE));
             lo_bundle_add_message(b.get(), "/a", IntMessage(1));
             // Having no arguments, it leaves the value at the 1 of "/a".
             lo_bundle_add_message(b.get(), "/cue/go", lo_message_new());
             lo_bundle_add_message(b.get(), "/c", IntMessage(3));
             return b;
         },
         3.0f,
         {},
         {{"/a", ",i", 0, 1.0f, 12}, {"/cue/go", ",", 0, 1.0f, 12}, {"/c", ",i", 0, 3.0f, 12}}},
        {"a nested bundle stops the walk",
         [] {
             BundlePtr b(lo_bundle_new(LO_TT_IMMEDIATE));
             lo_bundle_add_message(b.get(), "/a", IntMessage(1));
             lo_bundle inner = lo_bundle_new(LO_TT_IMMEDIATE);
             lo_bundle_add_message(inner, "/inner", IntMessage(2));
             lo_bundle_add_bundle(b.get(), inner);
             // Absent from the expected notes, as the walk ends at the nested bundle before it.
             lo_bundle_add_message(b.get(), "/c", IntMessage(3));
             return b;
         },
         vantrel::tagsifter::kBundle,
         {FloatLine(kAbortBundle, vantrel::tagsifter::kBundle)},
         {{"/a", ",i", 0, 1.0f, 12}}},
        {"an element larger than 800 bytes",
         [&big] {
             BundlePtr b(lo_bundle_new(LO_TT_IMMEDIATE));
             // 8 bytes of address, 4 of type tags and 1001 padded to 1004 make the 1016 expected.
             lo_bundle_add_message(b.get(), "/big", TextMessage(big));
             lo_bundle_add_message(b.get(), "/after", IntMessage(5));
             return b;
         },
         2.0f,
         {},
         {{"/big", ",s", 1000, -7777.0f, 1016}, {"/after", ",i", 1000, 5.0f, 16}}},
    };
    for (const LibloCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new chain per row keeps one bundle's outputs from showing in the next row.
        Chain chain;
        BundlePtr bundle = c.make();
        EXPECT_EQ(chain.Run(Serialise(bundle.get())), c.result);
        EXPECT_EQ(chain.CurrentValue(), c.result);
        EXPECT_EQ(chain.SheafLines(), c.lines);
        EXPECT_EQ(chain.recorder.seen, c.seen);
        // The immediate tag gives exactly 0, which differs from the marker of an unwritten output.
        EXPECT_EQ(chain.timeStamp->GetFloat(), 0.0f);
    }
}

TEST(SheafsifterWithLiblo, GivesTheSecondsUntilTheBundleIsDue)
{
    for (double offset : {1000.0, -1000.0}) {
        SCOPED_TRACE(offset);
        Chain chain;
        BundlePtr b(lo_bundle_new(FromNow(offset)));
        lo_bundle_add_message(b.get(), "/a", IntMessage(1));
        EXPECT_EQ(chain.Run(Serialise(b.get())), 1.0f);
        EXPECT_NEAR(chain.timeStamp->GetFloat(), offset, 1.0);
    }
}

}  // namespace
