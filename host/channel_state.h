// The host's own bookkeeping of one channel, behind Tarv_Channel::hostState.
#pragma once

#include "host_channel.h"

#include <cstdint>
#include <vector>

struct TarvChannelState {
    TarvChannelState() = default;
    // Not copied whole: the spans below point into this state's own links.
    TarvChannelState(const TarvChannelState&) = delete;
    TarvChannelState& operator=(const TarvChannelState&) = delete;

    ChannelType type;  // what the channel is
    char name[80] = {};
    std::vector<ChildCreation> slots;               // declared slots, by slot index
    std::vector<std::vector<Tarv_Channel*>> links;  // linked channels, by slot index
    // What GetChild(i) answers, by child position: a single slot is one
    // position (null when unlinked), a list slot one per link. Derived from
    // slots and links; LinksChanged() after every change of either, and the
    // next GetChild derives it anew, so that making many links stays linear.
    std::vector<Tarv_Channel*> children;
    bool childrenStale = false;
    std::uint64_t linkChanges = 0;         // counts LinksChanged(): readers cache by it
    std::uint64_t renderCheckedCycle = 0;  // last cycle CheckRenderCount said true
    std::uint64_t evaluatedCycle = 0;      // last cycle anyone evaluated the channel
    bool beingEvaluated = false;           // inside its GetFloat, called by the host

    // Where the links of each of the first slots lie, derived from links by
    // LinksChanged(). A decoder asks for one link per argument, and a span
    // held here is one load nearer than links[slot]: about a tenth of the
    // instructions of a message of floats. Later slots are read from links.
    struct LinkSpan {
        LinkSpan() = default;
        explicit LinkSpan(const std::vector<Tarv_Channel*>& linked)
            : first(linked.data()), count(linked.size())
        {
        }
        Tarv_Channel* const* first = nullptr;
        std::size_t count = 0;
    };
    static constexpr std::size_t kSpannedSlots = 8;
    LinkSpan spans[kSpannedSlots];

    void LinksChanged();
    // The channels linked at `slot`, in link order; none for a slot not declared.
    const std::vector<Tarv_Channel*>& LinksAt(int slot) const
    {
        return slot >= 0 && static_cast<std::size_t>(slot) < links.size()
                   ? links[static_cast<std::size_t>(slot)]
                   : kNoLinks;
    }
    static const std::vector<Tarv_Channel*> kNoLinks;
    // The `n`-th of them, or null.
    static Tarv_Channel* At(const LinkSpan& linked, int n)
    {
        return n >= 0 && static_cast<std::size_t>(n) < linked.count ? linked.first[n] : nullptr;
    }
    static Tarv_Channel* At(const std::vector<Tarv_Channel*>& linked, int n)
    {
        return At(LinkSpan(linked), n);
    }
    // The `n`-th channel linked at `slot`, or null. Inline, as a decoder asks
    // for every argument it writes.
    Tarv_Channel* LinkAt(int slot, int n) const
    {
        return slot >= 0 && static_cast<std::size_t>(slot) < kSpannedSlots ? At(spans[slot], n)
                                                                           : At(LinksAt(slot), n);
    }
    // Inline, as every GetChild asks: the common case is one test.
    const std::vector<Tarv_Channel*>& Children()
    {
        if (childrenStale) DeriveChildren();
        return children;
    }

private:
    void DeriveChildren();
};
