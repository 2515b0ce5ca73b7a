// The tree `vantrel run` builds: a receiver and, in decode mode 4, the bundle
// and message decoders behind it, with a monitor that shows each message.
#pragma once

#include "tree.h"

#include <string>

namespace vantrel::app {

struct TreeSettings {
    std::string ip = "0.0.0.0";
    int port = 5000;
    int mode = 4;
};

// Argument channels linked to the message decoder: as many as a type tag
// string of 127 characters can announce, so none is lost.
constexpr int kArgumentChannels = 126;

// Builds the channels, links and cycle into the empty `tree`. False with a
// reason when a module cannot be loaded or a link is refused.
bool BuildDefaultTree(Tree& tree, const TreeSettings& settings, std::string* error);

// The same tree in decode mode 4 with `standIn`, a channel of the program's
// of kind `kind` with the receiver's slots, where the receiver stands; the
// settings' channels say what it watches.
bool BuildStandInTree(Tree& tree, ChannelPtr standIn, const char* kind, const TreeSettings& settings,
                      std::string* error);

}  // namespace vantrel::app
