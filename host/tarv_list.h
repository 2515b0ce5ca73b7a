// The host's list of runtime files that a module names with AddDLLDepend.
#pragma once

#include "host_channel.h"

#include <string>
#include <vector>

class VANTREL_API Tarv_List {
public:
    std::vector<std::string> files;  // in the order added, duplicates kept
};
