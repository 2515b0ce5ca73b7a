// The cases that bind fixed ports (the default 5000, and 4464 that 70000
// comes to), the only ones that do. They share the ctest resource lock
// "port5000", which keeps them from each other but not from other programs:
// when the bind fails, they say which port another program holds.
#include "log_capture.h"
#include "module_loader.h"
#include "udp_peer.h"
#include "wirecatch_rig.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantrel::test {
namespace {

using Lines = std::vector<std::string>;

std::string Taken(int port)
{
    return "port " + std::to_string(port) +
           " is held by another program (a `./dev run` or `vantrel run` "
           "left running?): stop it and run these cases again";
}

TEST(WirecatchFixedPorts, NothingLinkedBindsEveryInterfaceOnPort5000AndDecodesAsText)
{
    WirecatchRig rig(DefaultPluginDir(), {.ip = nullptr, .port = std::nullopt, .linkMode = false});
    ASSERT_NE(rig.receiver, nullptr);
    LogCapture log;
    ASSERT_EQ(rig.Evaluate(), 0.0f) << Taken(5000);
    EXPECT_EQ(log.Texts(), (Lines{"message IP = 0.0.0.0", "message Wirecatch: Port = 5000",
                                  "message set SO_BROADCAST OK", "message Wirecatch: socketsetup OK."}));
    UdpPeer sender;
    ASSERT_TRUE(sender.Send(5000, Wire("hello\0mode 0")));
    EXPECT_EQ(rig.ReceiveNext(), 12.0f);
    EXPECT_EQ(WirecatchRig::TextOf(rig.text), "hello");
}

TEST(WirecatchFixedPorts, PortValuesTruncatedToFixedPortsBindThem)
{
    struct PortCase {
        float value;
        int port;
    };
    for (const PortCase& row :
         {PortCase{5000.7f, 5000}, PortCase{70000.0f, 4464}, PortCase{-60536.0f, 5000}}) {
        SCOPED_TRACE(row.value);
        WirecatchRig rig(DefaultPluginDir(), {.port = row.value});
        LogCapture log;
        const float setUp = rig.Evaluate();
        EXPECT_EQ(setUp, 0.0f) << Taken(row.port);
        if (setUp != 0.0f) continue;
        EXPECT_EQ(log.Texts(),
                  (Lines{"message IP = 127.0.0.1", "message Wirecatch: Port = " + std::to_string(row.port),
                         "message set SO_BROADCAST OK", "message Wirecatch: socketsetup OK."}));
        UdpPeer sender;
        EXPECT_TRUE(sender.Send(row.port, "bound"));
        EXPECT_EQ(rig.ReceiveNext(), 5.0f);
    }
}

}  // namespace
}  // namespace vantrel::test
