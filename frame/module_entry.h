// The entry surface of a plug-in module: InitDLL and GetType under their
// plain names, the class exported whole, and the module-wide state that each
// module keeps to itself (hidden: nothing here can be merged across modules).
#pragma once

#include "host_channel.h"

#include <stddef.h>
#include <stdint.h>

// On the plug-in's class: exported from its module, imported by whoever links it.
#if defined(_WIN32)
#if defined(VANTREL_BUILDING_PLUGIN)
#define VANTREL_PLUGIN_API __declspec(dllexport)
#else
#define VANTREL_PLUGIN_API __declspec(dllimport)
#endif
#else
#define VANTREL_PLUGIN_API __attribute__((visibility("default")))
#endif

#if defined(_WIN32)
#define VANTREL_ENTRY extern "C" __declspec(dllexport)
#else
#define VANTREL_ENTRY extern "C" __attribute__((visibility("default")))
#endif

// [load] A new instance of the module's class, owned by the caller and
// deleted through its virtual destructor; null when memory runs out.
VANTREL_ENTRY Tarv_Channel* InitDLL();

// [load] The module's type descriptor; lives as long as the module.
VANTREL_ENTRY ChannelType* GetType();

namespace vantrel::module {

// Defined once by each plug-in, for its own class.
extern const char kClassName[];
extern const TarvGuid kClassId;
// A new instance through the class's own allocator (below): null when memory
// runs out, and then no constructor runs.
Tarv_Channel* NewInstance() noexcept;

// The module's allocator, on the C runtime's malloc and free. Each plug-in
// class takes its operator new and delete from here, so that its deleting
// destructor gives the storage back to the allocator that the module's
// InitDLL took it from, whatever the host's C++ runtime is.
void* Allocate(size_t size) noexcept;
void Free(void* storage) noexcept;

// The number of default-constructed instances since load; never lowered.
extern int32_t instanceCounter;

}  // namespace vantrel::module
