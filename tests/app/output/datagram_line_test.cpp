// What no message line shows gets a line of its own: a datagram that is no
// OSC, a refused message, a bundle cut short, a datagram too long.
#include "datagram_line.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vantrel::app {
namespace {

// One event and the line expected in each style. A null json means that the row checks the text in
// full and the JSON line only for being valid.
struct LineCase {
    const char* name;
    // The three numbers after the size are the bundle's elements, how many were shown and the
    // element where reading stopped; the flag marks a nested bundle. So 3, 1, 2, true reads "3
    // elements, 1 shown: element 2 is a bundle inside the bundle", with 3 - 1 = 2 not shown.
    DatagramEvent event;
    const char* text;
    const char* json;
};

// The array also holds the terminating zero, so rows pass 11 for the whole text; the short bundle
// passes 8 and its line ends at 6f, the "o" of "wo".
const unsigned char kHello[] = "hello world";
// An address padded to four bytes and nothing more, below the decoder's least size of 6.
const unsigned char kShort[] = {'/', 'a', 0, 0};

// The expected JSON uses the raw string delimiter j because the reasons contain a parenthesis
// followed by a quote, which would end a plain raw string early. The last row has no sender and
// size 0: text shows "?" and JSON shows null for both.
TEST(DatagramLine, SaysWhatCameAndWhatToChangeAtTheSender)
{
    using Kind = DatagramEvent::Kind;
    // clang-format off
    const LineCase cases[] = {
        {"no OSC", {Kind::NotOsc, "127.0.0.1", 50123, kHello, 11, 0, 0, 0, false},
         "127.0.0.1:50123 datagram of 11 bytes, no OSC: an OSC packet starts with '/' (a message) or '#' (a "
         "bundle); set the sender to send OSC, or run with another --mode: 68 65 6c 6c 6f 20 77 6f 72 6c 64",
         R"j({"cycle":7,"from":"127.0.0.1:50123","datagram":{"kind":"no OSC","size":11,"bytes":"68 65 6c 6c 6f 20 )j"
         R"j(77 6f 72 6c 64","reason":"an OSC packet starts with '/' (a message) or '#' (a bundle)","hint":"set the )j"
         R"j(sender to send OSC, or run with another --mode"}})j"},
        {"refused", {Kind::MessageRefused, "127.0.0.1", 50123, kShort, 4, 0, 0, 0, false},
         "127.0.0.1:50123 datagram of 4 bytes, refused: the decoder takes messages of 6 to 1518 bytes; check how "
         "the sender writes OSC: 2f 61 00 00",
         nullptr},
        {"a bundle shorter than its head", {Kind::BundleShort, "127.0.0.1", 50123, kHello, 8, 0, 0, 0, false},
         "127.0.0.1:50123 datagram of 8 bytes, refused: a bundle holds at least its 16-byte head; check how the "
         "sender writes OSC: 68 65 6c 6c 6f 20 77 6f",
         nullptr},
        {"nested bundle", {Kind::BundleCut, "10.0.0.2", 9000, kHello, 11, 3, 1, 2, true},
         "10.0.0.2:9000 bundle of 3 elements, 1 shown: element 2 is a bundle inside the bundle, which the walker "
         "does not open; 2 not shown; send the inner bundle's messages in the outer bundle, or on their own",
         R"j({"cycle":7,"from":"10.0.0.2:9000","datagram":{"kind":"bundle cut","size":11,"bytes":"68 65 6c 6c 6f )j"
         R"j(20 77 6f 72 6c 64","elements":3,"shown":1,"stoppedAt":2,"reason":"a bundle inside the bundle, which )j"
         R"j(the walker does not open","hint":"send the inner bundle's messages in the outer bundle, or on their )j"
         R"j(own"}})j"},
        {"too long", {Kind::TooLong, "127.0.0.1", 50123, nullptr, 2000, 0, 0, 0, false},
         "127.0.0.1:50123 datagram of 2000 bytes refused: the receiver takes datagrams of up to 1518 bytes; send "
         "shorter messages, or fewer messages in each bundle",
         R"j({"cycle":7,"from":"127.0.0.1:50123","datagram":{"kind":"too long","size":2000,"reason":"the receiver )j"
         R"j(takes datagrams of up to 1518 bytes","hint":"send shorter messages, or fewer messages in each )j"
         R"j(bundle"}})j"},
        {"too long, size untold", {Kind::TooLong, "", 0, nullptr, 0, 0, 0, 0, false},
         "? datagram refused, its size not told by the system: the receiver takes datagrams of up to 1518 bytes; "
         "send shorter messages, or fewer messages in each bundle",
         R"j({"cycle":7,"from":null,"datagram":{"kind":"too long","size":null,"reason":"the receiver takes )j"
         R"j(datagrams of up to 1518 bytes","hint":"send shorter messages, or fewer messages in each bundle"}})j"},
    };
    // clang-format on
    SentMessage scratch;
    // The scratch message is shared by all rows and both styles, so what one call leaves in it
    // must not show in the next line.
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line;
        AppendDatagramLine(line, c.event, 7, OutputStyle::Text, scratch);
        EXPECT_EQ(line, c.text);
        // AppendDatagramLine adds to the line, so the text has to go before the JSON is written.
        line.clear();
        AppendDatagramLine(line, c.event, 7, OutputStyle::Json, scratch);
        // Comparing a string with a null pointer is undefined, so rows without expected JSON must
        // skip this.
        if (c.json) {
            EXPECT_EQ(line, c.json);
        }
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    }
}

}  // namespace
}  // namespace vantrel::app
