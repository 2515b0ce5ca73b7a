// The sockets seam compiled into the test build of Wirecatch, steered through
// the controls that build exports.
#pragma once

#include "module_loader.h"
#include "wsock_seam.h"

#include <memory>

namespace vantrel::test {

using wsock::seam::Call;

class SeamControls {
public:
    // Opens the test build beside the running test program and resets the seam.
    SeamControls();

    // Makes the next `call` fail with the Winsock error `code`.
    void FailNext(Call call, int code);
    // How often `call` was made since the last reset.
    int Calls(Call call) const;
    // The milliseconds asked of Sleep since the last reset.
    int SleptMs() const;
    void Reset() const;

private:
    std::shared_ptr<vantrel::Module> module;
    int (*failNext)(int, int) = nullptr;
    int (*calls)(int) = nullptr;
    int (*sleptMs)() = nullptr;
    void (*reset)() = nullptr;
};

}  // namespace vantrel::test
