/*
 * Searches the links depth first for a channel that leads back to itself, keeping the path in a
 * vector instead of on the call stack. Each node goes from NotYet to OnPath to Done. A link to a
 * node that is OnPath closes a loop, which Describe turns into text; a Done node is not walked
 * again.
 */
#include "link_loops.h"

#include "channel_state.h"

#include <cstdint>
#include <vector>

namespace vantrel {
namespace {

enum class Visit : std::uint8_t { NotYet, OnPath, Done };

// A channel on the current path of the walk, and the next link to follow.
struct Step {
    std::size_t node;
    std::size_t slot = 0;
    std::size_t link = 0;
};

std::string Describe(const Tree& tree, const std::vector<Step>& path, std::size_t from, std::size_t to)
{
    std::string loop;
    // Each step's slot is still the one of the link being followed, because the walk advances only
    // `link` before it descends.
    for (std::size_t i = from; i < path.size(); ++i)
        loop += "\"" + tree.Nodes()[path[i].node].id + "\" slot " + std::to_string(path[i].slot) + " -> ";
    return loop + "\"" + tree.Nodes()[to].id + "\"";
}

}  // namespace

std::string FindLinkLoop(const Tree& tree)
{
    const std::vector<Tree::Node>& nodes = tree.Nodes();
    std::vector<Visit> visits(nodes.size(), Visit::NotYet);
    std::vector<Step> path;
    for (std::size_t start = 0; start < nodes.size(); ++start) {
        if (visits[start] != Visit::NotYet) continue;
        visits[start] = Visit::OnPath;
        path.push_back({start});
        while (!path.empty()) {
            // This reference is invalid after the push_back below, so nothing may use it past that
            // point.
            Step& step = path.back();
            const auto& links = nodes[step.node].channel->hostState->links;
            if (step.slot == links.size()) {
                visits[step.node] = Visit::Done;
                path.pop_back();
                continue;
            }
            if (step.link == links[step.slot].size()) {
                ++step.slot;
                step.link = 0;
                continue;
            }
            long child = tree.IndexOf(links[step.slot][step.link++]);
            // A linked channel outside the tree is not followed.
            if (child < 0) continue;
            auto next = static_cast<std::size_t>(child);
            if (visits[next] == Visit::OnPath) {
                std::size_t from = 0;
                while (path[from].node != next) ++from;
                // With path a, b, c and a link from c to b, `from` is 1 and a is left out.
                return Describe(tree, path, from, next);
            }
            if (visits[next] == Visit::NotYet) {
                visits[next] = Visit::OnPath;
                path.push_back({next});
            }
        }
    }
    return {};
}

}  // namespace vantrel
