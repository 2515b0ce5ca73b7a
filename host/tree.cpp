#include "tree.h"

#include "channel_types.h"
#include "links.h"

namespace vantrel {

Tree::Tree(std::string pluginDir) : pluginDir(std::move(pluginDir)) {}

Tree::~Tree()
{
    // No channel may reach a deleted one: drop every link first, then delete
    // the channels in the reverse order of their making.
    for (Node& node : nodes) UnlinkAll(*node.channel);
    while (!nodes.empty()) nodes.pop_back();
}

std::shared_ptr<Module> Tree::LoadModule(const std::string& name, std::string* error)
{
    auto found = modules.find(name);
    if (found != modules.end()) return found->second;
    auto module = Module::Open(ModulePath(pluginDir, name), error);
    if (module) modules[name] = module;
    return module;
}

Tarv_Channel* Tree::Make(const std::string& id, const std::string& kind, std::string* error)
{
    if (Find(id)) {
        if (error) *error = "channel id \"" + id + "\" is used twice";
        return nullptr;
    }
    bool fromModule = false;
    ChannelPtr channel = MakeHostChannel(kind);
    if (!channel) {
        std::string moduleError;
        auto module = LoadModule(kind, &moduleError);
        if (!module) {
            if (error)
                *error = "\"" + kind + "\" is neither a channel type nor a module (" + moduleError + ")";
            return nullptr;
        }
        channel = Module::Create(module, error);
        if (!channel) return nullptr;
        fromModule = true;
    }
    nodes.push_back(Node{id, kind, fromModule, std::move(channel)});
    return nodes.back().channel.get();
}

bool Tree::Link(const std::string& parent, int slot, const std::string& child, std::string* error)
{
    Tarv_Channel* from = Find(parent);
    Tarv_Channel* to = Find(child);
    if (!from || !to) {
        if (error) *error = "no channel \"" + (from ? child : parent) + "\"";
        return false;
    }
    return vantrel::Link(*from, slot, *to, error);
}

Tarv_Channel* Tree::Find(const std::string& id) const
{
    for (const Node& node : nodes)
        if (node.id == id) return node.channel.get();
    return nullptr;
}

std::string Tree::IdOf(const Tarv_Channel* channel) const
{
    for (const Node& node : nodes)
        if (node.channel.get() == channel) return node.id;
    return {};
}

}  // namespace vantrel
