// What the program reads of its receivers after the first cycle, from a real
// tree on a real socket, and the line it makes of each.
#include "receiver_status.h"

#include "default_tree.h"

#include "log_capture.h"
#include "module_loader.h"
#include "udp_peer.h"
#include "test_ports.h"

#include <gtest/gtest.h>

namespace vantrel::app {
namespace {

// The default tree on 127.0.0.1:`port` after its first cycle.
std::vector<ReceiverStatus> AfterFirstCycle(int port, int mode)
{
    // Local, so the tree and its socket are gone on return and the port is free for the caller
    // again. The statuses are read after that, so they have to own their data.
    Tree tree(DefaultPluginDir());
    std::string error;
    EXPECT_TRUE(BuildDefaultTree(tree, {"127.0.0.1", port, mode}, &error)) << error;
    // Read any earlier, the receiver would not have been evaluated and there would be no result of
    // the bind to report.
    tree.TheCycle().Run();
    return ReadReceivers(tree);
}

TEST(ReceiverStatus, AReceiverThatBoundAndOneWhosePortIsTaken)
{
    test::LogCapture log;
    const int port = test::FreeUdpPort();
    std::vector<ReceiverStatus> bound = AfterFirstCycle(port, 2);
    // Fatal, since the element is accessed right below.
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].id, "receiver");
    EXPECT_TRUE(bound[0].first);
    EXPECT_EQ(bound[0].ip, "127.0.0.1");
    EXPECT_EQ(bound[0].port, port);
    EXPECT_EQ(bound[0].mode, 2);
    EXPECT_TRUE(bound[0].evaluated);
    // Zero stands for a socket that was set up; anything else is the error's Winsock number.
    EXPECT_EQ(bound[0].setupError, 0);

    // Takes the port that the first tree has just released and holds it to the end of the test, so
    // the second tree's bind must fail.
    test::UdpPeer holder(port);
    ASSERT_TRUE(holder.Bound());
    std::vector<ReceiverStatus> refused = AfterFirstCycle(port, 4);
    ASSERT_EQ(refused.size(), 1u);
    // Winsock's number for an address already in use, expected on every platform.
    EXPECT_EQ(refused[0].setupError, 10048);
}

// A status made by hand and the line expected for it, which covers errors that are hard to provoke
// on a real socket. `name` becomes part of the test's name, so it must be unique and consist of
// letters and digits.
struct LineCase {
    const char* name;
    ReceiverStatus receiver;
    std::string line;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; otherwise it
// would dump the struct's bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class StatusLines : public testing::TestWithParam<LineCase> {};

TEST_P(StatusLines, SayWhereOrWhyNotAndWhatToChange)
{
    // The two addresses stand in for the machine's interfaces, which keeps the result independent
    // of where the test runs. Only the NoSuchAddress line lists them.
    EXPECT_EQ(StatusLine(GetParam().receiver, {"127.0.0.1", "192.0.2.7"}), GetParam().line);
}

// The braces fill id, first, ip, port, mode, evaluated and setupError in that order. `first`
// decides the advice: the first receiver is pointed to the command-line options, as in PortInUse,
// and a later one to the project file, as in SecondPortInUse. An unevaluated receiver gets its own
// line whatever its mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusLines,
    testing::Values(
        LineCase{"Osc",
                 {"rx", true, "0.0.0.0", 5000, 4, true, 0},
                 "receiving OSC on 0.0.0.0:5000 (UDP); Ctrl-C stops"},
        LineCase{"Hex",
                 {"rx", true, "0.0.0.0", 5000, 5, true, 0},
                 "receiving hex on 0.0.0.0:5000 (UDP); Ctrl-C stops"},
        LineCase{"UnknownMode",
                 {"rx", true, "0.0.0.0", 5000, 9, true, 0},
                 "receiving mode 9 on 0.0.0.0:5000 (UDP); Ctrl-C stops"},
        LineCase{"NotEvaluated",
                 {"rx", true, "0.0.0.0", 5000, 4, false, 0},
                 "\"rx\" is not evaluated by the cycle: it opens no socket yet"},
        LineCase{"PortInUse",
                 {"rx", true, "0.0.0.0", 5000, 4, true, 10048},
                 "cannot receive on 0.0.0.0:5000: the port is in use by another program (Winsock 10048); "
                 "choose another with --port"},
        // --port sets only the first receiver: the others are changed in the file.
        LineCase{"SecondPortInUse",
                 {"rx2", false, "0.0.0.0", 6000, 4, true, 10048},
                 "cannot receive on 0.0.0.0:6000: the port is in use by another program (Winsock 10048); "
                 "choose another port for \"rx2\" in the project file"},
        LineCase{
            "NoSuchAddress",
            {"rx", true, "10.9.9.9", 5000, 4, true, 10049},
            "cannot receive on 10.9.9.9:5000: no interface of this machine has this address (Winsock 10049); "
            "use 0.0.0.0 for every interface or one of: 127.0.0.1 192.0.2.7"},
        LineCase{"Denied",
                 {"rx", true, "0.0.0.0", 80, 4, true, 10013},
                 "cannot receive on 0.0.0.0:80: the system does not let this program use the port (Winsock "
                 "10013); "
                 "ports below 1024 need administrator rights; choose another with --port"},
        LineCase{"Other",
                 {"rx", true, "0.0.0.0", 5000, 4, true, 10055},
                 "cannot receive on 0.0.0.0:5000: the socket could not be set up (Winsock 10055); "
                 "check the address and the port with --ip and --port"},
        LineCase{"SecondOther",
                 {"rx2", false, "0.0.0.0", 6000, 4, true, 10055},
                 "cannot receive on 0.0.0.0:6000: the socket could not be set up (Winsock 10055); "
                 "check the address and the port for \"rx2\" in the project file"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::app
