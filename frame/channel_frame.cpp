#include "channel_frame.h"

#include "module_entry.h"

#include <string.h>

#ifndef VANTREL_BUILD_DATE
#error "VANTREL_BUILD_DATE must be set by the build, e.g. \"Dec 2 2026\""
#endif

namespace vantrel::frame {
namespace {

void CopyBounded(char* target, size_t capacity, const char* text)
{
    strncpy(target, text, capacity - 1);
    target[capacity - 1] = '\0';
}

}  // namespace

void Construct(Tarv_Channel& channel, const char* className, int32_t& instanceNumber,
               const SlotDeclaration* slots, int slotCount)
{
    channel.SetChannelName(className);
    instanceNumber = ++module::instanceCounter;

    const TarvDebugOutputs& out = *channel.debugOutputs;
    out.bannerOut.ShowDebugMessage(" ");
    out.bannerOut.ShowDebugMessage("Plug-in ", channel.GetChannelName());
    out.bannerOut.ShowDebugMessage("Copyright (C) the Vantrel OSC plug-ins authors, ", VANTREL_BUILD_DATE);
    out.messageOut.ShowDebugMessage("instance= ", instanceNumber);

    channel.SetChildCreationCount(0);
    ChildCreation record;
    for (int i = 0; i < slotCount; ++i) {
        const SlotDeclaration& slot = slots[i];
        record.type.typeId = slot.typeId;
        CopyBounded(record.type.name, sizeof record.type.name, slot.typeName);
        record.fixedIndex = slot.isList ? -1 : i;
        record.switchB = 0;
        CopyBounded(record.label, sizeof record.label, slot.label);
        record.creationMode = slot.creationMode;
        channel.SetChildCreateType(record, i);
    }
}

void DeclareRuntimeFiles(Tarv_Channel& channel, Tarv_List* list)
{
    channel.AddDLLDepend("MSVCR80.DLL", list);
    channel.AddDLLDepend("MSVCP80.DLL", list);
    channel.AddDLLDepend("MSVCM80.DLL", list);
    channel.AddDLLDepend("Microsoft.VC80.CRT.manifest", list);
}

}  // namespace vantrel::frame
