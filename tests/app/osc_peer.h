// liblo as a real OSC sender, from a socket of its own whose port is known.
#pragma once

#include <lo/lo.h>

#include <utility>
#include <vector>

namespace vantrel::test {

class OscPeer {
public:
    explicit OscPeer(int toPort);
    ~OscPeer();
    OscPeer(const OscPeer&) = delete;
    OscPeer& operator=(const OscPeer&) = delete;

    int Port() const { return lo_server_get_port(server); }

    // Sends `message` and frees it.
    bool Send(const char* path, lo_message message);
    // Sends one bundle of (path, message) pairs and frees them.
    bool SendBundle(const std::vector<std::pair<const char*, lo_message>>& elements);

private:
    lo_server server;
    lo_address target;
};

// A message of the arguments that follow, by the tags 'i', 'f' (passed as
// double) and 's'.
lo_message Message(const char* types, ...);

}  // namespace vantrel::test
