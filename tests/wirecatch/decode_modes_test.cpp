// Each decode mode on real datagrams from 127.0.0.1, as one table: what
// reaches which output, the result, and the lines written.
#include "datagrams.h"
#include "float_bits.h"
#include "log_capture.h"
#include "module_loader.h"
#include "test_ports.h"
#include "udp_peer.h"
#include "wirecatch_rig.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::test {
namespace {

using Vector3 = std::array<float, 3>;
using Matrix16 = std::array<float, 16>;

// An output left empty here must keep its untouched mark.
struct DecodeCase {
    const char* name = "";
    // A float, since the rows also feed fractions, NaN and infinities to the mode.
    float mode = 0;
    std::string datagram = {};
    float result = 0;
    // An empty string and an empty optional differ: the "empty text" row demands that "" is
    // written over the mark, while a row without `text` demands that the mark stays.
    std::optional<std::string> text = {};
    std::optional<float> value = {};
    std::optional<Vector3> vector = {};
    std::optional<Matrix16> matrix = {};
    std::optional<std::string> buffer = {};
    // The whole log for the row, in order. A row that leaves it out demands that nothing is
    // logged.
    std::vector<std::string> lines = {};
};

// Runs from -3.0 to 4.5 in steps of 0.5. The values are exact in binary and all different, so a
// swapped or shifted element fails the comparison.
Matrix16 MatrixValues()
{
    Matrix16 m;
    for (int i = 0; i < 16; ++i) m[static_cast<std::size_t>(i)] = 0.5f * static_cast<float>(i) - 3.0f;
    return m;
}

// Appends the 16 floats in index order, 4 bytes each, which makes the 64 bytes that mode 3
// accepts.
std::string MatrixDatagram()
{
    Matrix16 m = MatrixValues();
    std::string out;
    for (float v : m) out += LittleEndianFloats({v});
    return out;
}

// Takes the count of digits, not of bytes: a datagram of 2 bytes logs 4.
std::string Hexdump(int digits) { return "message hexdump lSize " + std::to_string(digits); }
// No space stands between "range" and the number, so mode 6 reads "range6". `mode` is the value
// after conversion: the row for 70000 passes 4464.
std::string OutOfRange(int mode) { return "message Wirecatch: mode out of range" + std::to_string(mode); }

// Rows laid out as the bytes they stand for; kept as written.
// clang-format off
std::vector<DecodeCase> Cases()
{
    const float inf = std::numeric_limits<float>::infinity();
    // Holds no zero byte, so only the length limit can end the text. The last letter, at index
    // 1517, is the one cut off.
    const std::string letters1518 = [] {
        std::string s(1518, '\0');
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + i % 26);
        return s;
    }();
    const std::string vector12 = LittleEndianFloats({1.0f, -2.5f, 3.25f});
    // 1.0f is 0x3F800000, written here with the lowest byte first.
    const std::string one = Bytes({0x00, 0x00, 0x80, 0x3F});
    // The mode is expected to lose its fraction and then keep its low 16 bits as a signed number:
    // 70000 - 65536 = 4464, and 32768 becomes -32768. NaN, the infinities and 3e9, which no 32-bit
    // int can hold, count as 0. Modes 1 to 3 want an exact length and otherwise give 0 with the
    // output untouched. In mode 5 the limit lies between 998 and 1000 digits, and the aborted row
    // still returns its 500 bytes.
    return {
        // mode 0, text
        {.name = "text", .mode = 0, .datagram = "hello", .result = 5, .text = "hello"},
        {.name = "text ends at a zero byte", .mode = 0, .datagram = Wire("ab\0cd"), .result = 5, .text = "ab"},
        {.name = "text of 1518 bytes without a zero is cut to 1517", .mode = 0, .datagram = letters1518,
         .result = 1518, .text = letters1518.substr(0, 1517)},
        {.name = "empty text", .mode = 0, .datagram = "", .result = 0, .text = ""},
        // mode 1, value
        {.name = "value", .mode = 1, .datagram = one, .result = 4, .value = 1.0f},
        {.name = "value of 5 bytes", .mode = 1, .datagram = one + "x", .result = 0},
        {.name = "value of 3 bytes", .mode = 1, .datagram = "abc", .result = 0},
        // mode 2, vector
        {.name = "vector", .mode = 2, .datagram = vector12, .result = 12, .vector = Vector3{1.0f, -2.5f, 3.25f}},
        {.name = "vector of 11 bytes", .mode = 2, .datagram = vector12.substr(0, 11), .result = 0},
        // mode 3, matrix
        {.name = "matrix", .mode = 3, .datagram = MatrixDatagram(), .result = 64, .matrix = MatrixValues()},
        {.name = "matrix of 65 bytes", .mode = 3, .datagram = MatrixDatagram() + "x", .result = 0},
        // mode 4, buffer
        {.name = "buffer holds the bytes as they came", .mode = 4, .datagram = Wire("/a\0\0,f\0\0\xff\x80\x01"),
         .result = 11, .buffer = Wire("/a\0\0,f\0\0\xff\x80\x01")},
        {.name = "buffer of 1518 bytes whole", .mode = 4, .datagram = ByteRun(1518), .result = 1518,
         .buffer = ByteRun(1518)},
        {.name = "empty buffer handed over with length 0", .mode = 4, .datagram = "", .result = 0, .buffer = ""},
        // mode 5, hexadecimal text
        {.name = "hex", .mode = 5, .datagram = Bytes({0x0A, 0xFF}), .result = 2, .text = "0AFF",
         .lines = {Hexdump(4)}},
        {.name = "hex keeps zero bytes", .mode = 5, .datagram = Bytes({0x2F, 0x61, 0x00}), .result = 3,
         .text = "2F6100", .lines = {Hexdump(6)}},
        {.name = "hex of 499 bytes", .mode = 5, .datagram = ByteRun(499), .result = 499, .text = Hex(ByteRun(499)),
         .lines = {Hexdump(998)}},
        {.name = "hex of 500 bytes is aborted", .mode = 5, .datagram = ByteRun(500), .result = 500,
         .text = "aborted ...", .lines = {Hexdump(1000), "message hexdump lSize truncate 1000"}},
        {.name = "hex of nothing", .mode = 5, .datagram = "", .result = 0, .text = "", .lines = {Hexdump(0)}},
        // modes out of range: nothing handed out, the sender still written
        {.name = "mode 6", .mode = 6, .datagram = "hello", .result = 5, .lines = {OutOfRange(6)}},
        {.name = "mode -1", .mode = -1, .datagram = "hello", .result = 5, .lines = {OutOfRange(-1)}},
        {.name = "mode 65535 is -1 in 16 bits", .mode = 65535, .datagram = "hi", .result = 2,
         .lines = {OutOfRange(-1)}},
        {.name = "mode 32768", .mode = 32768, .datagram = "hi", .result = 2, .lines = {OutOfRange(-32768)}},
        {.name = "mode 70000 is 4464", .mode = 70000, .datagram = "hi", .result = 2, .lines = {OutOfRange(4464)}},
        {.name = "mode 5000.7 is 5000", .mode = 5000.7f, .datagram = "hi", .result = 2,
         .lines = {OutOfRange(5000)}},
        // mode conversions that land inside 0 to 5
        {.name = "mode 4.7 is 4", .mode = 4.7f, .datagram = "xyz", .result = 3, .buffer = "xyz"},
        {.name = "mode 2.9 is 2", .mode = 2.9f, .datagram = vector12, .result = 12,
         .vector = Vector3{1.0f, -2.5f, 3.25f}},
        {.name = "mode 65537 is 1", .mode = 65537, .datagram = one, .result = 4, .value = 1.0f},
        {.name = "mode -0.5 is 0", .mode = -0.5f, .datagram = "hi", .result = 2, .text = "hi"},
        {.name = "mode 65536 is 0", .mode = 65536, .datagram = "hi", .result = 2, .text = "hi"},
        {.name = "mode NaN is 0", .mode = std::nanf(""), .datagram = "hi", .result = 2, .text = "hi"},
        {.name = "mode infinity is 0", .mode = inf, .datagram = "hi", .result = 2, .text = "hi"},
        {.name = "mode -infinity is 0", .mode = -inf, .datagram = "hi", .result = 2, .text = "hi"},
        {.name = "mode 3e9 is 0", .mode = 3e9f, .datagram = "hi", .result = 2, .text = "hi"},
        {.name = "mode -2147483648 is 0", .mode = -2147483648.0f, .datagram = "hi", .result = 2, .text = "hi"},
    };
}
// clang-format on

TEST(WirecatchDecodeModes, EachModeHandsOutWhatItAccepts)
{
    // Every port number fits a float exactly, so the cast below loses nothing.
    const int port = FreeUdpPort();
    WirecatchRig rig(DefaultPluginDir(), {.port = static_cast<float>(port)});
    ASSERT_NE(rig.receiver, nullptr);
    // The first evaluation binds the socket and must come before any Send, or there is no socket
    // to take the datagram.
    ASSERT_EQ(rig.Evaluate(), 0.0f);  // the set-up
    UdpPeer sender;
    LogCapture log;

    // All rows go through one receiver, so a row also shows that the one before it, refused or
    // aborted, left nothing behind that disturbs the next.
    for (const DecodeCase& row : Cases()) {
        SCOPED_TRACE(row.name);
        rig.SetMode(row.mode);
        // Outputs keep their last value between evaluations. Without fresh marks, the "hi" of one
        // row would pass for the "hi" of the next.
        rig.MarkOutputs();
        log.Clear();
        ASSERT_TRUE(sender.Send(port, row.datagram));

        // A result of 0 is ambiguous: an empty datagram, a refused length and an idle socket all
        // give it. The output and sender checks below tell them apart.
        EXPECT_EQ(rig.ReceiveNext(), row.result);
        EXPECT_EQ(WirecatchRig::TextOf(rig.text), row.text.value_or(WirecatchRig::kUntouchedText));
        EXPECT_EQ(rig.value->GetFloat(), row.value.value_or(WirecatchRig::kUntouchedValue));
        // Filled in every element, so that a vector written only in part fails too.
        Vector3 untouchedVector;
        untouchedVector.fill(WirecatchRig::kUntouchedValue);
        EXPECT_EQ(rig.Vector(), row.vector.value_or(untouchedVector));
        Matrix16 untouchedMatrix;
        untouchedMatrix.fill(WirecatchRig::kUntouchedValue);
        EXPECT_EQ(rig.Matrix(), row.matrix.value_or(untouchedMatrix));
        // The buffer carries the same mark as the texts, so the row with an empty buffer passes
        // only if a length of 0 was really handed over.
        EXPECT_EQ(rig.BufferBytes(), row.buffer.value_or(WirecatchRig::kUntouchedText));
        // Every datagram names its sender, whatever the mode made of it.
        EXPECT_EQ(WirecatchRig::TextOf(rig.senderIp), "127.0.0.1");
        EXPECT_EQ(rig.senderPort->GetFloat(), static_cast<float>(sender.Port()));
        EXPECT_EQ(log.Texts(), row.lines);
    }
}

// Modes 1 to 3 hand out the datagram's floats bit for bit, signalling NaNs
// included, which an x87 register would quiet (7F800001 to 7FC00001). The
// bits are read from what the output channels store.
TEST(WirecatchDecodeModes, FloatModesKeepTheBitsOfSignallingNaNs)
{
    // Exponent bits all set, the top mantissa bit clear and the rest not zero: the smallest and
    // the largest such payload, each with both signs.
    const std::uint32_t patterns[] = {0x7F800001u, 0xFF800001u, 0x7FBFFFFFu, 0xFFBFFFFFu};
    const int port = FreeUdpPort();
    WirecatchRig rig(DefaultPluginDir(), {.port = static_cast<float>(port)});
    ASSERT_NE(rig.receiver, nullptr);
    ASSERT_EQ(rig.Evaluate(), 0.0f);
    UdpPeer sender;

    for (float mode : {1.0f, 2.0f, 3.0f}) {
        SCOPED_TRACE(mode);
        // These counts give 4, 12 and 64 bytes, the only lengths that modes 1, 2 and 3 accept.
        const std::size_t count = mode == 1.0f ? 1 : mode == 2.0f ? 3 : 16;
        std::vector<std::uint32_t> sent(count);
        std::string datagram;
        for (std::size_t i = 0; i < count; ++i) {
            // The patterns repeat after four: a vector takes the first three, and a matrix goes
            // through all of them four times, so element 5 is 0xFF800001 again.
            sent[i] = patterns[i % std::size(patterns)];
            // Built from integers, so the patterns never pass through a float on their way into
            // the datagram.
            datagram += LittleEndianWords({sent[i]});
        }
        rig.SetMode(mode);
        ASSERT_TRUE(sender.Send(port, datagram));
        ASSERT_EQ(rig.ReceiveNext(), static_cast<float>(datagram.size()));

        std::vector<std::uint32_t> stored(count);
        // The bits are taken from storage, because a float returned by value may travel through
        // the very register that would change them. The two copies below go through pointers for
        // the same reason.
        if (mode == 1.0f) stored[0] = StoredBits(*rig.value);
        if (mode == 2.0f) std::memcpy(stored.data(), rig.vector->GetVector(), 3 * sizeof(float));
        if (mode == 3.0f) std::memcpy(stored.data(), rig.matrix->GetMatrix(), 16 * sizeof(float));
        // Compared as integers, since a NaN is not equal even to itself.
        EXPECT_EQ(stored, sent);
    }
}

}  // namespace
}  // namespace vantrel::test
