// Each input is the text of a project file, loaded into a fresh tree from the
// plug-in folder through the host layer, as `vantrel run` loads one; no cycle
// runs, so no socket is opened. Besides what the sanitizers catch (and the 1 s
// limit per input, for a load that is not linear), a refusal must give a
// reason, a tree that loads must hold no loop of links, and what it saves
// must load back and save the same.
#include "debug_sink.h"
#include "link_loops.h"
#include "module_loader.h"
#include "project_file.h"
#include "tree.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Ignore(const vantrel::DebugLine&, void*) {}

void Require(bool holds, const char* what)
{
    if (holds) return;
    std::fprintf(stderr, "the project-file loader broke its contract: %s\n", what);
    std::abort();
}

// Holds one instance of each plug-in, so that the modules stay loaded and
// libFuzzer counts their coverage from the first input.
vantrel::Tree* modules = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vantrel::SetDebugSink(Ignore, nullptr);
    modules = new vantrel::Tree(vantrel::DefaultPluginDir());
    for (const char* name : {"Wirecatch", "Tagsifter", "Sheafsifter"}) {
        std::string error;
        Require(modules->Make(name, name, &error) != nullptr, error.c_str());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    vantrel::Tree tree(vantrel::DefaultPluginDir());
    std::string error;
    if (!vantrel::LoadProjectText(text, "input", tree, &error)) {
        Require(!error.empty(), "a refusal without a reason");
        return 0;
    }
    Require(vantrel::FindLinkLoop(tree).empty(), "a tree with a loop of links was loaded");

    nlohmann::json saved;
    if (!vantrel::SaveProject(tree, &saved, &error)) return 0;  // a text that is no UTF-8 after cutting
    vantrel::Tree again(vantrel::DefaultPluginDir());
    Require(vantrel::LoadProject(saved, again, &error), error.c_str());
    nlohmann::json savedAgain;
    Require(vantrel::SaveProject(again, &savedAgain, &error), error.c_str());
    Require(saved == savedAgain, "what was saved loads back as another tree");
    return 0;
}
