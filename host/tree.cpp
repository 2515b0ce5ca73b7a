/*
 * Keeps a tree's channels in one vector and finds them through two hash maps that hold positions
 * in it. Make and Adopt both turn away a used id through Taken and end in Add, which enters the
 * new node in the vector and both maps. Nodes leave the vector only in the destructor, so a stored
 * position stays right for the tree's life.
 */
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
    // Only a successful open is remembered; after a failure the next request for the name tries
    // again.
    if (module) modules[name] = module;
    return module;
}

Tarv_Channel* Tree::Make(const std::string& id, const std::string& kind, std::string* error)
{
    // Checked first, so a repeated id is refused before any module is opened.
    if (Taken(id, error)) return nullptr;
    bool fromModule = false;
    // Host types come first, so a module with the same name as one is not reached through Make.
    ChannelPtr channel = MakeHostChannel(kind);
    if (!channel && !IsPlainModuleName(kind)) {
        // Only the plug-in folder's own libraries are ever opened.
        if (error)
            *error = "\"" + kind + "\" is not a module name: name a library of the plug-in folder " +
                     "by its file name alone, without a folder or suffix (such as \"Wirecatch\")";
        return nullptr;
    }
    if (!channel) {
        // A string of its own lets the loader's reason be wrapped in the fuller message below.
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
    return Add(id, kind, fromModule, std::move(channel));
}

Tarv_Channel* Tree::Adopt(const std::string& id, const std::string& kind, ChannelPtr channel,
                          std::string* error)
{
    if (Taken(id, error)) return nullptr;
    return Add(id, kind, false, std::move(channel));
}

bool Tree::Taken(const std::string& id, std::string* error) const
{
    if (!Find(id)) return false;
    if (error) *error = "channel id \"" + id + "\" is used twice";
    return true;
}

Tarv_Channel* Tree::Add(const std::string& id, const std::string& kind, bool fromModule, ChannelPtr channel)
{
    // The push comes first, as size() - 1 is then the new node's position: the third channel gets
    // 2. emplace would keep an older entry for the same id, so callers must have asked Taken.
    nodes.push_back(Node{id, kind, fromModule, std::move(channel)});
    indexById.emplace(id, nodes.size() - 1);
    indexByChannel.emplace(nodes.back().channel.get(), nodes.size() - 1);
    return nodes.back().channel.get();
}

bool Tree::Link(const std::string& parent, int slot, const std::string& child, std::string* error)
{
    Tarv_Channel* from = Find(parent);
    Tarv_Channel* to = Find(child);
    if (!from || !to) {
        // When both ids are unknown, the parent is the one named.
        if (error) *error = "no channel \"" + (from ? child : parent) + "\"";
        return false;
    }
    // Unqualified, Link would find this member function and not the free one.
    return vantrel::Link(*from, slot, *to, error);
}

Tarv_Channel* Tree::Find(const std::string& id) const
{
    auto found = indexById.find(id);
    return found == indexById.end() ? nullptr : nodes[found->second].channel.get();
}

std::string Tree::IdOf(const Tarv_Channel* channel) const
{
    long index = IndexOf(channel);
    return index < 0 ? std::string() : nodes[static_cast<std::size_t>(index)].id;
}

long Tree::IndexOf(const Tarv_Channel* channel) const
{
    auto found = indexByChannel.find(channel);
    return found == indexByChannel.end() ? -1 : static_cast<long>(found->second);
}

}  // namespace vantrel
