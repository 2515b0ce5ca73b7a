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
    bool list;  // a list slot (fixedIndex -1) holds any number of links
    int creationMode;
};

struct ModuleInfo {
    std::string file;  // the file name in the folder
    ChannelType type;  // as GetType gives it
    std::vector<SlotInfo> slots;
    std::string problem;  // why no instance could be made to read the slots
};

// Every library of the platform's kind (.so, .dll) in `dir` that exports
// InitDLL and GetType, in file-name order; other files are passed over. An
// instance of each is made to read its slots, then deleted. False with a
// reason when the folder cannot be read.
bool FindModules(const std::string& dir, std::vector<ModuleInfo>& modules, std::string* error);

// The identifier as registry text: {01234567-89AB-CDEF-0123-456789ABCDEF}.
std::string GuidText(const TarvGuid& guid);

void PrintModules(std::FILE* stream, const std::vector<ModuleInfo>& modules);

}  // namespace vantrel::app
