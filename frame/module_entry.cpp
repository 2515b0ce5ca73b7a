#include "module_entry.h"

#include <stdlib.h>

namespace vantrel::module {

int32_t instanceCounter = 0;

void* Allocate(size_t size) noexcept { return malloc(size ? size : 1); }
void Free(void* storage) noexcept { free(storage); }

}  // namespace vantrel::module

namespace {
// Constructed by the host's ChannelType constructor at load; its destructor
// is trivial, so nothing tears it down at unload.
ChannelType typeDescriptor;
}  // namespace

Tarv_Channel* InitDLL() { return vantrel::module::NewInstance(); }

ChannelType* GetType()
{
    for (char& c : typeDescriptor.name) c = '\0';
    const char* name = vantrel::module::kClassName;
    for (int i = 0; i < 78 && name[i] != '\0'; ++i) typeDescriptor.name[i] = name[i];
    typeDescriptor.typeId = vantrel::module::kClassId;
    typeDescriptor.baseTypeId = kValueTypeId;
    typeDescriptor.typeWordA = 1;
    typeDescriptor.typeWordB = 0;
    return &typeDescriptor;
}
