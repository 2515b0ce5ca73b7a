/*
 * Turns a channel tree into JSON and builds a tree back from it. Saving visits the nodes in order:
 * each channel writes its name, links and content into its own entry, and the cycle follows.
 * Loading runs in passes that depend on each other: the top level is checked, all channels are
 * made, then each is named, linked and filled, loops are looked for, and last the cycle is read.
 * The first fault ends the load with its reason, and what was built until then stays in the tree.
 */
#include "project_file.h"

#include "channel_state.h"
#include "link_loops.h"
#include "links.h"
#include "project_fields.h"

#include <climits>
#include <fstream>
#include <iterator>

using nlohmann::json;

namespace {

// A parse error's place and cause, from the library's text
// "[json.exception.parse_error.101] parse error at line 3, column 7: <cause>".
std::string ParseRefusal(const json::parse_error& e)
{
    std::string text = e.what();
    const std::string place = "parse error at ";
    auto at = text.find(place);
    auto colon = at == std::string::npos ? at : text.find(": ", at);
    if (colon == std::string::npos) return "not valid JSON";
    return "not valid JSON at " + text.substr(at + place.size(), colon - at - place.size()) + " (" +
           text.substr(colon + 2) + ")";
}

// The number out of range in "number overflow parsing '1e400'".
std::string OverflowRefusal(const json::out_of_range& e)
{
    std::string text = e.what();
    auto open = text.find('\'');
    auto close = text.rfind('\'');
    // With no quote mark both searches give npos, and with a single one the same position, so
    // `open < close` holds only for a real pair.
    std::string number = open < close ? text.substr(open + 1, close - open - 1) : "";
    return "the number " + vantrel::Shortened(number) + " is too large (a value holds at most about 3.4e38)";
}

// The content of the host's data channels; a Buffer's bytes are not kept.
void SaveContent(Tarv_Channel& channel, json& node)
{
    // The type id decides which class the channel is cast to, so it must match the object's real
    // class. Ids without a branch, a Buffer's among them, write nothing.
    const TarvGuid& type = channel.hostState->type.typeId;
    if (type == kTextTypeId) {
        const char* text = static_cast<Tarv_TextChannel&>(channel).GetText();
        // A null text gets no field, so that loading does not turn it into an empty one.
        if (text) node["text"] = text;
    } else if (type == kValueTypeId) {
        node["value"] = static_cast<Quen_FloatChannel&>(channel).GetFloat();
    } else if (type == kValueVectorTypeId) {
        const float* v = static_cast<Tarv_ValueVectorChannel&>(channel).GetVector();
        node["values"] = {v[0], v[1], v[2]};
    } else if (type == kMatrixTypeId) {
        const float* m = static_cast<Tarv_MatrixChannel&>(channel).GetMatrix();
        node["values"] = std::vector<float>(m, m + 16);
    }
}

bool LoadContent(Tarv_Channel& channel, const json& node, std::string* error)
{
    const TarvGuid& type = channel.hostState->type.typeId;
    if (type == kTextTypeId && node.contains("text")) {
        std::string text;
        if (!vantrel::ReadText(node, "text", text, error)) return false;
        static_cast<Tarv_TextChannel&>(channel).SetText(text.c_str());
    } else if (type == kValueTypeId) {
        float value = static_cast<Quen_FloatChannel&>(channel).GetFloat();
        if (!vantrel::ReadFloat(node, "value", value, error)) return false;
        static_cast<Quen_FloatChannel&>(channel).SetFloat(value);
    } else if (type == kValueVectorTypeId) {
        float v[3] = {};
        // Leaving here matters: ReadFloats takes an absent field as no fault, and the zeros of `v`
        // would then replace the vector.
        if (!node.contains("values")) return true;
        if (!vantrel::ReadFloats(node, "values", 3, v, error)) return false;
        static_cast<Tarv_ValueVectorChannel&>(channel).SetVector(v[0], v[1], v[2]);
    } else if (type == kMatrixTypeId) {
        TarvMatrix16 matrix;
        if (!node.contains("values")) return true;
        if (!vantrel::ReadFloats(node, "values", 16, matrix.values, error)) return false;
        static_cast<Tarv_MatrixChannel&>(channel).SetMatrix(matrix);
    }
    return true;
}

}  // namespace

bool Tarv_Channel::SaveChannel(TarvFileSaver& saver)
{
    if (saver.failing) return false;
    saver.node["name"] = GetChannelName();
    // Slots go in ascending order and the children of a slot in link order, which LoadChannel
    // repeats by linking in array order. Each inner pair starts with a text, so the library makes
    // an object of the braces, such as {"slot":7,"to":"packet"}.
    json links = json::array();
    for (std::size_t slot = 0; slot < hostState->links.size(); ++slot)
        for (Tarv_Channel* child : hostState->links[slot])
            links.push_back({{"slot", slot}, {"to", saver.tree.IdOf(child)}});
    if (!links.empty()) saver.node["links"] = links;
    SaveContent(*this, saver.node);
    return true;
}

bool Tarv_Channel::LoadChannel(TarvFileLoader& loader, Tarv_ChannelGroup*)
{
    if (loader.failing) {
        loader.error = "loading was made to fail";
        return false;
    }
    const json& node = loader.node;
    // Starts as the present name, so an entry without "name" keeps it.
    std::string name = GetChannelName();
    if (!vantrel::ReadText(node, "name", name, &loader.error)) return false;
    SetChannelName(name.c_str());
    const json* links = nullptr;
    if (!vantrel::ReadObjects(node, "links", links, &loader.error)) return false;
    for (std::size_t n = 0; links && n < links->size(); ++n) {
        const json& link = (*links)[n];
        long long slot = 0;
        std::string to;
        std::string reason;
        // The readers pass over an absent field, so Require must come first, or a link without
        // "slot" would go to slot 0. The bound INT_MAX makes the later cast to int exact.
        if (!vantrel::Require(link, "slot", &reason) || !vantrel::Require(link, "to", &reason) ||
            !vantrel::ReadInteger(link, "slot", 0, INT_MAX, slot, &reason) ||
            !vantrel::ReadText(link, "to", to, &reason)) {
            loader.error = "link " + std::to_string(n) + ": " + reason;
            return false;
        }
        // The target may stand later in the file than this channel, which works because
        // MakeChannels has already made them all.
        Tarv_Channel* child = loader.tree.Find(to);
        if (!child) {
            loader.error = "links to an unknown channel \"" + to + "\"";
            return false;
        }
        if (!vantrel::Link(*this, static_cast<int>(slot), *child, &loader.error)) return false;
    }
    return LoadContent(*this, node, &loader.error);
}

namespace vantrel {

bool SaveProject(const Tree& tree, json* project, std::string* error)
{
    // An explicit array, because a tree without channels must give [] here: a default json is
    // null, which ReadObjects refuses on loading.
    json channels = json::array();
    for (const Tree::Node& node : tree.Nodes()) {
        json entry = {{"id", node.id}, {node.fromModule ? "module" : "type", node.kind}};
        TarvFileSaver saver(entry, tree);
        if (!node.channel->SaveChannel(saver)) {
            if (error) *error = "channel \"" + node.id + "\" could not be saved";
            return false;
        }
        // The dumped text is thrown away. The trial is made here because the channel's id is at
        // hand for the reason, and because SaveProjectFile dumps the same entry without catching.
        try {
            // A text that is not UTF-8 (received bytes, say) has no JSON form.
            (void)entry.dump();
        } catch (const json::type_error&) {
            if (error)
                *error = "channel \"" + node.id +
                         "\" could not be saved: it holds a text that is not UTF-8, " +
                         "which a project file cannot keep";
            return false;
        }
        channels.push_back(entry);
    }
    json cycle = json::array();
    for (const Cycle::Entry& entry : tree.TheCycle().Entries()) {
        json step = {{"channel", tree.IdOf(entry.channel)}};
        // A negative `after` means no condition. Steps keep their order, since "after" counts them
        // from 0.
        if (entry.after >= 0) step["after"] = entry.after;
        if (entry.skipIfEvaluated) step["skipIfEvaluated"] = true;
        cycle.push_back(step);
    }
    *project = {{"version", 1}, {"channels", channels}, {"cycle", cycle}};
    return true;
}

bool SaveProjectFile(const Tree& tree, const std::string& path, std::string* error)
{
    json project;
    // The project is complete before the file is opened, since opening empties it: a tree that
    // SaveProject refuses leaves an existing file as it was.
    if (!SaveProject(tree, &project, error)) return false;
    // One channel and one cycle step per line: a file to read and edit by hand.
    std::ofstream out(path);
    out << "{\"version\": " << project.at("version").dump() << ",\n\"channels\": [";
    const char* separator = "\n  ";
    for (const json& channel : project.at("channels")) {
        out << separator << channel.dump();
        separator = ",\n  ";
    }
    out << "\n],\n\"cycle\": [";
    separator = "\n  ";
    for (const json& step : project.at("cycle")) {
        out << separator << step.dump();
        separator = ",\n  ";
    }
    out << "\n]}\n";
    if (!out) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

namespace {

// SaveProject writes this number as a literal and LoadProject's refusals spell it out, so a new
// version has to change there too.
constexpr long long kVersion = 1;

// Makes the channels of the project, each refusal naming its channel.
bool MakeChannels(const json& channels, Tree& tree, std::string* error)
{
    // Each pass makes exactly one channel or ends the load, so in a tree that began empty, node i
    // belongs to entry i. LoadChannels pairs them by that index.
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const json& node = channels[i];
        std::string id;
        std::string reason;
        if (!Require(node, "id", &reason) || !ReadText(node, "id", id, &reason)) {
            if (error) *error = "channel entry " + std::to_string(i) + ": " + reason;
            return false;
        }
        // "module" wins when an entry has both. The field only says which text to read: Make gets
        // the kind alone and tries the host types first.
        const char* field = node.contains("module") ? "module" : "type";
        std::string kind;
        if (!node.contains(field))
            reason = "names neither a \"module\" nor a \"type\" to make";
        else if (ReadText(node, field, kind, &reason) && tree.Make(id, kind, &reason))
            continue;
        if (error) *error = "channel \"" + id + "\": " + reason;
        return false;
    }
    return true;
}

// Links and fills the channels; every channel exists before the first link.
bool LoadChannels(const json& channels, Tree& tree, std::string* error)
{
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const json& node = channels[i];
        TarvFileLoader loader(node, tree);
        Tarv_Channel& channel = *tree.Nodes()[i].channel;
        if (!channel.LoadChannel(loader, nullptr)) {
            if (error) *error = "channel \"" + tree.Nodes()[i].id + "\": " + loader.error;
            return false;
        }
    }
    // Only now are all links known: one entry links a to b, and the entry of b, read later, may
    // close the loop back to a.
    std::string loop = FindLinkLoop(tree);
    if (!loop.empty()) {
        if (error)
            *error = "links form a loop, " + loop +
                     ": evaluating a channel would call itself without end; remove a link of the loop";
        return false;
    }
    return true;
}

// One cycle entry; `index` is its place in the cycle.
bool ReadStep(const json& step, std::size_t index, const Tree& tree, Cycle::Entry& entry, std::string* reason)
{
    std::string id;
    if (!Require(step, "channel", reason) || !ReadText(step, "channel", id, reason) ||
        !ReadBool(step, "skipIfEvaluated", entry.skipIfEvaluated, reason))
        return false;
    if (step.contains("after")) {
        // For the first entry the range below would be 0 to -1, which no number meets, so it gets
        // a reason of its own. Entry 3 may name 0, 1 or 2: a condition points backwards, not at
        // itself or ahead.
        if (index == 0) {
            *reason = "\"after\" must name an earlier entry, and the first entry has none";
            return false;
        }
        long long after = -1;
        if (!ReadInteger(step, "after", 0, static_cast<long long>(index) - 1, after, reason)) return false;
        entry.after = static_cast<int>(after);
    }
    entry.channel = tree.Find(id);
    if (!entry.channel) {
        *reason = "no channel \"" + id + "\"";
        return false;
    }
    return true;
}

bool LoadCycle(const json& cycle, Tree& tree, std::string* error)
{
    for (std::size_t i = 0; i < cycle.size(); ++i) {
        Cycle::Entry entry{nullptr};
        std::string reason;
        if (!ReadStep(cycle[i], i, tree, entry, &reason)) {
            if (error) *error = "cycle entry " + std::to_string(i) + ": " + reason;
            return false;
        }
        // Entries are added in file order and none is skipped, so an "after" checked against the
        // file's positions also fits a cycle that began empty.
        tree.TheCycle().Add(entry);
    }
    return true;
}

}  // namespace

bool LoadProject(const json& project, Tree& tree, std::string* error)
{
    try {
        if (!project.is_object()) {
            if (error) *error = "a project file holds one object in braces, not " + Describe(project);
            return false;
        }
        const json* channels = nullptr;
        const json* cycle = nullptr;
        std::string reason;
        // A file without a version is read like one of version 1. The number 1.0 is refused,
        // because the library holds it as a float.
        auto version = project.find("version");
        if (version != project.end() && !version->is_number_integer())
            reason = "\"version\" must be the whole number 1, not " + Describe(*version);
        else if (version != project.end() && *version != kVersion)
            reason = "\"version\" " + Describe(*version) +
                     " is not known: this program reads version 1 (vantrel save writes one)";
        // A reason already found stops the chain, so the first fault is the one reported.
        // "channels" must be there, even if empty; a missing "cycle" leaves its pointer null.
        if (!reason.empty() || !Require(project, "channels", &reason) ||
            !ReadObjects(project, "channels", channels, &reason) ||
            !ReadObjects(project, "cycle", cycle, &reason)) {
            if (error) *error = reason;
            return false;
        }
        return MakeChannels(*channels, tree, error) && LoadChannels(*channels, tree, error) &&
               (!cycle || LoadCycle(*cycle, tree, error));
    } catch (const json::exception&) {
        // Every field is read with its kind checked first; this is the last guard.
        if (error) *error = "the project holds a value of a kind that this program cannot read";
        return false;
    }
}

bool LoadProjectText(const std::string& text, const std::string& source, Tree& tree, std::string* error)
{
    json project;
    // The two specific kinds derive from json::exception, so the general handler has to stand
    // last.
    try {
        project = json::parse(text);
    } catch (const json::parse_error& e) {
        if (error) *error = source + ": " + ParseRefusal(e);
        return false;
    } catch (const json::out_of_range& e) {
        if (error) *error = source + ": " + OverflowRefusal(e);
        return false;
    } catch (const json::exception&) {
        if (error) *error = source + ": not valid JSON";
        return false;
    }
    return LoadProject(project, tree, error);
}

bool LoadProjectFile(const std::string& path, Tree& tree, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    // Braces, because with parentheses this line would declare a function. The iterators keep
    // white space and line breaks, on which the line and column of a parse error depend.
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    return LoadProjectText(text, path, tree, error);
}

}  // namespace vantrel
