#include "module_loader.h"

#include "channel_state.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <vector>

namespace vantrel {
namespace {

#if defined(_WIN32)
constexpr const char* kModuleSuffix = ".dll";

void* OpenLibrary(const std::string& path, std::string* error)
{
    HMODULE handle = LoadLibraryA(path.c_str());
    if (!handle && error) *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<void*>(handle);
}
void* FindSymbol(void* handle, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void CloseLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
constexpr const char* kModuleSuffix = ".so";

void* OpenLibrary(const std::string& path, std::string* error)
{
    // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
    // keeps one plug-in's exports from serving another's lookups, as they all use the same names.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && error) *error = "cannot load " + path + ": " + dlerror();
    return handle;
}
void* FindSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void CloseLibrary(void* handle) { dlclose(handle); }
#endif

}  // namespace

void ChannelDeleter::operator()(Tarv_Channel* channel) const
{
    // The unique_ptr runs this before it destroys the deleter, so the destructor's code is still
    // loaded.
    delete channel;  // virtual: the module's own destructor frees it
}

Module::~Module()
{
    // The handle is null when Open could not load the library.
    if (handle) CloseLibrary(handle);
}

std::shared_ptr<Module> Module::Open(const std::string& path, std::string* error)
{
    std::shared_ptr<Module> module(new Module);
    module->path = path;
    module->handle = OpenLibrary(path, error);
    if (!module->handle) return nullptr;
    module->init = reinterpret_cast<InitFn>(FindSymbol(module->handle, "InitDLL"));
    module->getType = reinterpret_cast<GetTypeFn>(FindSymbol(module->handle, "GetType"));
    const char* missing = !module->init ? "InitDLL" : !module->getType ? "GetType" : nullptr;
    if (missing) {
        if (error) *error = path + " does not export " + missing;
        // Dropping the only reference closes the library again.
        return nullptr;
    }
    return module;
}

const ChannelType* Module::Type() const { return getType(); }

void* Module::Symbol(const char* name) const { return FindSymbol(handle, name); }

ChannelPtr Module::Create(const std::shared_ptr<Module>& module, std::string* error)
{
    const ChannelType* type = module->getType();
    if (!type) {
        if (error) *error = module->path + ": GetType gave no type descriptor";
        return ChannelPtr(nullptr, ChannelDeleter{module});
    }
    ChannelPtr channel(module->init(), ChannelDeleter{module});
    if (!channel) {
        if (error) *error = module->path + ": InitDLL made no instance";
        return channel;
    }
    // Copied into the host state, where Link and IsFloatChannel read the type.
    channel->hostState->type = *type;
    return channel;
}

namespace {

// The folder of the running program.
std::string ProgramDir()
{
#if defined(_WIN32)
    std::vector<char> path(MAX_PATH);
    DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    std::string exe(path.data(), n);
    auto slash = exe.find_last_of("\\/");
#else
    std::vector<char> path(4096);
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    std::string exe(path.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
    auto slash = exe.find_last_of('/');
#endif
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

bool HoldsModule(const std::string& dir)
{
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(dir, failed))
        if (entry.path().extension() == kModuleSuffix && entry.is_regular_file(failed)) return true;
    return false;
}

}  // namespace

std::vector<std::string> PluginDirs()
{
    const std::filesystem::path program = ProgramDir();
    return {(program / "plugins").generic_string(),
            (program / ".." / "lib" / "vantrel").lexically_normal().generic_string()};
}

std::string DefaultPluginDir() { return PluginDirs().front(); }

std::string FindPluginDir(std::string* error)
{
    const std::vector<std::string> dirs = PluginDirs();
    for (const std::string& dir : dirs)
        if (HoldsModule(dir)) return dir;
    if (error) *error = "no plug-in libraries in " + dirs[0] + " or in " + dirs[1];
    return {};
}

bool IsPlainModuleName(const std::string& name)
{
    if (name.empty() || name.find("..") != std::string::npos) return false;
    // Unsigned, so bytes from 0x80 up, as in UTF-8 names, do not turn negative and count as
    // control bytes.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

std::string ModulePath(const std::string& dir, const std::string& name)
{
    // Only joins the parts; "plugins" and "Echo" give "plugins/Echo.so" where the suffix is ".so".
    return dir + "/" + name + kModuleSuffix;
}

}  // namespace vantrel
