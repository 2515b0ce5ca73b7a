// The host's own channel types, made by name.
#pragma once

#include "module_loader.h"

#include <string>

namespace vantrel {

// A new channel of the host type `name` ("Text", "Value", "Value Vector",
// "Matrix", "Buffer"), or null when there is no such type.
ChannelPtr MakeHostChannel(const std::string& name);

}  // namespace vantrel
