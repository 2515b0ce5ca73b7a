// What `vantrel modules` lists: the modules of a plug-in folder with their
// type descriptors and slots.
#pragma once

#include "host_channel.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vantrel::app {

struct SlotInfo {
    int index;
    std::string label;
    std::string typeName;
    bool anyType;  // declared with the wildcard identifier: takes every type
    bool list;     // a list slot (fixedIndex -1) holds any number of links
    int creationMode;
};

struct ModuleInfo {
    std::string file;  // the file name in the folder
    ChannelType type;  // as GetType gives it
    std::vector<SlotInfo> slots;
};

// A library of the folder that is no module the host can use.
struct UnloadableFile {
    std::string file;    // the file name in the folder
    std::string reason;  // the loader's: the library does not open, lacks an entry point, ...
};

// Every library of the platform's kind (.so, .dll) in `dir`, in file-name
// order: into `modules` each that opens, exports InitDLL and GetType, and
// makes an instance (made to read its slots, then deleted); into
// `unloadable` each other. Files of other kinds are passed over. False with
// a reason when the folder cannot be read.
bool FindModules(const std::string& dir, std::vector<ModuleInfo>& modules,
                 std::vector<UnloadableFile>& unloadable, std::string* error);

// The identifier as registry text: {01234567-89AB-CDEF-0123-456789ABCDEF}.
std::string GuidText(const TarvGuid& guid);

void PrintModules(std::FILE* stream, const std::vector<ModuleInfo>& modules);

}  // namespace vantrel::app
