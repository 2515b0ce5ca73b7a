// The command line: what is accepted, and exit code 2 for the rest.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::app {
namespace {

// Puts the program name first, as main would receive it, and returns what ParseCommandLine
// answers: here -1 for an accepted line, 0 for help and 2 for a refused one.
int Parse(std::vector<std::string> words, CommandLine& line)
{
    words.insert(words.begin(), "vantrel");
    std::vector<char*> argv;
    // The pointers go into the strings of words, so the name has to be inserted before this loop:
    // a later insert could move the strings and leave the pointers dangling.
    for (std::string& word : words) argv.push_back(word.data());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), line);
}

TEST(Options, DefaultsAreTheDefaultTree)
{
    CommandLine line;
    ASSERT_EQ(Parse({"run"}, line), -1);
    const RunOptions& options = line.run;
    EXPECT_EQ(options.ip, "0.0.0.0");
    EXPECT_EQ(options.port, 5000);
    EXPECT_EQ(options.mode, 4);
    EXPECT_EQ(options.rate, 1000.0);
    // An option without a default tests as false until it is given; once given it compares with
    // its number, as the next test does with 10 and 2.5.
    EXPECT_FALSE(options.cycles);
    EXPECT_FALSE(options.seconds);
    EXPECT_FALSE(options.json);
    EXPECT_FALSE(options.quiet);
    EXPECT_FALSE(options.keepGoing);
    EXPECT_EQ(options.pluginDir, "");
}

TEST(Options, EveryOptionIsRead)
{
    CommandLine line;
    // Takes values at the edge of their range: 65535 is the highest port, and mode 0 and rate 0
    // are accepted although -1 is refused for both.
    ASSERT_EQ(Parse({"run", "--ip", "127.0.0.1", "--port", "65535", "--mode", "0", "--rate", "0", "--cycles",
                     "10", "--seconds", "2.5", "--json", "--quiet", "--keep-going", "--plugins", "/p"},
                    line),
              -1);
    const RunOptions& options = line.run;
    EXPECT_EQ(options.ip, "127.0.0.1");
    EXPECT_EQ(options.port, 65535);
    EXPECT_EQ(options.mode, 0);
    EXPECT_EQ(options.rate, 0.0);
    EXPECT_EQ(options.cycles, 10);
    EXPECT_EQ(options.seconds, 2.5);
    EXPECT_TRUE(options.json);
    EXPECT_TRUE(options.quiet);
    EXPECT_TRUE(options.keepGoing);
    EXPECT_EQ(options.pluginDir, "/p");
}

TEST(Options, BadCommandLinesExitWithTwo)
{
    // Several rows sit just past an accepted value, such as port 65536 after 65535. A NaN needs
    // its own refusal, since every ordering comparison with it is false and a check for "below 0"
    // lets it through. The rows for save and modules give options that run accepts, or leave out
    // the file name.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"walk"},
        {"run", "--bogus"},
        {"run", "extra"},
        {"run", "--port", "0"},
        {"run", "--port", "65536"},
        {"run", "--port", "-1"},
        {"run", "--port", "abc"},
        {"run", "--port", "50.5"},
        {"run", "--port"},
        {"run", "--mode", "6"},
        {"run", "--mode", "-1"},
        {"run", "--mode", "x"},
        {"run", "--rate", "-1"},
        {"run", "--rate", "nan"},
        {"run", "--rate", "inf"},
        {"run", "--cycles", "0"},
        {"run", "--seconds", "-2"},
        {"run", "--seconds", "nan"},
        {"run", "no-such-project.json"},
        {"save"},
        {"save", "a.json", "--stats"},
        {"save", "a.json", "--port", "0"},
        {"modules", "--port", "5000"},
        {"modules", "extra"},
    };
    for (const auto& words : cases) {
        CommandLine line;
        std::string shown;
        for (const std::string& word : words) shown += word + " ";
        // EXPECT, not ASSERT, so that one wrong row does not hide the rows after it.
        EXPECT_EQ(Parse(words, line), 2) << shown;
    }
}

TEST(Options, CommandsAndWhichTreeOptionsWereGiven)
{
    CommandLine line;
    ASSERT_EQ(Parse({"run", "--port", "6000", "--stats"}, line), -1);
    EXPECT_EQ(line.command, Command::Run);
    const RunOptions& run = line.run;
    EXPECT_EQ(run.projectFile, "");
    EXPECT_TRUE(run.stats);
    // The given flags tell an option that was typed from one left at its default. The value alone
    // cannot tell: below, mode 0 still counts as given.
    EXPECT_FALSE(run.given.ip);
    EXPECT_TRUE(run.given.port);
    EXPECT_FALSE(run.given.mode);

    ASSERT_EQ(Parse({"save", "tree.json", "--ip", "127.0.0.1", "--mode", "0", "--plugins", "/p"}, line), -1);
    EXPECT_EQ(line.command, Command::Save);
    const SaveOptions& save = line.save;
    EXPECT_EQ(save.saveFile, "tree.json");
    EXPECT_EQ(save.ip, "127.0.0.1");
    EXPECT_EQ(save.mode, 0);
    EXPECT_TRUE(save.given.ip);
    EXPECT_FALSE(save.given.port);
    EXPECT_TRUE(save.given.mode);
    EXPECT_EQ(save.pluginDir, "/p");

    ASSERT_EQ(Parse({"modules", "--plugins", "/q"}, line), -1);
    EXPECT_EQ(line.command, Command::Modules);
    EXPECT_EQ(line.modules.pluginDir, "/q");
}

TEST(Options, HelpExitsWithZero)
{
    CommandLine line;
    EXPECT_EQ(Parse({"run", "--help"}, line), 0);
    EXPECT_EQ(Parse({"--help"}, line), 0);
}

// --filter, --time, --summary and --web.
TEST(WatchOptions, AreRead)
{
    CommandLine line;
    ASSERT_EQ(Parse({"run"}, line), -1);
    // A reference into line, so the checks after the second Parse see the new values without
    // fetching them again.
    const RunOptions& options = line.run;
    EXPECT_TRUE(options.filters.empty());
    EXPECT_FALSE(options.time || options.summary || options.web);

    // A repeated --filter adds a pattern, and the patterns keep the order of the command line.
    ASSERT_EQ(Parse({"run", "--filter", "/a/*", "--time", "--filter", "//b", "--summary"}, line), -1);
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
    // A bare number is a port on 127.0.0.1. Otherwise the last colon parts address from port, so
    // "::1:8080" gives "::1" and 8080, and brackets around the address are dropped.
    for (const Case& c :
         {Case{"8080", "127.0.0.1", 8080}, Case{"0", "127.0.0.1", 0}, Case{"0.0.0.0:65535", "0.0.0.0", 65535},
          Case{"192.168.1.20:80", "192.168.1.20", 80}, Case{"::1:8080", "::1", 8080},
          Case{"[::1]:8080", "::1", 8080}, Case{"[fe80::1]:0", "fe80::1", 0}}) {
        SCOPED_TRACE(c.given);
        CommandLine line;
        EXPECT_EQ(Parse({"run", "--web", c.given}, line), -1);
        const RunOptions& options = line.run;
        // Guards the dereferences below; continue lets the remaining addresses still be tried.
        if (!options.web) {
            ADD_FAILURE() << "no --web";
            continue;
        }
        EXPECT_EQ(options.web->address, c.address);
        EXPECT_EQ(options.web->port, c.port);
    }
}
#endif

TEST(WatchOptions, BadOnesExitWithTwo)
{
    std::vector<std::vector<std::string>> cases = {
        {"run", "--filter", "/a/[b"}, {"run", "--filter", "a"}, {"run", "--filter"},
        {"save", "f", "--time"},
#ifdef VANTREL_WEB
        {"run", "--web", "65536"},    {"run", "--web", "x:"},   {"run", "--web", ":80"},
        {"run", "--web", "-1"},       {"run", "--web", "a:b"},  {"run", "--web", ""},
        {"run", "--web", "[]:80"},
#endif
    };
    // Keeps the parser's error messages out of the test output. The loop below uses EXPECT so that
    // the capture is always ended after it.
    testing::internal::CaptureStderr();
    for (const auto& words : cases) {
        CommandLine line;
        // back() needs at least one word, so an empty row like the one in
        // BadCommandLinesExitWithTwo cannot be added here.
        EXPECT_EQ(Parse(words, line), 2) << words.back();
    }
    testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace vantrel::app
