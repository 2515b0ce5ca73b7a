/*
 * Loads a plug-in DLL, looks up its two exports and makes channel instances through one of them.
 * LoadPlugin's result feeds NewInstance, and the channels it gives can then be linked or read.
 * Failures are reported through the check macros and the functions still return, so a caller must
 * test for null itself.
 */
#include "plugin_modules.h"

#include "check.h"
#include "small_host.h"

#include <stdio.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace vantrel::abitest {
namespace {

// A float channel's protected current value, reached through a pointer to
// member that a derived class may form.
struct ValueAccess : Quen_FloatChannel {
    // The pointer to member is formed through ValueAccess, as the rule for protected members
    // demands, but has the base's type, so it fits a channel that is no ValueAccess.
    static float Of(const Quen_FloatChannel& channel) { return channel.*(&ValueAccess::currentValue); }
};

}  // namespace

PluginModule LoadPlugin(const char* dir, const char* name)
{
    char path[MAX_PATH];
    _snprintf(path, sizeof path, "%s\\%s.dll", dir, name);
    // _snprintf writes no terminator when the text fills the buffer.
    path[sizeof path - 1] = '\0';
    PluginModule module = {};
    HMODULE handle = LoadLibraryA(path);
    if (!handle) {
        ABI_FAIL("LoadLibrary(%s) failed: error %lu", path, GetLastError());
        return module;
    }
    module.handle = handle;
    module.initDll = reinterpret_cast<Tarv_Channel* (*)()>(GetProcAddress(handle, "InitDLL"));
    module.getType = reinterpret_cast<ChannelType* (*)()>(GetProcAddress(handle, "GetType"));
    ABI_CHECK(module.initDll && module.getType, "%s: InitDLL or GetType not exported under its plain name",
              path);
    return module;
}

Tarv_Channel* NewInstance(const PluginModule& module)
{
    Tarv_Channel* channel = module.initDll ? module.initDll() : nullptr;
    ABI_CHECK(channel, "InitDLL gave no instance");
    return channel;
}

void Link(Tarv_Channel* parent, int slot, Tarv_Channel* child)
{
    ABI_CHECK(VantrelLink(parent, slot, child), "link at slot %d of %s refused", slot,
              parent ? parent->GetChannelName() : "(null)");
}

float CurrentValue(Tarv_Channel* channel)
{
    // The cast is unchecked: the channel must be a Quen_FloatChannel.
    return ValueAccess::Of(*static_cast<Quen_FloatChannel*>(channel));
}

}  // namespace vantrel::abitest
