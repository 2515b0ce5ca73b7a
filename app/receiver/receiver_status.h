// What each receiver of a tree did with its socket in the first cycle, and
// the line that tells the user: where it receives, or why it cannot.
#pragma once

#include "tree.h"

#include <string>
#include <vector>

namespace vantrel::app {

struct ReceiverStatus {
    std::string id;
    bool first;      // the tree's first Wirecatch, which --ip and --port set
    std::string ip;  // as the receiver reads it: slot 0's text, unlinked 0.0.0.0
    int port;        // as it converts slot 1, unlinked 5000
    int mode;        // as it reads slot 2, unlinked 0
    bool evaluated;  // whether the first cycle evaluated it (and so set it up)
    int setupError;  // the Winsock number its set-up failed with; 0 when it receives
};

// Every Wirecatch of the tree in the order they were made, read from their
// input channels and results without evaluating anything. Call it right
// after the first cycle; before it, all but `evaluated` and `setupError`
// already say what the first evaluation will read.
std::vector<ReceiverStatus> ReadReceivers(const Tree& tree);

// "127.0.0.1:5000": the address and port the receiver binds.
std::string Where(const ReceiverStatus& receiver);

// "receiving OSC on 0.0.0.0:5000 (UDP); Ctrl-C stops" (the mode's name in
// other modes), or why it cannot receive and what to do, e.g. "cannot
// receive on 0.0.0.0:5000: the port is in use by another program (Winsock
// 10048); choose another with --port"; the program writes it after "vantrel: ". `localAddresses` are
// named when no interface has the receiver's address.
std::string StatusLine(const ReceiverStatus& receiver, const std::vector<std::string>& localAddresses);

}  // namespace vantrel::app
