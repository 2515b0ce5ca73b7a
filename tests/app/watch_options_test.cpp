// --filter, --time, --summary and --web on the command line.
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::app {
namespace {

// Returns what ParseOptions returns: these tests expect -1 for a command line that is accepted and
// 2 for one that is refused. The words are taken by value because argv points into them, so they
// must outlive the call. No null pointer ends argv here; its length alone bounds it.
int Parse(std::vector<std::string> words, RunOptions& options)
{
    // The program name has to go in before the pointers are collected, since inserting moves the
    // strings.
    words.insert(words.begin(), "vantrel");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), options);
}

TEST(WatchOptions, AreRead)
{
    RunOptions options;
    ASSERT_EQ(Parse({"run"}, options), -1);
    EXPECT_TRUE(options.filters.empty());
    EXPECT_FALSE(options.time || options.summary || options.web);

    ASSERT_EQ(Parse({"run", "--filter", "/a/*", "--time", "--filter", "//b", "--summary"}, options), -1);
    EXPECT_EQ(options.filters, (std::vector<std::string>{"/a/*", "//b"}));
    EXPECT_TRUE(options.time);
    EXPECT_TRUE(options.summary);
}

#ifdef VANTREL_WEB
TEST(WatchOptions, WebTakesAPortAndAnAddress)
{
    struct Case {
        const char* given;
        const char* address;
        int port;
    };
    // A bare port gets the loopback address, and 0 and 65535 are the two ends of the accepted
    // range.
    for (const Case& c : {Case{"8080", "127.0.0.1", 8080}, Case{"0", "127.0.0.1", 0},
                          Case{"0.0.0.0:65535", "0.0.0.0", 65535}, Case{"192.168.1.20:80", "192.168.1.20", 80}}) {
        RunOptions options;
        ASSERT_EQ(Parse({"run", "--web", c.given}, options), -1) << c.given;
        ASSERT_TRUE(options.web) << c.given;
        EXPECT_EQ(options.web->address, c.address);
        EXPECT_EQ(options.web->port, c.port);
    }
}
#endif

TEST(WatchOptions, BadOnesExitWithTwo)
{
    std::vector<std::vector<std::string>> cases = {
        {"run", "--filter", "/a/[b"}, {"run", "--filter", "a"}, {"run", "--filter"}, {"save", "f", "--time"},
#ifdef VANTREL_WEB
        {"run", "--web", "65536"}, {"run", "--web", "x:"}, {"run", "--web", ":80"}, {"run", "--web", "-1"},
        {"run", "--web", "a:b"}, {"run", "--web", ""},
#endif
    };
    // What the parser writes to stderr is caught and dropped, as only the return value matters
    // here.
    testing::internal::CaptureStderr();
    for (const auto& words : cases) {
        RunOptions options;
        EXPECT_EQ(Parse(words, options), 2) << words.back();
    }
    testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace vantrel::app
