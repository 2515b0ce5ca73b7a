// Opens plug-in libraries and makes and deletes their instances.
#pragma once

#include "host_channel.h"

#include <memory>
#include <string>
#include <vector>

namespace vantrel {

class Module;

// Deletes an instance through its virtual destructor, so that the module that
// made it frees it, and keeps the module loaded until then.
struct ChannelDeleter {
    std::shared_ptr<Module> module;  // null for the host's own channels
    void operator()(Tarv_Channel* channel) const;
};
using ChannelPtr = std::unique_ptr<Tarv_Channel, ChannelDeleter>;

// One opened plug-in library. Closed when the last reference goes.
class Module {
public:
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Opens the library at `path` and resolves InitDLL and GetType; null with
    // a reason naming the file (and the symbol) when that fails.
    static std::shared_ptr<Module> Open(const std::string& path, std::string* error);

    const std::string& Path() const { return path; }
    // The module's type descriptor, as GetType gives it.
    const ChannelType* Type() const;
    // A symbol of the library by its plain name, or null.
    void* Symbol(const char* name) const;

    // Makes an instance with InitDLL and records its type from GetType.
    // Null with a reason when InitDLL gives null.
    static ChannelPtr Create(const std::shared_ptr<Module>& module, std::string* error);

private:
    Module() = default;

    using InitFn = Tarv_Channel* (*)();
    using GetTypeFn = ChannelType* (*)();

    std::string path;
    void* handle = nullptr;
    InitFn init = nullptr;
    GetTypeFn getType = nullptr;
};

// The folders the running program looks for plug-ins in, in order: beside
// it, <its folder>/plugins (where a build puts them), and <its
// folder>/../lib/vantrel (where an install puts them).
std::vector<std::string> PluginDirs();

// The first of those folders: the plug-ins of a build.
std::string DefaultPluginDir();

// The first of those folders that holds a module library; empty, with the
// folders named in `error`, when none does.
std::string FindPluginDir(std::string* error);

// Whether `name` can only name a file of the folder it is looked up in: not
// empty, and no folder separator, drive, "..", or control byte in it.
bool IsPlainModuleName(const std::string& name);

// The file of module `name` in `dir`: "Name.so" or "Name.dll".
std::string ModulePath(const std::string& dir, const std::string& name);

}  // namespace vantrel
