// A library whose InitDLL makes no instance.
#include "module_entry.h"

namespace {
ChannelType typeDescriptor;
}

Tarv_Channel* InitDLL() { return nullptr; }

ChannelType* GetType()
{
    typeDescriptor.typeId = {0x0badf00du, 0x00c0u, 0x00d0u, {2, 2, 2, 2, 2, 2, 2, 2}};
    typeDescriptor.baseTypeId = kValueTypeId;
    return &typeDescriptor;
}
