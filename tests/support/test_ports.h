// UDP ports for tests. A test asks the system for a free one and hands it to
// the receiver or peer under test: no fixed range, which another program on
// the machine may hold. Only the cases of the default port 5000 (and 4464,
// which 70000 comes to) bind fixed ports; they share the ctest resource lock
// "port5000" and say so when another program holds one of them.
#pragma once

namespace vantrel::test {

// A UDP port that no socket of this machine holds now: the system's pick for
// a socket bound to port 0 on every interface, read back and closed. Not
// handed out twice in one process. Fails the test and gives 0 when there is
// none.
int FreeUdpPort();

}  // namespace vantrel::test
