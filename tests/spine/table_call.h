// Calls a channel's operation by its slot in the table, as the other side of
// the module boundary does, never the virtual by name.
//
// g++ and mingw-w64 follow the Itanium C++ ABI: the virtual destructor (slot 0)
// takes two entries, complete and deleting, so from slot 1 on the entry index
// is the slot + 1. On i686 Windows member functions use thiscall.
#pragma once

#include "host_channel.h"

#if defined(_WIN32) && defined(__i386__)
#define VANTREL_MEMBER_CALL __attribute__((thiscall))
#else
#define VANTREL_MEMBER_CALL
#endif

namespace vantrel::test {

template <typename R, typename... A>
using TableEntry = R(VANTREL_MEMBER_CALL*)(void* self, A...);

using AnyEntry = void (*)();

// The table index of the operation at `slot`: past the destructor's two
// entries, one further on.
constexpr int TableIndex(int slot) { return slot == 0 ? 0 : slot + 1; }

// Calls the operation at `slot` of the channel's table with the given
// signature, the way a module built against another copy of the header would.
template <typename R, typename... A>
R CallSlot(DllInterface* channel, int slot, A... args)
{
    const AnyEntry* table = *reinterpret_cast<const AnyEntry* const*>(channel);
    auto entry = reinterpret_cast<TableEntry<R, A...>>(table[TableIndex(slot)]);
    return entry(channel, args...);
}

}  // namespace vantrel::test
