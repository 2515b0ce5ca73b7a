// Which addresses the page's server takes for this machine only: the others
// get the warning that the page is open to the network.
#include "loopback_address.h"

#include <gtest/gtest.h>

#include <netdb.h>

#include <cstring>

namespace vantrel::app {
namespace {

sockaddr_storage Address(const char* numeric)
{
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    sockaddr_storage address{};
    if (getaddrinfo(numeric, "80", &hints, &found) == 0) {
        std::memcpy(&address, found->ai_addr, found->ai_addrlen);
        freeaddrinfo(found);
    }
    return address;
}

TEST(Loopback, OnlyThisMachinesAddressesAreLoopback)
{
    struct Case {
        const char* address;
        bool loopback;
    } cases[] = {
        {"127.0.0.1", true},        {"127.255.0.9", true}, {"::1", true},
        {"::ffff:127.0.0.1", true}, {"0.0.0.0", false},    {"::", false},
        {"192.168.1.20", false},    {"128.0.0.1", false},  {"::ffff:10.0.0.1", false},
        {"fe80::1", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.address);
        sockaddr_storage address = Address(row.address);
        ASSERT_NE(address.ss_family, AF_UNSPEC);
        EXPECT_EQ(IsLoopback(address), row.loopback);
    }
}

}  // namespace
}  // namespace vantrel::app
