#pragma once

namespace wsock {

// Winsock's number for an errno value of a socket call.
int WinsockError(int errnoValue);

}  // namespace wsock
