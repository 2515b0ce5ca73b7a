/*
 * Works out how many evaluations one datagram can cause at each channel and names the costliest
 * chain when that exceeds the bound. An ordinary channel costs 1; a bundle decoder costs 1 plus
 * the summed costs at its repeated slots times the elements a datagram holds. Results are kept per
 * node in `known`, so a channel shared by several parents is costed once, and the chain is read
 * back from there.
 */
#include "fan_out.h"

#include "channel_state.h"
#include "sheafsifter_contract.h"
#include "wirecatch_contract.h"

#include <algorithm>
#include <span>
#include <vector>

namespace vantrel::app {
namespace {

// The most elements one datagram holds: each takes at least 8 bytes.
constexpr std::uint64_t kElementsPerDatagram = wirecatch::kDatagramCapacity / 8;
constexpr int kRepeatedSlots[] = {sheafsifter::kDecoderSlot, sheafsifter::kProcessingTreeSlot};
// One above the bound is enough to refuse a tree, and stopping there keeps sums and products far
// from 64-bit overflow however long the chain is.
constexpr std::uint64_t kOver = kMaxEvaluationsPerDatagram + 1;  // costs saturate here

// The kind alone is not enough: a channel that the program supplies under this name counts as an
// ordinary one.
bool IsBundleDecoder(const Tree::Node& node) { return node.fromModule && node.kind == "Sheafsifter"; }

struct Heaviest {
    std::uint64_t cost = 0;  // 0: not yet known
    long child = -1;         // the costliest channel it repeats, and at which slot
    int slot = 0;
};

}  // namespace

std::string FindFanOut(const Tree& tree)
{
    const std::vector<Tree::Node>& nodes = tree.Nodes();
    std::vector<Heaviest> known(nodes.size());
    // Post-order without recursion: a node is costed once its children are.
    std::vector<std::size_t> pending;
    for (std::size_t start = 0; start < nodes.size(); ++start) {
        pending.push_back(start);
        while (!pending.empty()) {
            const std::size_t at = pending.back();
            // A node can be pushed again before it is costed, for instance by two parents; the
            // extra copy is dropped here.
            if (known[at].cost != 0) {
                pending.pop_back();
                continue;
            }
            const auto& links = nodes[at].channel->hostState->links;
            std::uint64_t children = 0;
            bool waiting = false;
            Heaviest heaviest;
            const std::span<const int> repeatedSlots =
                IsBundleDecoder(nodes[at]) ? std::span<const int>(kRepeatedSlots) : std::span<const int>();
            for (int slot : repeatedSlots) {
                if (static_cast<std::size_t>(slot) >= links.size()) continue;
                for (const Tarv_Channel* linked : links[static_cast<std::size_t>(slot)]) {
                    const long child = tree.IndexOf(linked);
                    // A linked channel that is not a node of this tree adds no cost.
                    if (child < 0) continue;
                    const Heaviest& costed = known[static_cast<std::size_t>(child)];
                    // The loop goes on to collect the other uncosted children too. The partial sum
                    // is then thrown away and redone when this node is on top again.
                    if (costed.cost == 0) {
                        pending.push_back(static_cast<std::size_t>(child));
                        waiting = true;
                        continue;
                    }
                    children = std::min(kOver, children + costed.cost);
                    if (costed.cost > heaviest.cost) heaviest = {costed.cost, child, slot};
                }
            }
            if (waiting) continue;
            // Saturating: 1 + E x (what its repeated slots cost).
            const std::uint64_t repeated =
                children > kOver / kElementsPerDatagram ? kOver : children * kElementsPerDatagram;
            // If a datagram held 1000 elements, a decoder with two plain children would cost 1 +
            // 1000 x 2 = 2001, and a decoder repeating that one would saturate at 100001.
            known[at] = {std::min(kOver, 1 + repeated), heaviest.child, heaviest.slot};
            pending.pop_back();
        }
    }
    // Saturated nodes tie, and max_element takes the first of them, so the chain starts at the
    // earliest in node order, which need not be the topmost.
    const auto worst = std::max_element(known.begin(), known.end(),
                                        [](const Heaviest& a, const Heaviest& b) { return a.cost < b.cost; });
    if (worst == known.end() || worst->cost <= kMaxEvaluationsPerDatagram) return {};
    std::string chain;
    // Follows the heaviest child from node to node; -1 marks a node that repeats nothing and ends
    // the chain.
    for (long at = worst - known.begin(); at >= 0; at = known[static_cast<std::size_t>(at)].child) {
        chain += "\"" + nodes[static_cast<std::size_t>(at)].id + "\"";
        if (known[static_cast<std::size_t>(at)].child >= 0)
            chain += " slot " + std::to_string(known[static_cast<std::size_t>(at)].slot) + " -> ";
    }
    return chain;
}

}  // namespace vantrel::app
