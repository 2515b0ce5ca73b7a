// Reads the table of a plug-in's instance as the host does and says what
// entries 1 and 20 are: the host's CallChannel and the plug-in's GetFloat in
// Microsoft's C++ ABI, or, in a DLL of another ABI, which function sits there
// instead. `abi_probe <plug-in DLL> <class>`; exit code 0 only when both are
// right. Imports no host library of its own, so that the DLL brings its own.
#include <stdio.h>
#include <string.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

typedef void (*AnyEntry)();

// Where an import thunk (jmp dword ptr [address]) leads; the entry itself otherwise.
const void* Resolve(const void* entry)
{
    for (int hop = 0; hop < 4 && entry; ++hop) {
        const unsigned char* code = static_cast<const unsigned char*>(entry);
        if (code[0] != 0xff || code[1] != 0x25) break;
        const void* const* slot;
        memcpy(&slot, code + 2, sizeof slot);
        entry = *slot;
    }
    return entry;
}

struct Candidate {
    HMODULE module;
    char name[96];
};

// The name among `candidates` exported at `address`; null for none.
const char* NameOf(const void* address, const Candidate* candidates, int count)
{
    for (int i = 0; i < count; ++i) {
        FARPROC at =
            candidates[i].module ? GetProcAddress(candidates[i].module, candidates[i].name) : nullptr;
        if (at && Resolve(reinterpret_cast<const void*>(at)) == address) return candidates[i].name;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        printf("usage: abi_probe <plug-in DLL> <class>\n");
        return 2;
    }
    const char* cls = argv[2];
    HMODULE plugin = LoadLibraryExA(argv[1], nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!plugin) {
        printf("LoadLibrary(%s) failed: error %lu\n", argv[1], GetLastError());
        return 1;
    }
    HMODULE host = GetModuleHandleA("Vantrel.dll");
    typedef void* (*InitDll)();
    InitDll initDll = reinterpret_cast<InitDll>(GetProcAddress(plugin, "InitDLL"));
    void* instance = initDll ? initDll() : nullptr;
    if (!instance) {
        printf("%s: no instance from InitDLL\n", argv[1]);
        return 1;
    }
    const AnyEntry* table = *static_cast<const AnyEntry* const*>(instance);

    // The names each entry may hold in either ABI: Microsoft's decorations
    // and the Itanium ones of the mingw-w64 build.
    const int length = static_cast<int>(strlen(cls));
    Candidate candidates[8] = {{host, "?CallChannel@Quen_FloatChannel@@UAEXXZ"},
                               {host, "_ZN17Quen_FloatChannel11CallChannelEv"},
                               {host, "_ZN12Tarv_Channel25GetContextRenderCountNameEv"}};
    int count = 3;
    _snprintf(candidates[count++].name, 96, "?GetFloat@%s@@UAEMXZ", cls);
    _snprintf(candidates[count++].name, 96, "_ZN%d%s8GetFloatEv", length, cls);
    _snprintf(candidates[count++].name, 96, "_ZN%d%sD0Ev", length, cls);
    _snprintf(candidates[count++].name, 96, "_ZN%d%sD1Ev", length, cls);
    for (int i = 3; i < count; ++i) candidates[i].module = plugin;

    struct Expected {
        int index;
        const char* what;
        const char* name;
    } expected[] = {{1, "CallChannel", candidates[0].name}, {20, "GetFloat", candidates[3].name}};
    int wrong = 0;
    for (const Expected& e : expected) {
        const char* found = NameOf(Resolve(reinterpret_cast<const void*>(table[e.index])), candidates, count);
        if (found && strcmp(found, e.name) == 0) {
            printf("entry %d is %s (%s)\n", e.index, e.what, found);
        } else {
            printf("entry %d is not %s: it is %s\n", e.index, e.what,
                   found ? found : "none of the names known");
            ++wrong;
        }
    }
    fflush(stdout);
    return wrong == 0 ? 0 : 1;
}
