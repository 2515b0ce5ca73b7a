// A sink set to collapse repeats gets, within one cycle, each distinct line
// once and after the cycle how many more times it came; at most 100 distinct
// lines, then one line counting the rest. A sink set to get every line, as
// the tests' captures are, gets every call.
#include "cycle.h"
#include "debug_sink.h"
#include "log_capture.h"
#include "probe_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantrel::CycleRepeats;
using vantrel::test::ProbeChannel;

// Writes its script of lines at each evaluation.
class Chatty : public ProbeChannel {
public:
    Chatty() : ProbeChannel("Chatty") {}
    float GetFloat() override
    {
        for (const Said& said : script) {
            TarvDebugOutput& output = said.output == TarvDebugOutput::Warning  ? debugOutputs->warningOut
                                      : said.output == TarvDebugOutput::Banner ? debugOutputs->bannerOut
                                                                               : debugOutputs->messageOut;
            if (said.value.empty())
                output.ShowDebugMessage(said.text.c_str());
            else
                output.ShowDebugMessage(said.text.c_str(), said.value.c_str());
        }
        return ProbeChannel::GetFloat();
    }

    struct Said {
        std::string text;
        std::string value;
        TarvDebugOutput::Kind output = TarvDebugOutput::Message;
    };
    std::vector<Said> script;
};

// The lines as the sink got them, one string each.
class CollapsedLines {
public:
    CollapsedLines() { vantrel::SetDebugSink(Sink, this, CycleRepeats::Collapsed); }
    ~CollapsedLines() { vantrel::SetDebugSink(nullptr, nullptr); }

    std::vector<std::string> lines;

private:
    static void Sink(const vantrel::DebugLine& line, void* context)
    {
        static_cast<CollapsedLines*>(context)->lines.push_back(std::string(vantrel::OutputName(line.output)) +
                                                               " " + vantrel::FormatDebugLine(line));
    }
};

TEST(CollapsedLines, EachDistinctLineOnceThenItsCountAfterTheCycle)
{
    Chatty chatty;
    for (int i = 0; i < 13; ++i) chatty.script.push_back({"Tagsifter: unknown Type Tag = ", "d"});
    chatty.script.push_back({"Tagsifter: unknown Type Tag = ", "T"});  // another value: another line
    chatty.script.push_back({"Tagsifter: OSC format not understood", ""});
    chatty.script.push_back({"Tagsifter: OSC format not understood", ""});
    vantrel::Cycle cycle;
    cycle.Add({&chatty});

    CollapsedLines sink;
    cycle.Run();
    const std::vector<std::string> expected = {
        "message Tagsifter: unknown Type Tag = d",
        "message Tagsifter: unknown Type Tag = T",
        "message Tagsifter: OSC format not understood",
        "message Tagsifter: unknown Type Tag = d (12 more times in this cycle)",
        "message Tagsifter: OSC format not understood (1 more time in this cycle)",
    };
    EXPECT_EQ(sink.lines, expected);

    // The next cycle keeps an account of its own.
    sink.lines.clear();
    cycle.Run();
    EXPECT_EQ(sink.lines, expected);

    // Outside a cycle nothing is collapsed.
    sink.lines.clear();
    chatty.GetFloat();
    EXPECT_EQ(sink.lines.size(), chatty.script.size());
}

TEST(CollapsedLines, TheSameTextOnAnotherOutputIsAnotherLine)
{
    Chatty chatty;
    chatty.script = {
        {"Wirecatch: socket closed", "", TarvDebugOutput::Message},
        {"Wirecatch: socket closed", "", TarvDebugOutput::Warning},
        {"Wirecatch: socket closed", "", TarvDebugOutput::Banner},
        {"Wirecatch: socket closed", "", TarvDebugOutput::Warning},
    };
    vantrel::Cycle cycle;
    cycle.Add({&chatty});

    CollapsedLines sink;
    cycle.Run();
    const std::vector<std::string> expected = {
        "message Wirecatch: socket closed",
        "warning Wirecatch: socket closed",
        "banner Wirecatch: socket closed",
        "warning Wirecatch: socket closed (1 more time in this cycle)",
    };
    EXPECT_EQ(sink.lines, expected);
}

TEST(CollapsedLines, AtMostAHundredDistinctLinesThenOneLineCountsTheRest)
{
    Chatty chatty;
    for (int i = 0; i < 150; ++i) chatty.script.push_back({"line ", std::to_string(i)});
    chatty.script.push_back({"line ", "0"});    // a repeat of one written
    chatty.script.push_back({"line ", "149"});  // a repeat of one not written
    vantrel::Cycle cycle;
    cycle.Add({&chatty});

    CollapsedLines sink;
    cycle.Run();
    ASSERT_EQ(sink.lines.size(), 102u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(sink.lines[static_cast<std::size_t>(i)], "message line " + std::to_string(i));
    EXPECT_EQ(sink.lines[100], "message line 0 (1 more time in this cycle)");
    EXPECT_EQ(
        sink.lines[101],
        "warning 51 more lines in this cycle not written: at most 100 different lines are written per cycle");
}

TEST(CollapsedLines, ASinkOfEveryLineGetsEveryCall)
{
    Chatty chatty;
    for (int i = 0; i < 300; ++i) chatty.script.push_back({"Tagsifter: unknown Type Tag = ", "d"});
    vantrel::Cycle cycle;
    cycle.Add({&chatty});

    vantrel::test::LogCapture log;
    cycle.Run();
    EXPECT_EQ(log.Texts(), std::vector<std::string>(300, "message Tagsifter: unknown Type Tag = d"));
}

}  // namespace
