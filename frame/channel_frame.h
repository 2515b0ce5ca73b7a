// The skeleton every plug-in class shares: naming, numbering, the banner,
// the slot declarations and the runtime files it names to the host.
#pragma once

#include "host_channel.h"

#include <stdint.h>

namespace vantrel::frame {

// One child slot as a plug-in declares it.
struct SlotDeclaration {
    const char* typeName;  // "Text", "Value", "Buffer", ... (at most 79 characters)
    TarvGuid typeId;       // the host's identifier of that type, or the wildcard
    const char* label;     // at most 99 characters
    bool isList;           // declared with fixedIndex -1
    int32_t creationMode;
};

// [construction] The common construction after the base constructor: the
// channel's name, its number (stored in `instanceNumber`), the banner, the
// instance line and the declaration of `slots` in slot-index order.
void Construct(Tarv_Channel& channel, const char* className, int32_t& instanceNumber,
               const SlotDeclaration* slots, int slotCount);

// [load] Names the four runtime files, in order, with AddDLLDepend.
void DeclareRuntimeFiles(Tarv_Channel& channel, Tarv_List* list);

}  // namespace vantrel::frame
