// What a program that opened what needed a privilege gives up before it goes
// on: root, and every capability, for good.
#pragma once

#include <string>

namespace vantrel::app {

// Started as root: becomes the user who ran sudo (SUDO_UID, SUDO_GID), or
// else "nobody", with no supplementary groups. In any case: no capability
// is left, and none can come back through a program it would start. False
// with the reason when a step fails (the caller must not go on).
bool DropPrivileges(std::string* error);

}  // namespace vantrel::app
