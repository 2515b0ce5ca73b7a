#pragma once

namespace wsock {

// Winsock's number for an errno value of a socket call.
int winsock_error(int errno_value);

}  // namespace wsock
