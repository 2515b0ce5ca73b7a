// Sheafsifter on the road the host wires: input checks, the single-message
// path, the bundle walk and its malformed variants, the unlinked slots, the
// judging of decoder results and the time stamp. Packets are wire literals.
#include "chain.h"
#include "wire.h"

#include "sheafsifter_contract.h"
#include "tagsifter_contract.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace vantrel::test;
using namespace vantrel::test::wire;
namespace sheafsifter = vantrel::sheafsifter;
namespace tagsifter = vantrel::tagsifter;

// Literal packets go through a Chain, and what each run leaves behind is compared with a table row
// or a fixed expectation: the returned and current value, Sheafsifter's lines, the recorder's
// notes, the element Buffer and the time stamp. Most cases build a new Chain, because its outputs,
// log and notes carry over from one run to the next. The packet tables use the real Tagsifter;
// other tests unlink slots through Wiring or put a scripted decoder at slot 3 to choose the
// results Sheafsifter has to judge. The last tests vary the time tag alone.
const char kAbortBundle[] = "Sheafsifter: abort initiated byTagsifter ";
// The single-message path words its abort differently from the bundle walk, down to the spacing,
// so the two texts are not interchangeable.
const char kAbortMessage[] = "Sheafsifter: abort initiated by Tagsifter, value= ";
const char kPastEnd[] = "Sheafsifter Error: element size past end of bundle";
const char kCutOff[] = "Sheafsifter Error: element size field cut off";
const char kShortBundle[] = "Sheafsifter Error: bundle shorter than 16 bytes";

// The text length of 0 holds while no string has been decoded on the chain; after a BigMessage the
// same element is noted with that string's length instead.
const Seen kSeenInt = {"/a", ",i", 0, 1.0f, 12};
const Seen kSeenFloat = {"/b", ",f", 0, 2.0f, 12};

// Works on its own copy and keeps the first n bytes; First(Head(), 15) is a bundle head lacking
// its last byte.
Bytes First(Bytes bytes, std::size_t n)
{
    bytes.resize(n);
    return bytes;
}

// Address, type tags and the closing zero take 8 + 4 + 1 = 13 bytes, so size 800 means a text of
// 787. The value is still the marker because no number was decoded before it.
Seen SeenBig(std::uint32_t size) { return {"/big", ",s", size - 13, kUnwritten, size}; }

// 511 elements of 16 bytes after the head: exactly 8192 bytes.
Bytes FullBundle()
{
    // An element is a 4-byte size and the 12 bytes of IntMessage, hence 16 + 511 * 16 = 8192.
    Bytes packet = Head();
    for (int i = 0; i < 511; ++i) packet = Cat({packet, Element(IntMessage())});
    return packet;
}

// One packet and all that a run on a new chain should leave. kMarkerBytes or kUnwritten in the
// last two columns means the run did not write that output.
struct PacketCase {
    const char* name;
    Bytes packet;
    // The number of elements handed on for a bundle that is walked to its end, 0 if it has none, 1
    // for an accepted single message, otherwise the code of the refusal.
    float result;
    std::vector<Line> lines;  // Sheafsifter's, in order
    std::vector<Seen> seen;   // by the processing tree, in order
    // A size past the end leaves the previous element here, while sizes 0 and 3 are copied and
    // then refused by the decoder. Size 0 therefore leaves the Buffer empty.
    Bytes element;            // what the Buffer at slot 2 holds afterwards
    // Stays unwritten for single messages, for packets refused before the walk and for a bundle
    // that ends with its head. Two stray bytes after the head are enough to get it written.
    float timeStamp;          // what slot 1 holds afterwards
};

// Rows laid out as the bytes they stand for; kept as written.
// clang-format off
std::vector<PacketCase> PacketCases()
{
    // One good element put before the fault, so that these rows also show that it was handed on
    // and that its note stays.
    const Bytes afterInt = Cat({Head(), Element(IntMessage())});
    // Its time tag differs from the outer one, which is "immediately"; a stamp other than 0 in
    // that row would mean the inner tag had been read.
    const Bytes nested = Cat({HeadAt(0xE0000000u, 0), Element(IntMessage())});
    // The size limits are tried on both sides: 5 and 6 bytes, 8192 and 8193. For element sizes,
    // Word(13) before 12 bytes is the smallest overrun, and the sizes from 0x80000000 up would be
    // negative if taken as signed 32-bit numbers, so a signed comparison could let them through.
    return {
        // Input checks.
        {"empty input", {}, sheafsifter::kRefused, {TextLine("Sheafsifter Error: Buffer underflow")}, {}, kMarkerBytes, kUnwritten},
        {"5 bytes", {'/', 'a', 0, 0, ','}, sheafsifter::kRefused, {TextLine("Sheafsifter Error: Buffer underflow")}, {},
         kMarkerBytes, kUnwritten},
        {"6 bytes are dispatched", {'#', 'b', 'u', 'n', 'd', 'l'}, sheafsifter::kRefused, {TextLine(kShortBundle)}, {}, kMarkerBytes,
         kUnwritten},
        {"8192 bytes are dispatched", FullBundle(), 511.0f, {}, std::vector<Seen>(511, kSeenInt), IntMessage(),
         0.0f},
        {"8193 bytes", Cat({FullBundle(), {0}}), sheafsifter::kRefused, {IntLine("Sheafsifter Error: Buffer size > ", 8192)}, {},
         kMarkerBytes, kUnwritten},

        // Packet kinds.
        {"first byte neither # nor /", Cat({{'x'}, IntMessage()}), sheafsifter::kRefused,
         {TextLine("Sheafsifter: bundle start not understood")}, {}, kMarkerBytes, kUnwritten},
        {"single message with three arguments", ThreeArguments(), 1.0f, {}, {}, ThreeArguments(), kUnwritten},
        {"single message without arguments", Trigger(), 1.0f, {}, {}, Trigger(), kUnwritten},
        {"single message longer than the decoder takes", BigMessage(1519), tagsifter::kRefused, {FloatLine(kAbortMessage, tagsifter::kRefused)},
         {}, BigMessage(1519), kUnwritten},

        // Bundle walks.
        {"bundle without elements", Head(), 0.0f, {}, {}, kMarkerBytes, kUnwritten},
        {"two elements, each seen in order", Cat({afterInt, Element(FloatMessage())}), 2.0f, {},
         {kSeenInt, kSeenFloat}, FloatMessage(), 0.0f},
        {"any seven bytes after the #",
         Cat({{'#', 'n', 'o', 't', ' ', 'o', 's', 'c', 0, 0, 0, 0, 0, 0, 0, 1}, Element(IntMessage())}), 1.0f, {},
         {kSeenInt}, IntMessage(), 0.0f},
        {"message without arguments inside a bundle",
         Cat({afterInt, Element(Trigger()), Element(FloatMessage())}), 3.0f, {},
         {kSeenInt, {"/cue/go", ",", 0, 1.0f, 12}, kSeenFloat}, FloatMessage(), 0.0f},
        {"nested bundle, its own time tag unread", Cat({afterInt, Element(nested), Element(FloatMessage())}),
         tagsifter::kBundle, {FloatLine(kAbortBundle, tagsifter::kBundle)}, {kSeenInt}, nested, 0.0f},
        {"element of 800 bytes", Cat({Head(), Element(BigMessage(800)), Element(IntMessage())}), 2.0f, {},
         {SeenBig(800), {"/a", ",i", 787, 1.0f, 12}}, IntMessage(), 0.0f},
        {"element of 801 bytes", Cat({Head(), Element(BigMessage(801)), Element(IntMessage())}), 2.0f, {},
         {SeenBig(801), {"/a", ",i", 788, 1.0f, 12}}, IntMessage(), 0.0f},
        {"element of 1498 bytes", Cat({Head(), Element(BigMessage(1498))}), 1.0f, {}, {SeenBig(1498)},
         BigMessage(1498), 0.0f},

        // Malformed bundles: elements before the fault stay handed on.
        {"8 bytes starting with #", {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0}, sheafsifter::kRefused, {TextLine(kShortBundle)}, {},
         kMarkerBytes, kUnwritten},
        {"15 bytes starting with #", First(Head(), 15), sheafsifter::kRefused, {TextLine(kShortBundle)}, {},
         kMarkerBytes, kUnwritten},
        {"element size 0", Cat({afterInt, Word(0), Element(FloatMessage())}), tagsifter::kRefused, {FloatLine(kAbortBundle, tagsifter::kRefused)},
         {kSeenInt}, {}, 0.0f},
        {"element size 3", Cat({afterInt, Word(3), {'/', 'a', 0}}), tagsifter::kRefused, {FloatLine(kAbortBundle, tagsifter::kRefused)},
         {kSeenInt}, {'/', 'a', 0}, 0.0f},
        {"element size one more than left", Cat({afterInt, Word(13), FloatMessage()}), sheafsifter::kRefused,
         {TextLine(kPastEnd)}, {kSeenInt}, IntMessage(), 0.0f},
        {"element size 0x7FFFFFFC", Cat({afterInt, Word(0x7FFFFFFCu), FloatMessage()}), sheafsifter::kRefused,
         {TextLine(kPastEnd)}, {kSeenInt}, IntMessage(), 0.0f},
        {"element size 0x80000000", Cat({afterInt, Word(0x80000000u), FloatMessage()}), sheafsifter::kRefused,
         {TextLine(kPastEnd)}, {kSeenInt}, IntMessage(), 0.0f},
        {"element size 0xFFFFFFFC", Cat({afterInt, Word(0xFFFFFFFCu), FloatMessage()}), sheafsifter::kRefused,
         {TextLine(kPastEnd)}, {kSeenInt}, IntMessage(), 0.0f},
        {"first element's size past the end", Cat({Head(), Word(100), IntMessage()}), sheafsifter::kRefused, {TextLine(kPastEnd)},
         {}, kMarkerBytes, 0.0f},
        {"1 byte left over", Cat({afterInt, {0}}), sheafsifter::kRefused, {TextLine(kCutOff)}, {kSeenInt}, IntMessage(), 0.0f},
        {"2 bytes left over", Cat({afterInt, {0, 0}}), sheafsifter::kRefused, {TextLine(kCutOff)}, {kSeenInt}, IntMessage(), 0.0f},
        {"3 bytes left over", Cat({afterInt, {0, 0, 0}}), sheafsifter::kRefused, {TextLine(kCutOff)}, {kSeenInt}, IntMessage(),
         0.0f},
        {"first size field cut off", Cat({Head(), {0, 0}}), sheafsifter::kRefused, {TextLine(kCutOff)}, {}, kMarkerBytes, 0.0f},
    };
}
// clang-format on

TEST(Sheafsifter, TakesPacketsApartElementByElement)
{
    for (const PacketCase& c : PacketCases()) {
        SCOPED_TRACE(c.name);
        // New for each row, so the markers are in place and no notes are left from the row before.
        Chain chain;
        float result = chain.Run(c.packet);
        EXPECT_EQ(result, c.result);
        // The value returned and the value kept must agree, on refusals as well as on success.
        EXPECT_EQ(chain.CurrentValue(), c.result);
        EXPECT_EQ(chain.SheafLines(), c.lines);
        EXPECT_EQ(chain.recorder.seen, c.seen);
        EXPECT_EQ(chain.ElementBytes(), c.element);
        EXPECT_EQ(chain.timeStamp->GetFloat(), c.timeStamp);
    }
}

TEST(Sheafsifter, ReportsAMissingInputAtEveryEvaluation)
{
    // Uses Evaluate rather than Run in the loop, as there is no linked input for a packet to
    // arrive through. The second round expects the same refusal and the same single line.
    Chain chain({.input = false});
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(chain.Evaluate(), sheafsifter::kRefused);
        EXPECT_EQ(chain.CurrentValue(), sheafsifter::kRefused);
        EXPECT_EQ(chain.SheafLines(), std::vector<Line>{TextLine("Sheafsifter: Buffer child missing")});
    }
}

struct UnlinkedCase {
    const char* name;
    Wiring wiring;
    Bytes packet;
    float result;
    std::vector<Line> lines;
    // A count is enough here: with the tree unlinked, or the walk stopped at the first element, it
    // has to be 0.
    std::size_t seen;  // evaluations of the processing tree
    Bytes element;
    float timeStamp;
};

TEST(Sheafsifter, GoesOnOrStopsAsEachUnlinkedSlotRequires)
{
    const Wiring noDecoder = {.decoder = Wiring::Decoder::None};
    // The time stamp keeps its default link, which is why the bundle row with this wiring still
    // expects 0 there and not the marker.
    const Wiring onlyInput = {.element = false, .decoder = Wiring::Decoder::None, .tree = false};
    const Bytes twoElements = Cat({Head(), Element(IntMessage()), Element(FloatMessage())});
    // A missing time stamp or processing tree does not stop the walk, and both elements count. A
    // missing decoder stops it at the first element, after the copy to slot 2, so the Buffer holds
    // IntMessage and not FloatMessage. The size check comes before the decoder: Word(13) with 12
    // bytes left reports the overrun, not the missing decoder. An empty bundle needs no decoder
    // and gives 0.
    const UnlinkedCase cases[] = {
        {"no time stamp channel", {.timeStamp = false}, twoElements, 2.0f, {}, 2, FloatMessage(), kUnwritten},
        {"no processing tree", {.tree = false}, twoElements, 2.0f, {}, 0, FloatMessage(), 0.0f},
        {"no decoder, single message",
         noDecoder,
         IntMessage(),
         sheafsifter::kNoDecoder,
         {FloatLine(kAbortMessage, sheafsifter::kNoDecoder)},
         0,
         IntMessage(),
         kUnwritten},
        {"no decoder, bundle",
         noDecoder,
         twoElements,
         sheafsifter::kNoDecoder,
         {FloatLine(kAbortBundle, sheafsifter::kNoDecoder)},
         0,
         IntMessage(),
         0.0f},
        {"no decoder, malformed first element",
         noDecoder,
         Cat({Head(), Word(13), IntMessage()}),
         sheafsifter::kRefused,
         {TextLine(kPastEnd)},
         0,
         kMarkerBytes,
         0.0f},
        {"no decoder, empty bundle", noDecoder, Head(), 0.0f, {}, 0, kMarkerBytes, kUnwritten},
        {"only the input, single message",
         onlyInput,
         IntMessage(),
         sheafsifter::kNoDecoder,
         {FloatLine(kAbortMessage, sheafsifter::kNoDecoder)},
         0,
         kMarkerBytes,
         kUnwritten},
        {"only the input, bundle",
         onlyInput,
         twoElements,
         sheafsifter::kNoDecoder,
         {FloatLine(kAbortBundle, sheafsifter::kNoDecoder)},
         0,
         kMarkerBytes,
         0.0f},
    };
    for (const UnlinkedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Chain chain(c.wiring);
        EXPECT_EQ(chain.Run(c.packet), c.result);
        EXPECT_EQ(chain.CurrentValue(), c.result);
        EXPECT_EQ(chain.SheafLines(), c.lines);
        EXPECT_EQ(chain.recorder.seen.size(), c.seen);
        // The Buffer and the Value exist even when Sheafsifter is not linked to them, so the
        // markers can be read back to show that nothing was written.
        EXPECT_EQ(chain.ElementBytes(), c.element);
        EXPECT_EQ(chain.timeStamp->GetFloat(), c.timeStamp);
    }
}

// With nothing at slot 2 the decoder still runs, on what its own input holds.
TEST(Sheafsifter, WithoutAnElementBufferTheDecoderReadsItsOwnInput)
{
    Chain chain({.element = false});
    const Bytes own = IntMessage();
    // Set before the run, in place of the markers, so that the decoder has a valid message to
    // read.
    chain.element->SetData(own.data(), static_cast<std::uint32_t>(own.size()));
    // Floats, unlike the decoder's own int message: had an element reached the decoder, the notes
    // would show "/b" and not "/a".
    const Bytes floats = Cat({Head(), Element(FloatMessage()), Element(FloatMessage())});
    EXPECT_EQ(chain.Run(floats), 2.0f);
    EXPECT_EQ(chain.recorder.seen, (std::vector<Seen>{kSeenInt, kSeenInt}));
    EXPECT_EQ(chain.ElementBytes(), own);
}

struct VerdictCase {
    const char* name;
    // The last one repeats when they run out, so a row that stops early can list a single result.
    std::deque<float> results;  // the decoder's, one per evaluation
    bool bundle;                // two elements, or a single message
    float result;
    std::vector<Line> lines;
    std::size_t seen;  // evaluations of the processing tree
    int evaluations;   // of the decoder
};

TEST(Sheafsifter, AcceptsDecoderResultsAboveMinusOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // This is -2^31, which a float holds exactly, so the comparisons below can be exact.
    const float lowest = -2147483648.0f;
    // Results are judged after truncation toward zero: -0.5 becomes 0 and passes, -1.5 becomes -1
    // and is refused. NaN counts as -1, and values below the 32-bit range stop at its lower end.
    // An accepted result adds one to the count whatever its size, so 3e9 still gives 1. In a
    // bundle the verdict falls before the processing tree runs: a refused second element leaves
    // two decoder evaluations but one of the tree, and the refusal replaces the count.
    const VerdictCase cases[] = {
        {"single, 0.9", {0.9f}, false, 1.0f, {}, 0, 1},
        {"single, 0", {0.0f}, false, 1.0f, {}, 0, 1},
        {"single, -0.5", {-0.5f}, false, 1.0f, {}, 0, 1},
        {"single, 1.5", {1.5f}, false, 1.0f, {}, 0, 1},
        {"single, 3e9", {3e9f}, false, 1.0f, {}, 0, 1},
        {"single, infinity", {inf}, false, 1.0f, {}, 0, 1},
        {"single, -1", {-1.0f}, false, -1.0f, {FloatLine(kAbortMessage, -1)}, 0, 1},
        {"single, -1.5 truncates to -1", {-1.5f}, false, -1.0f, {FloatLine(kAbortMessage, -1)}, 0, 1},
        {"single, -3", {-3.0f}, false, -3.0f, {FloatLine(kAbortMessage, -3)}, 0, 1},
        {"single, NaN", {nan}, false, -1.0f, {FloatLine(kAbortMessage, -1)}, 0, 1},
        {"single, -3e9 held at the 32-bit range",
         {-3e9f},
         false,
         lowest,
         {FloatLine(kAbortMessage, lowest)},
         0,
         1},
        {"single, -infinity", {-inf}, false, lowest, {FloatLine(kAbortMessage, lowest)}, 0, 1},
        {"bundle, 0.9 and -0.5", {0.9f, -0.5f}, true, 2.0f, {}, 2, 2},
        {"bundle, 1.5 and 0", {1.5f, 0.0f}, true, 2.0f, {}, 2, 2},
        {"bundle, 1e30 and NaN", {1e30f, nan}, true, -1.0f, {FloatLine(kAbortBundle, -1)}, 1, 2},
        {"bundle, 1 and -1e30", {1.0f, -1e30f}, true, lowest, {FloatLine(kAbortBundle, lowest)}, 1, 2},
        {"bundle, -3 first", {-3.0f}, true, -3.0f, {FloatLine(kAbortBundle, -3)}, 0, 1},
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        Chain chain({.decoder = Wiring::Decoder::Scripted});
        // Has to be filled before Run, since the decoder takes its results from here during the
        // walk.
        chain.scripted.results = c.results;
        Bytes packet =
            c.bundle ? Cat({Head(), Element(IntMessage()), Element(FloatMessage())}) : IntMessage();
        EXPECT_EQ(chain.Run(packet), c.result);
        EXPECT_EQ(chain.CurrentValue(), c.result);
        EXPECT_EQ(chain.SheafLines(), c.lines);
        EXPECT_EQ(chain.recorder.seen.size(), c.seen);
        // Exact counts show that the decoder is evaluated once per element and not again after a
        // refusal.
        EXPECT_EQ(chain.scripted.evaluations, c.evaluations);
    }
}

// Nothing of a longer packet shows through a shorter one that follows it: the
// shorter bundle walks its own elements only, the shorter message is handed
// on at its own length.
TEST(Sheafsifter, AShorterPacketAfterALongerOneIsTakenAlone)
{
    struct Row {
        const char* name;
        Bytes longer;
        Bytes shorter;
        float result;
        std::vector<Seen> seen;
    };
    // In the bundle row the longer packet leaves FloatMessage in the element Buffer, in the
    // message row 24 bytes; both rows must end with the 12 bytes of IntMessage.
    const Row rows[] = {
        {"bundle",
         Cat({Head(), Element(IntMessage()), Element(FloatMessage())}),
         Cat({Head(), Element(IntMessage())}),
         1.0f,
         {kSeenInt}},
        {"message", ThreeArguments(), IntMessage(), 1.0f, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Shared by both packets of the row, since the test is about what the first leaves for the
        // second.
        Chain chain;
        // The longer packet has to be accepted, or there would be nothing left over to show
        // through.
        EXPECT_GT(chain.Run(row.longer), 0.0f);
        // The recorder goes on adding to its notes, so those of the longer packet are dropped
        // before the second run.
        chain.recorder.seen.clear();
        EXPECT_EQ(chain.Run(row.shorter), row.result);
        EXPECT_EQ(chain.SheafLines(), std::vector<Line>{});
        EXPECT_EQ(chain.recorder.seen, row.seen);
        EXPECT_EQ(chain.ElementBytes(), IntMessage());
    }
}

TEST(Sheafsifter, GivesTheSecondsUntilTheBundleIsDue)
{
    for (double offset : {1000.0, -1000.0}) {
        SCOPED_TRACE(offset);
        Chain chain;
        EXPECT_EQ(chain.Run(Cat({HeadFromNow(offset), Element(IntMessage())})), 1.0f);
        // A bundle already due gives negative seconds. The margin of 1 covers the time between
        // building the head and evaluating it, and the rounding to float.
        EXPECT_NEAR(chain.timeStamp->GetFloat(), offset, 1.0);
    }
}

// Only the tag 0x0000000000000001 is "immediately": a fraction of 1 with
// seconds, or seconds of 0 with another fraction, is a time like any other.
TEST(Sheafsifter, OnlyTheTagOfOneIsImmediately)
{
    using namespace std::chrono;
    // The system clock counts from 1970 and time tags from 1900; the constant is the seconds
    // between the two.
    const double ntpNow = duration<double>(system_clock::now().time_since_epoch()).count() + 2208988800.0;
    // The cast drops up to a second, which is why the row using it allows 2 seconds and not 1.
    const auto aheadSeconds = static_cast<std::uint32_t>(ntpNow + 1000.0);
    struct Row {
        const char* name;
        Bytes head;
        double due;     // seconds from now
        double within;  // a float holds 4e9 to 256 s
    };
    // The first row allows no deviation at all. The others each share one half of the immediate
    // tag, the zero seconds or the fraction of 1, so a check of that half alone would give 0 and
    // miss the expected time by far.
    const Row rows[] = {
        {"immediately", HeadAt(0, 1), 0.0, 0.0},
        {"a fraction of 1 a thousand seconds ahead", HeadAt(aheadSeconds, 1), 1000.0, 2.0},
        {"one second and a fraction of 1 past 1900", HeadAt(1, 1), 1.0 - ntpNow, 1000.0},
        {"no seconds and a fraction of 2", HeadAt(0, 2), -ntpNow, 1000.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Chain chain;
        // The element is needed: a head on its own would leave the time stamp unwritten.
        EXPECT_EQ(chain.Run(Cat({row.head, Element(IntMessage())})), 1.0f);
        EXPECT_NEAR(chain.timeStamp->GetFloat(), row.due, row.within);
    }
}

TEST(Sheafsifter, TimeTagsChangeNothingButTheTimeStamp)
{
    const Bytes elements = Cat({Element(IntMessage()), Element(Trigger()), Element(FloatMessage())});
    // Two separate chains, so that neither run can see the other's outputs and the two can be
    // compared directly.
    Chain now;
    Chain later;
    EXPECT_EQ(now.Run(Cat({Head(), elements})), later.Run(Cat({HeadAt(0xFFFFFFFFu, 0xFFFFFFFFu), elements})));
    EXPECT_EQ(now.recorder.seen, later.recorder.seen);
    EXPECT_EQ(now.ElementBytes(), later.ElementBytes());
    EXPECT_EQ(now.SheafLines(), later.SheafLines());
    // Guards the comparisons above: equal stamps would mean the two tags had not been told apart.
    // The later value depends on the clock, so it is not compared with a number.
    EXPECT_NE(now.timeStamp->GetFloat(), later.timeStamp->GetFloat());
}

}  // namespace
