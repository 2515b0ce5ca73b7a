/*
 * Sorts the cycle's entries once, at construction, into receiver and decoder positions, then adds
 * up the results at those positions cycle by cycle. The positions are plain indexes, so Count
 * needs a cycle whose entries stand in the same order as when the object was made.
 */
#include "run_stats.h"

#include "receiver_settings.h"

namespace vantrel::app {
namespace {

bool IsDecoder(const Tree& tree, const Tarv_Channel* channel)
{
    for (const Tree::Node& node : tree.Nodes())
        if (node.channel.get() == channel)
            return node.fromModule && (node.kind == "Sheafsifter" || node.kind == "Tagsifter");
    return false;
}

}  // namespace

RunStats::RunStats(Tree& tree)
{
    const Tarv_Channel* receiver = FirstReceiver(tree);
    const auto& entries = tree.TheCycle().Entries();
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const Tarv_Channel* channel = entries[static_cast<std::size_t>(i)].channel;
        // The else keeps an entry out of both lists, so one negative result is not counted as two
        // refusals.
        if (receiver && channel == receiver)
            receiverEntries.push_back(i);
        else if (IsDecoder(tree, channel))
            decoderEntries.push_back(i);
    }
}

void RunStats::Count(const Cycle& cycle)
{
    ++cycles;
    // A receiver evaluated by two entries can add two datagrams in one cycle. A result of 0 counts
    // as neither datagram nor refusal.
    for (int i : receiverEntries) {
        float result = cycle.Result(i);
        if (result > 0.0f) ++datagrams;
        if (result < 0.0f) ++refusals;
    }
    for (int i : decoderEntries)
        if (cycle.Result(i) < 0.0f) ++refusals;
}

std::string RunStats::Line(std::uint64_t messages, std::optional<std::uint64_t> dropped) const
{
    return "stats cycles=" + std::to_string(cycles) + " datagrams=" + std::to_string(datagrams) +
           " messages=" + std::to_string(messages) + " refusals=" + std::to_string(refusals) +
           " dropped=" + (dropped ? std::to_string(*dropped) : std::string("n/a"));
}

}  // namespace vantrel::app
