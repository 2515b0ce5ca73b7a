#include "project_file.h"

#include "channel_state.h"
#include "links.h"

#include <fstream>
#include <sstream>

using nlohmann::json;

namespace {

// The library's message without its "[json.exception.parse_error.101] " tag.
std::string Reason(const json::exception& e)
{
    std::string text = e.what();
    auto tagEnd = text.find("] ");
    return text.rfind("[json.exception.", 0) == 0 && tagEnd != std::string::npos ? text.substr(tagEnd + 2) : text;
}

// The content of the host's data channels; a Buffer's bytes are not kept.
void SaveContent(Tarv_Channel& channel, json& node)
{
    const TarvGuid& type = channel.hostState->type.typeId;
    if (type == kTextTypeId) {
        const char* text = static_cast<Tarv_TextChannel&>(channel).GetText();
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
    try {
        if (type == kTextTypeId && node.contains("text")) {
            static_cast<Tarv_TextChannel&>(channel).SetText(node.at("text").get<std::string>().c_str());
        } else if (type == kValueTypeId && node.contains("value")) {
            static_cast<Quen_FloatChannel&>(channel).SetFloat(node.at("value").get<float>());
        } else if (type == kValueVectorTypeId && node.contains("values")) {
            auto v = node.at("values").get<std::vector<float>>();
            if (v.size() != 3) throw std::runtime_error("a Value Vector holds 3 values");
            static_cast<Tarv_ValueVectorChannel&>(channel).SetVector(v[0], v[1], v[2]);
        } else if (type == kMatrixTypeId && node.contains("values")) {
            auto v = node.at("values").get<std::vector<float>>();
            if (v.size() != 16) throw std::runtime_error("a Matrix holds 16 values");
            TarvMatrix16 matrix;
            for (int i = 0; i < 16; ++i) matrix.values[i] = v[static_cast<std::size_t>(i)];
            static_cast<Tarv_MatrixChannel&>(channel).SetMatrix(matrix);
        }
    } catch (const std::exception& e) {
        *error = e.what();
        return false;
    }
    return true;
}

}  // namespace

bool Tarv_Channel::SaveChannel(TarvFileSaver& saver)
{
    if (saver.failing) return false;
    saver.node["name"] = GetChannelName();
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
    try {
        if (loader.node.contains("name"))
            SetChannelName(loader.node.at("name").get<std::string>().c_str());
        if (loader.node.contains("links")) {
            for (const json& link : loader.node.at("links")) {
                int slot = link.at("slot").get<int>();
                std::string to = link.at("to").get<std::string>();
                Tarv_Channel* child = loader.tree.Find(to);
                if (!child) {
                    loader.error = "links to an unknown channel \"" + to + "\"";
                    return false;
                }
                if (!vantrel::Link(*this, slot, *child, &loader.error)) return false;
            }
        }
    } catch (const std::exception& e) {
        loader.error = e.what();
        return false;
    }
    return LoadContent(*this, loader.node, &loader.error);
}

namespace vantrel {

bool SaveProject(const Tree& tree, json* project, std::string* error)
{
    json channels = json::array();
    for (const Tree::Node& node : tree.Nodes()) {
        json entry = {{"id", node.id}, {node.fromModule ? "module" : "type", node.kind}};
        TarvFileSaver saver(entry, tree);
        if (!node.channel->SaveChannel(saver)) {
            if (error) *error = "channel \"" + node.id + "\" could not be saved";
            return false;
        }
        try {
            // A text that is not UTF-8 (received bytes, say) has no JSON form.
            (void)entry.dump();
        } catch (const json::type_error& e) {
            if (error) *error = "channel \"" + node.id + "\" could not be saved: " + e.what();
            return false;
        }
        channels.push_back(entry);
    }
    json cycle = json::array();
    for (const Cycle::Entry& entry : tree.TheCycle().Entries()) {
        json step = {{"channel", tree.IdOf(entry.channel)}};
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

bool LoadProject(const json& project, Tree& tree, std::string* error)
{
    std::string where;
    try {
        where = "channels";
        const json& channels = project.at("channels");
        for (const json& node : channels) {
            std::string id = node.at("id").get<std::string>();
            where = "channel \"" + id + "\"";
            std::string kind = node.contains("module") ? node.at("module").get<std::string>()
                                                       : node.at("type").get<std::string>();
            if (!tree.Make(id, kind, error)) {
                if (error) *error = where + ": " + *error;
                return false;
            }
        }
        // Every channel exists before the first link is made.
        for (const json& node : channels) {
            std::string id = node.at("id").get<std::string>();
            where = "channel \"" + id + "\"";
            TarvFileLoader loader(node, tree);
            if (!tree.Find(id)->LoadChannel(loader, nullptr)) {
                if (error) *error = where + ": " + loader.error;
                return false;
            }
        }
        where = "cycle";
        if (project.contains("cycle")) {
            for (const json& step : project.at("cycle")) {
                std::string id = step.at("channel").get<std::string>();
                Tarv_Channel* channel = tree.Find(id);
                if (!channel) {
                    if (error) *error = "cycle: no channel \"" + id + "\"";
                    return false;
                }
                int after = step.value("after", -1);
                if (after >= static_cast<int>(tree.TheCycle().Entries().size())) {
                    if (error) *error = "cycle: \"after\" must name an earlier entry";
                    return false;
                }
                tree.TheCycle().Add({channel, after, step.value("skipIfEvaluated", false)});
            }
        }
    } catch (const json::exception& e) {
        if (error) *error = where + ": " + Reason(e);
        return false;
    }
    return true;
}

bool LoadProjectFile(const std::string& path, Tree& tree, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    json project;
    try {
        project = json::parse(in);
    } catch (const json::parse_error& e) {
        // The library's text names the line and column: "parse error at line 3, column 7: ...".
        if (error) *error = path + ": " + Reason(e);
        return false;
    }
    return LoadProject(project, tree, error);
}

}  // namespace vantrel
