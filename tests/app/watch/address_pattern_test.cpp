// The address matcher of --filter and of the live page's filter box: the
// OSC 1.0 wildcards, parts, "//" at any depth, and the patterns refused.
#include "address_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel::app {
namespace {

struct MatchCase {
    const char* pattern;
    const char* address;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.pattern << " against " << c.address; }

class PatternMatches : public testing::TestWithParam<MatchCase> {};

// The matcher keeps one bit per position, 0 to the length, in 64-bit words:
// addresses whose end is the last bit of a word or the first of the next.
const std::string kEndsInFirstWord = "/" + std::string(62, 'a');   // 63 characters
const std::string kEndsInSecondWord = "/" + std::string(63, 'a');  // 64
const std::string kPastSecondWord = "/" + std::string(127, 'a');   // 128
const std::string kLongestAddress = "/" + std::string(AddressPattern::kMaxAddress - 1, 'a');

TEST_P(PatternMatches, AsTheTableSays)
{
    const MatchCase& c = GetParam();
    std::string error;
    std::optional<AddressPattern> pattern = AddressPattern::Parse(c.pattern, &error);
    ASSERT_TRUE(pattern) << error;
    EXPECT_EQ(pattern->Matches(c.address), c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatternMatches,
    testing::Values(
        // Plain characters match themselves, the whole address.
        MatchCase{"/mixer/fader", "/mixer/fader", true}, MatchCase{"/mixer/fader", "/mixer/fader2", false},
        MatchCase{"/mixer/fader", "/mixer", false}, MatchCase{"/mixer", "/mixer/fader", false},
        MatchCase{"/", "/", true}, MatchCase{"/", "/a", false},
        // ? is one character, never a /.
        MatchCase{"/ch?", "/ch1", true}, MatchCase{"/ch?", "/ch", false}, MatchCase{"/ch?", "/ch12", false},
        MatchCase{"/a?b", "/a/b", false},
        // * is any run within one part, the empty one too.
        MatchCase{"/mixer/*", "/mixer/fader", true}, MatchCase{"/mixer/*", "/mixer/", true},
        MatchCase{"/mixer/*", "/mixer/fader/1", false}, MatchCase{"/*/fader", "/mixer/fader", true},
        MatchCase{"/*", "/a/b", false}, MatchCase{"/*/*", "/a/b", true}, MatchCase{"/f*r", "/fader", true},
        MatchCase{"/f*r", "/faders", false},
        MatchCase{"/*a*a*a*b", "/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        MatchCase{"/*a*a*a*b", "/xaxxaxxxab", true}, MatchCase{"/**x", "/abx", true},
        // [...]: a listed character, a range, a negated list; - at an end is plain.
        MatchCase{"/ch[123]", "/ch2", true}, MatchCase{"/ch[123]", "/ch4", false},
        MatchCase{"/ch[1-3]", "/ch3", true}, MatchCase{"/ch[1-3]", "/ch0", false},
        MatchCase{"/ch[!1-3]", "/ch4", true}, MatchCase{"/ch[!1-3]", "/ch2", false},
        MatchCase{"/a[!x]b", "/a/b", false}, MatchCase{"/[a-]", "/-", true}, MatchCase{"/[-a]", "/-", true},
        MatchCase{"/[!-]", "/-", false}, MatchCase{"/[a-cx-z]", "/y", true},
        MatchCase{"/[a-cx-z]", "/m", false},
        // {...}: one of the alternatives; {} and an empty alternative stand for no characters.
        MatchCase{"/{foo,bar}", "/bar", true}, MatchCase{"/{foo,bar}", "/baz", false},
        MatchCase{"/{foo,foobar}/x", "/foobar/x", true}, MatchCase{"/x{}", "/x", true},
        MatchCase{"/x{,s}", "/xs", true}, MatchCase{"/x{,s}", "/x", true}, MatchCase{"/{a}", "/a", true},
        MatchCase{"/synth/{1,2}/[a-f]*", "/synth/2/freq", true},
        MatchCase{"/synth/{1,2}/[a-f]*", "/synth/3/freq", false},
        // Empty parts are parts.
        MatchCase{"/a//b", "/a//b", true}, MatchCase{"/a//b", "/a/b", false},
        MatchCase{"/a/*/b", "/a//b", true},
        // A leading // is any depth, the top included.
        MatchCase{"//fader", "/fader", true}, MatchCase{"//fader", "/mixer/3/fader", true},
        MatchCase{"//fader", "/mixer/xfader", false}, MatchCase{"//fader", "/fader/x", false},
        MatchCase{"//ch/*", "/desk/ch/1", true}, MatchCase{"//*", "/a/b/c", true},
        // Bytes beyond ASCII are characters like the others.
        MatchCase{"/caf\xc3\xa9", "/caf\xc3\xa9", true}, MatchCase{"/caf??", "/caf\xc3\xa9", true},
        // At the bounds of the matcher's words, with each kind of token last.
        MatchCase{"/*", kEndsInFirstWord.c_str(), true}, MatchCase{"/*", kEndsInSecondWord.c_str(), true},
        MatchCase{"/*", kPastSecondWord.c_str(), true}, MatchCase{"/*", kLongestAddress.c_str(), true},
        MatchCase{"/*a", kEndsInSecondWord.c_str(), true}, MatchCase{"/*?", kEndsInSecondWord.c_str(), true},
        MatchCase{"/*[a]", kEndsInSecondWord.c_str(), true},
        MatchCase{"/*{a,aa}", kEndsInSecondWord.c_str(), true},
        MatchCase{"/*b", kEndsInSecondWord.c_str(), false}, MatchCase{"/*a", kEndsInFirstWord.c_str(), true},
        MatchCase{"//*a", kEndsInSecondWord.c_str(), true}, MatchCase{"/*a", kLongestAddress.c_str(), true}));

TEST(PatternMatches, AnAddressLongerThanTheLimitNeverMatches)
{
    std::string error;
    std::optional<AddressPattern> all = AddressPattern::Parse("/*", &error);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->Matches(("/" + std::string(AddressPattern::kMaxAddress - 1, 'a')).c_str()));
    EXPECT_FALSE(all->Matches(("/" + std::string(AddressPattern::kMaxAddress, 'a')).c_str()));
}

struct RefusedCase {
    const char* pattern;
    const char* reason;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.pattern; }

class PatternRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(PatternRefused, WithItsReason)
{
    std::string error;
    EXPECT_FALSE(AddressPattern::Parse(GetParam().pattern, &error));
    EXPECT_EQ(error, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatternRefused,
    testing::Values(RefusedCase{"", "a pattern starts with /"},
                    RefusedCase{"mixer/*", "a pattern starts with /"},
                    RefusedCase{"/ch[12", "unbalanced [: no ] in the same part"},
                    RefusedCase{"/ch[1/2]", "unbalanced [: no ] in the same part"},
                    RefusedCase{"/ch12]", "unbalanced ]: no [ before it"},
                    RefusedCase{"/{foo,bar", "unbalanced {: no } in the same part"},
                    RefusedCase{"/{foo/bar}", "unbalanced {: no } in the same part"},
                    RefusedCase{"/foo}", "unbalanced }: no { before it"},
                    RefusedCase{"/{a,{b}}", "only plain characters and commas inside {...}"},
                    RefusedCase{"/{a*,b}", "only plain characters and commas inside {...}"},
                    RefusedCase{"/[]", "an empty [] matches nothing"},
                    RefusedCase{"/[!]", "an empty [] matches nothing"},
                    RefusedCase{"/[z-a]", "the range z-a runs backwards"}));

TEST(AddressFilterTest, AnyPatternLetsAMessageThrough)
{
    AddressFilter filter;
    std::string error;
    EXPECT_TRUE(filter.Matches("/anything"));
    ASSERT_TRUE(filter.Add("/mixer/*", &error));
    ASSERT_TRUE(filter.Add("//go", &error));
    EXPECT_FALSE(filter.Add("/[", &error));
    EXPECT_TRUE(filter.Matches("/mixer/fader"));
    EXPECT_TRUE(filter.Matches("/cue/3/go"));
    EXPECT_FALSE(filter.Matches("/cue/3/stop"));
    EXPECT_FALSE(filter.Matches(""));
}

}  // namespace
}  // namespace vantrel::app
