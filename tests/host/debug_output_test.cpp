// The debug outputs: each of the four forms on each of the three outputs
// reaches the sink as one line with its parts.
#include "debug_sink.h"
#include "log_capture.h"
#include "probe_channel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vantrel::DebugForm;
using vantrel::test::CapturedLine;
using vantrel::test::LogCapture;

// Sends lines through a channel's debugOutputs while a LogCapture acts as the sink, then checks
// the captured parts of each line and the text joined from them. A table pairs each output kind
// with its name and a function that picks that output from a channel's set, so one test body
// serves them all. Each capture is created before the lines it checks are sent. Formatting is also
// tested alone, on DebugLine values built by hand.
struct Output {
    TarvDebugOutput::Kind kind;
    const char* name;
    // A plain function pointer, to which the captureless lambdas of the table convert. It returns
    // a reference, so the lines go through the channel's own output and not a copy.
    const TarvDebugOutput& (*of)(const TarvDebugOutputs&);
};

const Output kOutputs[] = {
    {TarvDebugOutput::Message, "message",
     [](const TarvDebugOutputs& o) -> const TarvDebugOutput& { return o.messageOut; }},
    {TarvDebugOutput::Banner, "banner",
     [](const TarvDebugOutputs& o) -> const TarvDebugOutput& { return o.bannerOut; }},
    {TarvDebugOutput::Warning, "warning",
     [](const TarvDebugOutputs& o) -> const TarvDebugOutput& { return o.warningOut; }},
};

TEST(DebugOutputs, EveryFormOnEveryOutputIsOneLineWithItsParts)
{
    vantrel::test::ProbeChannel channel("Probe");
    for (const Output& output : kOutputs) {
        SCOPED_TRACE(output.name);
        // A new capture for each output, so the indexes below start at 0 and no line of the round
        // before is counted.
        LogCapture log;
        const TarvDebugOutput& out = output.of(*channel.debugOutputs);
        out.ShowDebugMessage("Probe: plain ");
        out.ShowDebugMessage("Port = ", 5000);
        out.ShowDebugMessage("IP = ", "127.0.0.1");
        out.ShowDebugMessage("value ", 1.5f);
        out.ShowDebugMessage("negative ", -10040);

        EXPECT_EQ(log.lines.size(), 5u);
        // EXPECT_EQ lets the test go on after a wrong count, so this leaves the round before
        // lines[4] could be read out of bounds. The remaining outputs are still tested, which an
        // ASSERT_EQ would prevent.
        if (log.lines.size() != 5u) continue;
        for (const CapturedLine& line : log.lines) EXPECT_EQ(line.output, output.kind);
        EXPECT_EQ(log.lines[0].text, "Probe: plain ");
        EXPECT_EQ(log.lines[0].form, DebugForm::Text);
        EXPECT_EQ(log.lines[1].text, "Port = ");
        EXPECT_EQ(log.lines[1].form, DebugForm::Int);
        EXPECT_EQ(log.lines[1].intValue, 5000);
        EXPECT_EQ(log.lines[2].form, DebugForm::String);
        EXPECT_EQ(log.lines[2].stringValue, "127.0.0.1");
        EXPECT_EQ(log.lines[3].form, DebugForm::Float);
        EXPECT_EQ(log.lines[3].floatValue, 1.5f);
        EXPECT_EQ(log.lines[4].intValue, -10040);

        const std::string prefix = std::string(output.name) + " ";
        EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                                   prefix + "Probe: plain ",  // trailing blank kept
                                   prefix + "Port = 5000",
                                   prefix + "IP = 127.0.0.1",
                                   prefix + "value 1.5",
                                   prefix + "negative -10040",
                               }));
        EXPECT_EQ(log.On(output.kind).size(), 5u);
    }
}

TEST(DebugOutputs, LineFormatting)
{
    // A String line with a null pointer must still format: the name stays and a fixed text takes
    // the place of the value.
    vantrel::DebugLine nullText{TarvDebugOutput::Message, "name ", DebugForm::String, 0, nullptr, 0.0f};
    EXPECT_EQ(vantrel::FormatDebugLine(nullText), "name (null)");

    // Floats in the shortest form that reads back the same.
    struct Case {
        float value;
        const char* text;
    };
    // 0.1f is not exactly 0.1, but "0.1" reads back as the same float, so longer digits such as
    // 0.100000001 would fail.
    const Case cases[] = {
        {1000.0f, "1000"}, {0.1f, "0.1"}, {-3.0f, "-3"}, {-111.0f, "-111"}, {1e-7f, "1e-07"}};
    for (const Case& c : cases) {
        vantrel::DebugLine line{TarvDebugOutput::Message, "x=", DebugForm::Float, 0, nullptr, c.value};
        EXPECT_EQ(vantrel::FormatDebugLine(line), std::string("x=") + c.text);
    }
}

TEST(DebugOutputs, EachChannelReachesTheSameSink)
{
    vantrel::test::ProbeChannel first("First");
    Tarv_TextChannel second;
    LogCapture log;
    first.debugOutputs->warningOut.ShowDebugMessage("First: lost ", 3);
    second.debugOutputs->messageOut.ShowDebugMessage("text");
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"warning First: lost 3", "message text"}));
    EXPECT_EQ(log.On(TarvDebugOutput::Banner).size(), 0u);
}

}  // namespace
