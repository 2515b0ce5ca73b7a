/*
 * Opens the libraries of a folder one by one, makes an instance of each to read its slots, and
 * prints the results. FindModules copies descriptors and slot texts into plain structs, so
 * PrintModules needs neither the instances nor the loaded modules.
 */
#include "module_listing.h"

#include "links.h"
#include "module_loader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace vantrel::app {
namespace {

#if defined(_WIN32)
constexpr const char* kLibrarySuffix = ".dll";
#else
constexpr const char* kLibrarySuffix = ".so";
#endif

// A fixed-capacity text field, which a module may have filled to the end.
std::string FieldText(const char* field, std::size_t capacity)
{
    // Without a zero byte strnlen stops at the capacity: a 32-byte field filled to the end gives
    // 32 characters and no read beyond it.
    return std::string(field, strnlen(field, capacity));
}

std::vector<SlotInfo> SlotsOf(const Tarv_Channel& channel)
{
    std::vector<SlotInfo> slots;
    for (int i = 0; i < SlotCount(channel); ++i) {
        // Dereferenced without a test, which relies on each index below SlotCount having a
        // declaration.
        const ChildCreation& slot = *SlotDeclaration(channel, i);
        slots.push_back({i, FieldText(slot.label, sizeof slot.label),
                         FieldText(slot.type.name, sizeof slot.type.name),
                         slot.type.typeId == kWildcardTypeId, slot.fixedIndex == -1, slot.creationMode});
    }
    return slots;
}

}  // namespace

bool FindModules(const std::string& dir, std::vector<ModuleInfo>& modules,
                 std::vector<UnloadableFile>& unloadable, std::string* error)
{
    std::vector<std::filesystem::path> files;
    std::error_code failed;
    // With the error code, a folder that cannot be opened gives an empty walk instead of an
    // exception; the test after the loop tells it from a folder without libraries.
    for (const auto& entry : std::filesystem::directory_iterator(dir, failed))
        if (entry.path().extension() == kLibrarySuffix) files.push_back(entry.path());
    if (failed) {
        *error = "cannot read the folder " + dir + ": " + failed.message();
        return false;
    }
    // Directory iteration has no defined order; sorting makes the listing repeatable.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string reason;
        std::shared_ptr<Module> module = Module::Open(file.string(), &reason);
        // Create is tried only on a module that opened, so `reason` comes from whichever of the
        // two steps failed.
        ChannelPtr instance = module ? Module::Create(module, &reason) : nullptr;
        if (!instance) {
            // A bad library is recorded and the search goes on, so one failure does not hide the
            // modules after it.
            unloadable.push_back({file.filename().string(), reason});
            continue;
        }
        modules.push_back({file.filename().string(), *module->Type(), SlotsOf(*instance)});
    }
    // Also true when both lists are empty; the caller decides what that means.
    return true;
}

std::string GuidText(const TarvGuid& guid)
{
    // The text takes 38 characters, 32 digits, four dashes and two braces, plus the closing zero.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.data1), static_cast<unsigned>(guid.data2),
                  static_cast<unsigned>(guid.data3), guid.data4[0], guid.data4[1], guid.data4[2],
                  guid.data4[3], guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
    return text;
}

void PrintModules(std::FILE* stream, const std::vector<ModuleInfo>& modules)
{
    for (const ModuleInfo& module : modules) {
        const ChannelType& type = module.type;
        std::fprintf(stream, "%s\n", module.file.c_str());
        // The name is still the raw field here, unlike the slot texts, so it needs FieldText's
        // limit again.
        std::fprintf(stream, "  name        %s\n", FieldText(type.name, sizeof type.name).c_str());
        std::fprintf(stream, "  typeId      %s\n", GuidText(type.typeId).c_str());
        std::fprintf(stream, "  baseTypeId  %s\n", GuidText(type.baseTypeId).c_str());
        std::fprintf(stream, "  typeWordA   0x%08X\n", static_cast<unsigned>(type.typeWordA));
        std::fprintf(stream, "  typeWordB   0x%08X\n", static_cast<unsigned>(type.typeWordB));
        for (const SlotInfo& slot : module.slots)
            std::fprintf(stream, "  slot %d  \"%s\"  %s%s  %s  creationMode %d\n", slot.index,
                         slot.label.c_str(), slot.typeName.c_str(), slot.anyType ? " (any type)" : "",
                         slot.list ? "list" : "single", slot.creationMode);
    }
}

}  // namespace vantrel::app
