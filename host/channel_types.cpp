/*
 * Makes host channels by looking the name up in a table that pairs each type name with a function
 * creating its class.
 */
#include "channel_types.h"

#include "monitor.h"

namespace vantrel {
namespace {

struct HostType {
    const char* name;
    Tarv_Channel* (*make)();
};

template <class Channel>
Tarv_Channel* Make()
{
    return new Channel;
}

const HostType kHostTypes[] = {
    {"Text", Make<Tarv_TextChannel>},
    {"Value", Make<Quen_FloatChannel>},
    {"Value Vector", Make<Tarv_ValueVectorChannel>},
    {"Matrix", Make<Tarv_MatrixChannel>},
    {"Buffer", Make<Tarv_BufferChannel>},
    {"Monitor", Make<MonitorChannel>},
};

}  // namespace

ChannelPtr MakeHostChannel(const std::string& name)
{
    // The match is exact, including case; the pointer returned owns the new channel.
    for (const HostType& type : kHostTypes)
        if (name == type.name) return ChannelPtr(type.make(), ChannelDeleter{});
    return ChannelPtr(nullptr, ChannelDeleter{});
}

}  // namespace vantrel
