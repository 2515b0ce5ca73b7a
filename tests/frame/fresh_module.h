// A plug-in module loaded from a copy of its file in a folder of its own, so
// that its type descriptor and instance counter start as at a first load,
// whatever else the process has loaded before.
#pragma once

#include "log_capture.h"
#include "module_loader.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vantrel::test {

class FreshModule {
public:
    // Copies the plug-in `name` from the plug-in folder to a new folder and
    // opens the copy; a test failure (and a null module) when that fails.
    explicit FreshModule(const std::string& name);
    // Closes the copy (once no instance holds it) and removes its folder.
    ~FreshModule();
    FreshModule(const FreshModule&) = delete;
    FreshModule& operator=(const FreshModule&) = delete;

    const std::shared_ptr<Module>& Get() const { return module; }
    // A new instance made with the module's InitDLL; a test failure when none.
    ChannelPtr Create() const;

private:
    std::filesystem::path folder;
    std::shared_ptr<Module> module;
};

// The number of the last "instance= " line captured, or -1 when there is none.
int LastInstanceNumber(const LogCapture& log);

}  // namespace vantrel::test
