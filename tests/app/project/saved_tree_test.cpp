// The default tree saved as a project file and run from it: the same tree,
// the same output; and --ip, --port and --mode on a project's first receiver.
#include "default_tree.h"
#include "output_format.h"
#include "receiver_settings.h"

#include "log_capture.h"
#include "module_loader.h"
#include "monitor.h"
#include "osc_bytes.h"
#include "project_file.h"
#include "temp_path.h"
#include "test_ports.h"
#include "udp_peer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace vantrel::app {
namespace {

using nlohmann::json;
using test::FreeUdpPort;
using test::OscBundle;
using test::OscMessage;

// The tree as JSON in memory, so that two trees can be compared by value with ==. A failure is
// recorded with EXPECT because ASSERT cannot be used in a function that returns a value.
json Saved(const Tree& tree)
{
    json project;
    std::string error;
    EXPECT_TRUE(SaveProject(tree, &project, &error)) << error;
    return project;
}

void CollectLine(const MonitorReport& report, void* context)
{
    std::string line;
    FormatReport(line, report, 0, OutputStyle::Text);
    // `context` must be the vector handed to SetSink along with this function.
    static_cast<std::vector<std::string>*>(context)->push_back(line);
}

// Runs the tree's first cycle (it binds), sends `datagrams` from `peer`, and
// runs cycles until `expected` lines were shown, then a few more.
std::vector<std::string> Shown(Tree& tree, test::UdpPeer& peer, int port,
                               const std::vector<std::string>& datagrams, std::size_t expected)
{
    // The sinks keep the address of this local, so a tree must not run again after this function
    // returns unless it gets a new sink. The callers keep to that: one tree is destroyed right
    // afterwards and the other is not run again.
    std::vector<std::string> lines;
    // Monitors are found by kind, not by id, so this works for a loaded tree as well as for a
    // built one.
    for (const Tree::Node& node : tree.Nodes())
        if (node.kind == "Monitor")
            static_cast<MonitorChannel*>(node.channel.get())->SetSink(CollectLine, &lines);
    // Must precede the sends, as there is no socket to receive them before this cycle.
    tree.TheCycle().Run();
    for (const std::string& datagram : datagrams) EXPECT_TRUE(peer.Send(port, datagram));
    for (int i = 0; i < 3000 && lines.size() < expected; ++i) {
        tree.TheCycle().Run();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Gives surplus lines a chance to appear, which the callers' exact comparison would then
    // reject.
    for (int i = 0; i < 20; ++i) tree.TheCycle().Run();
    return lines;
}

class SavedTree : public testing::Test {
protected:
    // Removing a file that was never written is no error, so a test that fails before saving still
    // ends cleanly.
    void TearDown() override { std::filesystem::remove(path); }

    test::LogCapture log;
    // Named after the running test, for instance EveryModeRoundTrips.json, so that tests run in
    // parallel do not overwrite each other's file.
    std::string path =
        test::TempPath(testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(".json"));
};

TEST_F(SavedTree, LoadsBackAsTheSameTreeAndShowsTheSameLines)
{
    const int port = FreeUdpPort();
    // One peer serves both trees, which keeps the sender's port in the lines the same for each.
    test::UdpPeer peer;
    ASSERT_TRUE(peer.Bound());
    // These make 1 + 2 + 0 + 1 = 4 lines; "not osc" adds none.
    const std::vector<std::string> datagrams = {
        OscMessage("/one", {1, 2.5f, std::string("x")}),
        OscBundle({OscMessage("/two", {}), OscMessage("/three", {3})}),
        "not osc",
        OscBundle({OscMessage("/four", {std::string("a"), std::string("b")})}),
    };

    std::string error;
    json original;
    std::vector<std::string> fromDefault;
    {
        // The block ends this tree, and with it its socket, before the loaded tree binds the same
        // port.
        Tree tree(DefaultPluginDir());
        ASSERT_TRUE(BuildDefaultTree(tree, {"127.0.0.1", port, 4}, &error)) << error;
        // Saved before any cycle has run, as the loaded tree is below, so that values left by
        // received messages cannot make the two differ.
        original = Saved(tree);
        ASSERT_TRUE(SaveProjectFile(tree, path, &error)) << error;
        fromDefault = Shown(tree, peer, port, datagrams, 4);
    }
    Tree loaded(DefaultPluginDir());
    ASSERT_TRUE(LoadProjectFile(path, loaded, &error)) << error;
    EXPECT_EQ(Saved(loaded), original);
    // Fourteen channels plus two for each argument index. A channel added to the default tree has
    // to be counted here.
    ASSERT_EQ(original["channels"].size(), 14u + 2 * kArgumentChannels);

    const std::string from = "127.0.0.1:" + std::to_string(peer.Port());
    // Checked against literal text first: comparing the two trees only with each other would miss
    // an error that both share. "/two" has no arguments, so its type tag is the bare comma.
    EXPECT_EQ(fromDefault,
              (std::vector<std::string>{from + " /one ,ifs 1 2.5 \"x\"", from + " /two ,",
                                        from + " /three ,i 3", from + " /four ,ss \"a\" \"b\""}));
    EXPECT_EQ(Shown(loaded, peer, port, datagrams, 4), fromDefault);
}

TEST_F(SavedTree, EveryModeRoundTrips)
{
    for (int mode = 0; mode <= 5; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        std::string error;
        json original;
        {
            Tree tree(DefaultPluginDir());
            // No cycle runs in this test, so nothing binds and the address need not belong to this
            // machine. The port varies with the mode, 7003 for mode 3, so each round saves
            // different values.
            ASSERT_TRUE(BuildDefaultTree(tree, {"10.1.2.3", 7000 + mode, mode}, &error)) << error;
            original = Saved(tree);
            ASSERT_TRUE(SaveProjectFile(tree, path, &error)) << error;
        }
        Tree loaded(DefaultPluginDir());
        ASSERT_TRUE(LoadProjectFile(path, loaded, &error)) << error;
        EXPECT_EQ(Saved(loaded), original);
    }
}

// A project with one receiver, its slots 0 to 2 as given.
json ReceiverProject(const json& receiverLinks, const json& more)
{
    // json::array is spelled out because nlohmann::json turns a braced list of string-led pairs
    // into an object.
    json channels = json::array({{{"id", "rx"}, {"module", "Wirecatch"}, {"links", receiverLinks}}});
    for (const json& channel : more) channels.push_back(channel);
    return {{"version", 1}, {"channels", channels}, {"cycle", json::array({{{"channel", "rx"}}})}};
}

float ValueAt(Tree& tree, const std::string& id)
{
    // Unchecked: `id` must name an existing channel that holds a float.
    return static_cast<Quen_FloatChannel*>(tree.Find(id))->GetFloat();
}

TEST(ReceiverOverrides, MakeTheMissingChannelsAndSetOnlyWhatIsGiven)
{
    test::LogCapture log;
    const json linked = ReceiverProject(
        json::array(
            {{{"slot", 0}, {"to", "ip"}}, {{"slot", 1}, {"to", "port"}}, {{"slot", 2}, {"to", "mode"}}}),
        json::array({{{"id", "ip"}, {"type", "Text"}, {"text", "10.0.0.1"}},
                     {{"id", "port"}, {"type", "Value"}, {"value", 6000}},
                     {{"id", "mode"}, {"type", "Value"}, {"value", 0}}}));
    std::string error;
    {
        Tree tree(DefaultPluginDir());
        ASSERT_TRUE(LoadProject(linked, tree, &error)) << error;
        // Fields left unset must leave their channels alone: with only the port given, 6000
        // becomes 6001 while address and mode keep the project's values.
        ReceiverOverrides overrides;
        overrides.port = 6001;
        ASSERT_TRUE(ApplyReceiverOverrides(tree, overrides, &error)) << error;
        EXPECT_EQ(ValueAt(tree, "port"), 6001.0f);
        EXPECT_EQ(ValueAt(tree, "mode"), 0.0f);
        EXPECT_STREQ(static_cast<Tarv_TextChannel*>(tree.Find("ip"))->GetText(), "10.0.0.1");
        // The receiver and its three linked channels: nothing is added where a channel to set
        // already exists.
        EXPECT_EQ(tree.Nodes().size(), 4u);
        EXPECT_EQ(ReceiverPort(tree), 6001);
    }
    {
        const int port = FreeUdpPort();
        Tree tree(DefaultPluginDir());
        ASSERT_TRUE(LoadProject(ReceiverProject(json::array(), json::array()), tree, &error)) << error;
        // Without a channel at slot 1 there is no port to read, which is reported as nullopt and
        // not as 0.
        EXPECT_EQ(ReceiverPort(tree), std::nullopt);
        ASSERT_TRUE(ApplyReceiverOverrides(tree, {"127.0.0.1", port, 0}, &error)) << error;
        // A channel that is made takes the receiver's id, a dot and a name for its slot.
        EXPECT_STREQ(static_cast<Tarv_TextChannel*>(tree.Find("rx.localIp"))->GetText(), "127.0.0.1");
        // A float holds every whole number up to 65535 exactly, so the port survives the
        // conversion.
        EXPECT_EQ(ValueAt(tree, "rx.localPort"), static_cast<float>(port));
        EXPECT_EQ(ValueAt(tree, "rx.decodeMode"), 0.0f);
        EXPECT_EQ(ReceiverPort(tree), port);
        // The receiver reads them: it binds there.
        log.Clear();
        tree.TheCycle().Run();
        auto texts = log.Texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), "message Wirecatch: Port = " + std::to_string(port)),
                  texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), "message Wirecatch: socketsetup OK."), texts.end());
    }
}

TEST(ReceiverOverrides, AreRefusedWithoutAReceiverOrOnAChannelTheyCannotSet)
{
    test::LogCapture log;
    struct Case {
        const char* name;
        json project;
        ReceiverOverrides overrides;
        std::string reason;
    };
    ReceiverOverrides port;
    port.port = 6002;
    ReceiverOverrides ip;
    ip.ip = "127.0.0.1";
    // Each project loads without error and only the override is refused. In the last case
    // "rx.localIp" exists but is not linked to the receiver, so a new channel is made and collides
    // with that id.
    const Case cases[] = {
        {"no receiver",
         {{"version", 1}, {"channels", json::array({{{"id", "t"}, {"type", "Text"}}})}},
         port,
         "--ip, --port and --mode set a Wirecatch, and the project has none"},
        {"a Tagsifter at the port",
         ReceiverProject(json::array({{{"slot", 1}, {"to", "decoder"}}}),
                         json::array({{{"id", "decoder"}, {"module", "Tagsifter"}}})),
         port, "--port: slot 1 of \"rx\" holds \"decoder\", a Tagsifter, not a Value channel to set"},
        {"an id taken",
         ReceiverProject(json::array(), json::array({{{"id", "rx.localIp"}, {"type", "Value"}}})), ip,
         "channel id \"rx.localIp\" is used twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree(DefaultPluginDir());
        std::string error;
        ASSERT_TRUE(LoadProject(c.project, tree, &error)) << error;
        EXPECT_FALSE(ApplyReceiverOverrides(tree, c.overrides, &error));
        EXPECT_EQ(error, c.reason);
    }
}

}  // namespace
}  // namespace vantrel::app
