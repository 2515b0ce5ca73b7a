// A library that exports only one of the two entry points: InitDLL when
// built with HOST_TEST_EXPORT_INIT, GetType otherwise.
#include "module_entry.h"

#if defined(HOST_TEST_EXPORT_INIT)
Tarv_Channel* InitDLL() { return nullptr; }
#else
ChannelType* GetType() { return nullptr; }
#endif
