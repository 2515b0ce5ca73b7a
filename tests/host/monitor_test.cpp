// The host's Monitor channel: what it reads from its slots and hands its sink.
#include "monitor.h"

#include "channel_types.h"
#include "cycle_clock.h"
#include "evaluation.h"
#include "links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

// Drives a Monitor channel through its links and checks the report it hands to its sink. The
// fixture links host channels to the monitor's slots, CallChannel makes the monitor read them, and
// Record copies the report into a Seen that the tests compare. Mode 4 brings the address and
// arguments into the report, while the tests of other modes look at the output slot instead.
// Several tests call twice with links changed in between, so that anything kept from the first
// call would show in the second.
struct Seen {
    int calls = 0;
    int mode = 0;
    std::string sender;
    std::string address;
    std::vector<std::string> arguments;  // "i:1", "s:a"
    // Starts as a marker, so a report without an output text can be told from one with an empty
    // text. Record leaves this field alone when the pointer is null, whereas it sets received anew
    // at each call.
    std::string outputText = "(none)";
    std::vector<float> outputValues;
    std::string received = "(none)";  // "address types"
};

// The context is the Seen given to SetSink. Texts and values are copied into its own strings and
// vectors, so the tests don't depend on how long the report's pointers stay valid.
void Record(const MonitorReport& report, void* context)
{
    auto& seen = *static_cast<Seen*>(context);
    ++seen.calls;
    seen.mode = report.mode;
    seen.sender = std::string(report.senderIp) + ":" + std::to_string(static_cast<int>(report.senderPort));
    seen.address = report.address;
    seen.arguments.clear();
    for (int i = 0; i < report.argumentCount; ++i) {
        const MonitorArgument& a = report.arguments[i];
        // The text is read only for the tag s. Other values are cut to whole numbers, so 2.0f
        // under the tag f becomes "f:2" and a fraction would be lost.
        seen.arguments.push_back(
            std::string(1, a.tag) + ":" +
            (a.tag == 's' ? std::string(a.text) : std::to_string(static_cast<int>(a.value))));
    }
    if (report.outputText) seen.outputText = report.outputText;
    seen.received = report.receivedAddress
                        ? std::string(report.receivedAddress) + " " + report.receivedTypeTags
                        : "(none)";
    seen.outputValues.assign(report.outputValues, report.outputValues + report.outputValueCount);
}

class Monitor : public testing::Test {
protected:
    Monitor() : monitor(MakeHostChannel("Monitor"))
    {
        // The report goes to the fixture's own seen, which is declared before monitor and
        // therefore destroyed after it.
        static_cast<MonitorChannel&>(*monitor).SetSink(Record, &seen);
    }

    // Makes a channel, links it at the slot and keeps it until the fixture ends, even when a later
    // link replaces it. Callers cast the result without a check, so the type name must match the
    // class they cast to.
    Tarv_Channel& Add(const char* type, int slot)
    {
        channels.push_back(MakeHostChannel(type));
        std::string error;
        EXPECT_TRUE(Link(*monitor, slot, *channels.back(), &error)) << error;
        return *channels.back();
    }
    Tarv_TextChannel& AddText(int slot, const char* text)
    {
        auto& channel = static_cast<Tarv_TextChannel&>(Add("Text", slot));
        channel.SetText(text);
        return channel;
    }
    void AddValue(int slot, float value)
    {
        static_cast<Quen_FloatChannel&>(Add("Value", slot)).SetFloat(value);
    }

    // Cuts the links while both ends exist. Members are destroyed in reverse order, so the linked
    // channels would otherwise go before the monitor that is linked to them.
    ~Monitor() override { UnlinkAll(*monitor); }

    Seen seen;
    ChannelPtr monitor;
    std::vector<ChannelPtr> channels;
};

TEST_F(Monitor, ReadsTheArgumentsInTagOrderFromTheirOwnLists)
{
    AddValue(kMonitorMode, 4.0f);
    AddText(kMonitorSenderIp, "10.1.2.3");
    AddValue(kMonitorSenderPort, 4000.0f);
    AddText(kMonitorAddress, "/mix");
    // Texts and values are counted apart: s takes "a", i takes 1, f takes 2, then s takes "b" and
    // f takes 3. No tag is left for the third text.
    AddText(kMonitorTypeTags, ",sifx,sf");
    for (const char* text : {"a", "b", "unused"}) AddText(kMonitorTextArgs, text);
    for (float value : {1.0f, 2.0f, 3.0f}) AddValue(kMonitorValueArgs, value);

    // Starts a new cycle, so the mark checked below belongs to the call that follows.
    AdvanceCycle();
    monitor->CallChannel();
    EXPECT_TRUE(EvaluatedThisCycle(*monitor));
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.mode, 4);
    EXPECT_EQ(seen.sender, "10.1.2.3:4000");
    EXPECT_EQ(seen.address, "/mix");
    // Unknown tags and a second comma take no argument, as in the decoder.
    EXPECT_EQ(seen.arguments, (std::vector<std::string>{"s:a", "i:1", "f:2", "s:b", "f:3"}));
}

TEST_F(Monitor, LeavesOutArgumentsWithoutAChannelAndReadsNothingUnlinked)
{
    AddValue(kMonitorMode, 4.0f);
    // Three tags but a single value channel: the first i takes 9, while the second i and the s are
    // dropped from the list, not reported as zero or empty.
    AddText(kMonitorTypeTags, ",iis");
    AddValue(kMonitorValueArgs, 9.0f);
    monitor->CallChannel();
    EXPECT_EQ(seen.arguments, (std::vector<std::string>{"i:9"}));
    EXPECT_EQ(seen.address, "");
    EXPECT_EQ(seen.sender, ":0");
}

TEST_F(Monitor, ReadsTheModesOutputAsTheReceiverReadsTheMode)
{
    AddValue(kMonitorMode, 2.9f);  // truncated, as the receiver does
    auto& vector = static_cast<Tarv_ValueVectorChannel&>(Add("Value Vector", kMonitorModeOutput));
    vector.SetVector(1.0f, 2.0f, 3.0f);
    monitor->CallChannel();
    EXPECT_EQ(seen.mode, 2);
    EXPECT_EQ(seen.outputValues, (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(seen.outputText, "(none)");
    EXPECT_TRUE(seen.arguments.empty());
}

TEST_F(Monitor, AnUnlinkedModeIsModeZeroAndATextOutputIsItsText)
{
    AddText(kMonitorModeOutput, "hello");
    // Linked, yet expected to stay out of the report, because with mode 0 the monitor reads the
    // output slot and not the address.
    AddText(kMonitorAddress, "/not/read");
    monitor->CallChannel();
    EXPECT_EQ(seen.mode, 0);
    EXPECT_EQ(seen.outputText, "hello");
    EXPECT_EQ(seen.address, "");
}

// The output slot's kind is kept between calls: a new link must be read anew.
TEST_F(Monitor, ReadsTheOutputOfAModeAgainOnceItIsLinkedAnew)
{
    AddValue(kMonitorMode, 1.0f);
    AddValue(kMonitorModeOutput, 7.0f);
    monitor->CallChannel();
    EXPECT_EQ(seen.outputValues, (std::vector<float>{7.0f}));

    AddText(kMonitorModeOutput, "now a text");  // replaces the Value channel
    // If the kind found by the first call outlived the new link, this call would treat the text
    // channel as a value.
    monitor->CallChannel();
    EXPECT_EQ(seen.outputText, "now a text");
    EXPECT_TRUE(seen.outputValues.empty());
}

// So are the channels of the other slots: a link made or undone between two
// calls shows in the second.
TEST_F(Monitor, ReadsItsSlotsAgainOnceTheyAreLinkedAnew)
{
    AddValue(kMonitorMode, 4.0f);
    AddText(kMonitorSenderIp, "10.0.0.1");
    AddValue(kMonitorSenderPort, 1000.0f);
    AddText(kMonitorAddress, "/first");
    // The tags ask for two arguments that have no channels yet, so the first report lists none.
    // This channel stays linked, and the second call finds both arguments under the same tags.
    AddText(kMonitorTypeTags, ",is");
    monitor->CallChannel();
    EXPECT_EQ(seen.sender, "10.0.0.1:1000");
    EXPECT_EQ(seen.address, "/first");
    EXPECT_TRUE(seen.arguments.empty());

    AddText(kMonitorSenderIp, "10.0.0.2");
    AddValue(kMonitorSenderPort, 2000.0f);
    AddText(kMonitorAddress, "/second");
    AddValue(kMonitorValueArgs, 5.0f);
    AddText(kMonitorTextArgs, "t");
    monitor->CallChannel();
    EXPECT_EQ(seen.sender, "10.0.0.2:2000");
    EXPECT_EQ(seen.address, "/second");
    EXPECT_EQ(seen.arguments, (std::vector<std::string>{"i:5", "s:t"}));

    // The channels live on in the fixture, so a monitor that still held them would report the old
    // values here.
    UnlinkAll(*monitor);
    monitor->CallChannel();
    EXPECT_EQ(seen.mode, 0);
    EXPECT_EQ(seen.sender, ":0");
    EXPECT_EQ(seen.address, "");
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct ReceivedCase {
    const char* name;
    const char* address;  // what the decoder wrote
    bool linkMessage;
    std::string received;
};

// Monitor already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MonitorReceived : public Monitor, public testing::WithParamInterface<ReceivedCase> {};

TEST_P(MonitorReceived, ReadsTheMessageItselfOnlyWhenTheDecoderDidNotUnderstandIt)
{
    const ReceivedCase& c = GetParam();
    AddValue(kMonitorMode, 4.0f);
    AddText(kMonitorAddress, c.address);
    AddText(kMonitorTypeTags, ",T");
    if (c.linkMessage) {
        // The length is given because the bytes contain zeros: nine characters and three zeros
        // make 12, then the tags with two zeros make 16.
        const std::string message("/toggle/1\0\0\0,T\0\0", 16);
        static_cast<Tarv_BufferChannel&>(Add("Buffer", kMonitorMessage))
            .SetData(message.data(), static_cast<std::uint32_t>(message.size()));
    }
    monitor->CallChannel();
    EXPECT_EQ(seen.received, c.received);
    EXPECT_EQ(seen.address, c.address);  // the decoder's channel stays what it wrote
}

// Only the first case meets both conditions, the decoder's "NOT UNDERSTOOD" in the address slot
// and a linked message. Each of the others lacks one of them and expects no received text.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorReceived,
    testing::Values(ReceivedCase{"NotUnderstood", "NOT UNDERSTOOD", true, "/toggle/1 ,T"},
                    ReceivedCase{"Understood", "/toggle/1", true, "(none)"},
                    ReceivedCase{"NoMessageLinked", "NOT UNDERSTOOD", false, "(none)"}),
    [](const testing::TestParamInfo<ReceivedCase>& info) { return std::string(info.param.name); });

TEST_F(Monitor, WithoutASinkOnlyMarksItself)
{
    // Takes away the sink set by the fixture, so the call must do without one and still count as
    // an evaluation.
    static_cast<MonitorChannel&>(*monitor).SetSink(nullptr, nullptr);
    AdvanceCycle();
    monitor->CallChannel();
    EXPECT_TRUE(EvaluatedThisCycle(*monitor));
    EXPECT_EQ(seen.calls, 0);
}

}  // namespace
}  // namespace vantrel
