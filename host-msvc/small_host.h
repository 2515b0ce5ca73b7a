// The small host of the Microsoft-ABI build: what it adds to host_channel.h
// so that a program can drive the plug-ins as the host does (links, the
// cycle, the debug outputs), and the host's records that the plug-ins pass
// through untouched. C runtime only: this build has no C++ standard library.
#pragma once

#include "host_channel.h"

#include <stdint.h>

// The runtime files a module names (DoDependencyInit), copied, in order.
class Tarv_List {
public:
    static const int kCapacity = 8;
    char files[kCapacity][64] = {};
    int count = 0;
};

// A project file as this host keeps it: the saved channel's name.
class TarvFileSaver {
public:
    char name[80] = {};
};
class TarvFileLoader {
public:
    const char* name = nullptr;  // what LoadChannel restores; null: nothing to load
};

// One line of a debug output: kind, text, and the second argument as text
// (empty for the text-only form).
typedef void(__cdecl* VantrelDebugSink)(int kind, const char* text, const char* value);

// Where the debug outputs go from now on; null drops them.
extern "C" VANTREL_API void VantrelSetDebugSink(VantrelDebugSink sink);

// Links `child` at `slot` of `parent` (appended for a list slot, replacing
// for a single one). 0 when the slot is not declared, is full, or takes
// another type than the child's (by type or base type; the wildcard takes any).
extern "C" VANTREL_API int VantrelLink(Tarv_Channel* parent, int slot, Tarv_Channel* child);

// Starts the next cycle: every channel's CheckRenderCount says true once more.
extern "C" VANTREL_API void VantrelNextCycle();
