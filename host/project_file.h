// Project files: a tree's channels, their links and contents, and its cycle,
// as JSON. The format:
//
//   {"version": 1,
//    "channels": [{"id": "receiver", "module": "Wirecatch", "name": "Wirecatch",
//                  "links": [{"slot": 7, "to": "packet"}]},
//                 {"id": "packet", "type": "Buffer", "name": ""},
//                 {"id": "port", "type": "Value", "name": "", "value": 5000}],
//    "cycle": [{"channel": "receiver"},
//              {"channel": "bundles", "after": 0, "skipIfEvaluated": false}]}
//
// A channel is made from a module or a host type; links name a slot and the
// id of the channel linked there, in link order. Text channels keep "text",
// Value channels "value", Value Vector and Matrix channels "values"; a
// Buffer's bytes are not kept. A cycle entry's "after" is the index of an
// earlier entry whose result must be above 0.
#pragma once

#include "tree.h"

#include <nlohmann/json.hpp>

#include <string>

// What a channel's SaveChannel writes into.
class TarvFileSaver {
public:
    TarvFileSaver(nlohmann::json& node, const vantrel::Tree& tree) : node(node), tree(tree) {}

    nlohmann::json& node;
    const vantrel::Tree& tree;
    bool failing = false;  // makes the base's SaveChannel fail
};

// What a channel's LoadChannel reads from.
class TarvFileLoader {
public:
    TarvFileLoader(const nlohmann::json& node, vantrel::Tree& tree) : node(node), tree(tree) {}

    const nlohmann::json& node;
    vantrel::Tree& tree;
    bool failing = false;  // makes the base's LoadChannel fail
    std::string error;     // why the last LoadChannel failed
};

namespace vantrel {

// The tree as a project file's JSON.
bool SaveProject(const Tree& tree, nlohmann::json* project, std::string* error);
bool SaveProjectFile(const Tree& tree, const std::string& path, std::string* error);

// Builds the channels, links and cycle of a project into an empty tree.
// Refused with a reason on one line that names the channel or cycle entry and
// the field: a value of the wrong kind or out of range, an unknown version,
// module or channel type, a module name that is not a plain file name, a
// wrong link, links that form a loop.
bool LoadProject(const nlohmann::json& project, Tree& tree, std::string* error);
// The same from the text of a project file, `source` naming it in a
// refusal; text that is not JSON is refused with its line and column.
bool LoadProjectText(const std::string& text, const std::string& source, Tree& tree, std::string* error);
bool LoadProjectFile(const std::string& path, Tree& tree, std::string* error);

}  // namespace vantrel
