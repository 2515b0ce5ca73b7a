// The plug-ins loaded as the host loads them: the DLL by its path, InitDLL
// and GetType by their plain names; and the small host's channels a case links.
#pragma once

#include "host_channel.h"

namespace vantrel::abitest {

struct PluginModule {
    void* handle;
    Tarv_Channel* (*initDll)();
    ChannelType* (*getType)();
};

// Loads <dir>\<name>.dll; a failure (and a null handle) when it cannot.
PluginModule LoadPlugin(const char* dir, const char* name);

// A new instance through InitDLL; a failure when none.
Tarv_Channel* NewInstance(const PluginModule& module);

// Links and checks that the small host took the link.
void Link(Tarv_Channel* parent, int slot, Tarv_Channel* child);

// The current value a float channel holds, read without evaluating it.
float CurrentValue(Tarv_Channel* channel);

}  // namespace vantrel::abitest
