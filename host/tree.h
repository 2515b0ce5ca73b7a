// A channel tree as the host holds it: the channels it made, their links and
// the cycle that evaluates them.
#pragma once

#include "cycle.h"
#include "module_loader.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vantrel {

class Tree {
public:
    // Modules are looked up as <pluginDir>/<Name>.so (or .dll), and only there.
    explicit Tree(std::string pluginDir);
    ~Tree();
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    // Makes a channel of a host type ("Buffer") or of a module ("Wirecatch"),
    // under `id`, unique in the tree. Null with a reason when it cannot.
    Tarv_Channel* Make(const std::string& id, const std::string& kind, std::string* error);

    // Takes a channel the program made of a type of its own (`kind`, not a
    // host type or a module), under `id`. Null with a reason when the id is
    // taken.
    Tarv_Channel* Adopt(const std::string& id, const std::string& kind, ChannelPtr channel,
                        std::string* error);

    // Links by ids; the reason names the slot and both types when refused.
    bool Link(const std::string& parent, int slot, const std::string& child, std::string* error);

    // Lookups in constant time, so that a project of any size loads in
    // time linear in its size.
    Tarv_Channel* Find(const std::string& id) const;
    // The id a channel of this tree was made under; empty for others.
    std::string IdOf(const Tarv_Channel* channel) const;
    // Its position in Nodes(); -1 for a channel of no node of this tree.
    long IndexOf(const Tarv_Channel* channel) const;

    struct Node {
        std::string id;
        std::string kind;  // the host type or module it was made as
        bool fromModule;
        ChannelPtr channel;
    };
    const std::vector<Node>& Nodes() const { return nodes; }

    Cycle& TheCycle() { return cycle; }
    const Cycle& TheCycle() const { return cycle; }
    const std::string& PluginDir() const { return pluginDir; }

private:
    std::shared_ptr<Module> LoadModule(const std::string& name, std::string* error);
    bool Taken(const std::string& id, std::string* error) const;
    Tarv_Channel* Add(const std::string& id, const std::string& kind, bool fromModule, ChannelPtr channel);

    std::string pluginDir;
    std::map<std::string, std::shared_ptr<Module>> modules;
    std::vector<Node> nodes;
    std::unordered_map<std::string, std::size_t> indexById;
    std::unordered_map<const Tarv_Channel*, std::size_t> indexByChannel;
    Cycle cycle;
};

}  // namespace vantrel
