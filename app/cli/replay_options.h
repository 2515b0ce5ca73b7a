// The options of `vantrel replay`.
#pragma once

#include <string>

namespace vantrel::app {

struct ReplayOptions {
    std::string captureFile;
    std::string to = "127.0.0.1:5000";  // ADDR:PORT, or PORT on 127.0.0.1
    std::string filter;                 // a libpcap filter; empty: every UDP datagram
    double speed = 1.0;                 // 0 as fast as possible
    long long loops = 1;                // 0 until stopped
};

}  // namespace vantrel::app
