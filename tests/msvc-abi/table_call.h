// Calls a channel's operation by its index in the table, as the host does:
// in Microsoft's C++ ABI the index is the slot (the destructor takes one
// entry, the scalar deleting destructor), and members are __thiscall.
#pragma once

namespace vantrel::abitest {

typedef void (*AnyEntry)();

inline AnyEntry EntryAt(const void* channel, int index)
{
    return (*static_cast<AnyEntry* const*>(channel))[index];
}

template <typename R, typename... A>
R CallEntry(void* channel, int index, A... args)
{
    typedef R(__thiscall * Entry)(void*, A...);
    return reinterpret_cast<Entry>(EntryAt(channel, index))(channel, args...);
}

// Entry 0, the scalar deleting destructor: flags 1 destroys and frees.
inline void DeleteThroughEntry0(void* channel)
{
    typedef void*(__thiscall * DeletingDestructor)(void*, unsigned int);
    reinterpret_cast<DeletingDestructor>(EntryAt(channel, 0))(channel, 1);
}

}  // namespace vantrel::abitest
