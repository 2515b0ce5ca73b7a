/*
 * Loads a plug-in module from a private copy, so that its instance numbering starts afresh for
 * each object. The constructor copies the file into a folder of its own and opens it there, Create
 * makes channels from it, and the destructor releases the module and then deletes the folder.
 * Errors are reported as test failures and leave an empty pointer.
 */
#include "fresh_module.h"

#include <gtest/gtest.h>

#include <atomic>
#include <system_error>

#if defined(_WIN32)
#include <process.h>
#define VANTREL_PID _getpid()
#else
#include <unistd.h>
#define VANTREL_PID getpid()
#endif

namespace vantrel::test {
namespace {
std::atomic<int> copies{0};
}

FreshModule::FreshModule(const std::string& name)
{
    namespace fs = std::filesystem;
    // The process id separates test programs running at once, the counter the objects within one.
    folder = fs::temp_directory_path() /
             ("vantrel-frame-" + std::to_string(VANTREL_PID) + "-" + std::to_string(++copies));
    std::error_code ec;
    // Clears what an earlier process with the same id may have left.
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    const fs::path source = ModulePath(DefaultPluginDir(), name);
    const fs::path copy = folder / source.filename();
    if (!fs::copy_file(source, copy, ec)) {
        ADD_FAILURE() << "cannot copy " << source << " to " << copy << ": " << ec.message();
        return;
    }
    std::string error;
    module = Module::Open(copy.string(), &error);
    if (!module) ADD_FAILURE() << error;
}

FreshModule::~FreshModule()
{
    // Must come first, since some systems refuse to delete a loaded module's file.
    module.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);  // a module still held by an instance stays
}

ChannelPtr FreshModule::Create() const
{
    if (!module) return ChannelPtr(nullptr, ChannelDeleter{});
    std::string error;
    ChannelPtr channel = Module::Create(module, &error);
    if (!channel) ADD_FAILURE() << error;
    return channel;
}

int LastInstanceNumber(const LogCapture& log)
{
    // Searches from the end, so the newest number wins.
    for (auto line = log.lines.rbegin(); line != log.lines.rend(); ++line)
        if (line->output == TarvDebugOutput::Message && line->text == "instance= " &&
            line->form == DebugForm::Int)
            return line->intValue;
    return -1;
}

}  // namespace vantrel::test
