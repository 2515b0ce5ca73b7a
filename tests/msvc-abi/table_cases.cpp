// Every entry of a plug-in's table called by its index, with the effect the
// slot stands for: the host's defaults where the plug-in does not override,
// the plug-in's own where it does (0, 5, 6, 11, 20 and its new virtuals).
#include "cases.h"

#include "check.h"
#include "log_lines.h"
#include "plugin_modules.h"
#include "small_host.h"
#include "table_call.h"
#include "udp_sender.h"

#include "tagsifter_contract.h"
#include "wirecatch_contract.h"

#include <stdio.h>
#include <string.h>

namespace vantrel::abitest {
namespace {

// Checks that the entry at `index` wrote no line.
void ExpectQuiet(int index)
{
    // The index only labels the message. The check covers all that was captured since the last
    // CaptureLog, so one call can stand for several entries, and the new capture gives the next
    // check an empty log.
    for (int i = 0; i < LogCount(); ++i) ABI_FAIL("entry %d wrote \"%s\"", index, LogLine(i));
    CaptureLog();
}

// Slots 1 to 26 that every plug-in shares, on `channel`: `evaluated` is the
// first line its first evaluation writes, `again` that of the next (null for
// none), and `value` what both return.
void CheckHostSlots(Tarv_Channel* channel, const char* evaluated, const char* again, float value)
{
    CaptureLog();
    VantrelNextCycle();
    CallEntry<void>(channel, 1);
    ABI_CHECK(LogCount() >= 1 && SameText(LogLine(0), evaluated),
              "entry 1 is not CallChannel: it wrote \"%s\"", LogCount() ? LogLine(0) : "(nothing)");
    ABI_CHECK(CurrentValue(channel) == value, "entry 1 left the value %g, not %g", CurrentValue(channel),
              value);
    // An evaluation may write more than the one line compared; the rest must go before the quiet
    // checks begin.
    CaptureLog();

    CallEntry<void>(channel, 2);
    ExpectQuiet(2);
    // The template arguments spell out the entry's signature. A __thiscall function removes its
    // own stack arguments, so a list that differs in size from the real one would leave the stack
    // unbalanced.
    CallEntry<void, int32_t>(channel, 3, 7);
    ExpectQuiet(3);
    const ChannelType* type = CallEntry<const ChannelType*>(channel, 4);
    ABI_CHECK(type && type->typeId == kValueTypeId, "entry 4 is not GetChannelType: no Value type record");
    ExpectQuiet(4);

    TarvFileSaver saver;
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    ABI_CHECK((CallEntry<bool, TarvFileSaver*>(channel, 5, &saver)), "entry 5 (SaveChannel) gave false");
    ABI_CHECK(SameText(saver.name, channel->GetChannelName()), "entry 5 saved \"%s\"", saver.name);
    // Copied, not just pointed to, because entry 6 replaces the name; the copy puts it back once
    // the load is proved.
    char name[80];
    strcpy(name, channel->GetChannelName());
    TarvFileLoader loader;
    loader.name = "Renamed";
    ABI_CHECK((CallEntry<bool, TarvFileLoader*, Tarv_ChannelGroup*>(channel, 6, &loader, nullptr)),
              "entry 6 (LoadChannel) gave false");
    ABI_CHECK(SameText(channel->GetChannelName(), "Renamed"), "entry 6 did not load the name");
    channel->SetChannelName(name);
    ExpectQuiet(6);

    CallEntry<void, int32_t>(channel, 7, 3);
    ExpectQuiet(7);
    ABI_CHECK(CallEntry<Tarv_Channel*>(channel, 8) == nullptr, "entry 8 (GetChannelFromChannel) is not null");
    ABI_CHECK(CallEntry<uint32_t>(channel, 9) == 0, "entry 9 (GetTimeStamp) is not 0");
    CallEntry<void, uint32_t>(channel, 10, 5u);
    ExpectQuiet(10);

    Tarv_List list;
    CallEntry<void, Tarv_List*>(channel, 11, &list);
    static const char* const kFiles[] = {"MSVCR80.DLL", "MSVCP80.DLL", "MSVCM80.DLL",
                                         "Microsoft.VC80.CRT.manifest"};
    // The loop below stops at the shorter of 4 and the count: a list of 2 fails here, then has its
    // two names compared and no more.
    ABI_CHECK(list.count == 4, "entry 11 (DoDependencyInit) named %d files, not 4", list.count);
    for (int i = 0; i < 4 && i < list.count; ++i)
        ABI_CHECK(SameText(list.files[i], kFiles[i]), "entry 11 named \"%s\" as file %d", list.files[i], i);
    ExpectQuiet(11);

    ABI_CHECK(!(CallEntry<bool, int32_t>(channel, 12, 0)), "entry 12 (CheckIndexNrRemoval) is not false");
    ABI_CHECK((CallEntry<Tarv_Channel*, int32_t>(channel, 13, 0)) == nullptr,
              "entry 13 (GetInternalChild) is not null");
    ABI_CHECK(!(CallEntry<bool, Tarv_Channel*>(channel, 14, channel)),
              "entry 14 (CheckPublicChannelInstanceRemoval) is not false");
    // Entries 15, 16 and 18 return nothing to compare, so the quiet check after entry 19 is their
    // only test; it covers entries 12 to 19 together.
    CallEntry<void, const char*, const char*>(channel, 15, "key", "value");
    CallEntry<void, Tarv_ChannelGroup*>(channel, 16, nullptr);
    ABI_CHECK(CallEntry<void*>(channel, 17) == nullptr, "entry 17 (GetFeedbackClass) is not null");
    CallEntry<void, const char*>(channel, 18, "counter");
    ABI_CHECK(CallEntry<const char*>(channel, 19) == nullptr,
              "entry 19 (GetContextRenderCountName) is not null");
    ExpectQuiet(19);

    VantrelNextCycle();
    // This is the second evaluation, in a cycle of its own. Its line is compared with again, not
    // evaluated, since a plug-in may write its set-up lines only the first time.
    const float got = CallEntry<float>(channel, 20);
    ABI_CHECK(got == value && CurrentValue(channel) == value, "entry 20 (GetFloat) gave %g, not %g", got,
              value);
    if (again)
        ABI_CHECK(LogCount() >= 1 && SameText(LogLine(0), again), "entry 20 is not GetFloat: it wrote \"%s\"",
                  LogCount() ? LogLine(0) : "(nothing)");
    else
        ExpectQuiet(20);
    CaptureLog();

    ABI_CHECK(CallEntry<float>(channel, 21) == 0.0f, "entry 21 (GetOldFloat) is not 0");
    // 42.5 differs from the -1 and 0 that the cases expect of an evaluation, so a call that did
    // nothing would show; a float holds it exactly, so == is enough.
    CallEntry<void, float>(channel, 22, 42.5f);
    ABI_CHECK(CurrentValue(channel) == 42.5f, "entry 22 (SetFloat) did not set the value: %g",
              CurrentValue(channel));
    ABI_CHECK(CallEntry<float>(channel, 23) == 0.0f, "entry 23 (GetDefaultFloat) is not 0");
    CallEntry<void, float>(channel, 24, 1.5f);
    ABI_CHECK(CallEntry<int32_t>(channel, 25) == 0, "entry 25 (GetDefaultFloatSetting) is not 0");
    CallEntry<void, int32_t>(channel, 26, 2);
    // Entry 24 was given 1.5 and entry 26 was given 2; had either reached the current value, it
    // would no longer be 42.5.
    ABI_CHECK(CurrentValue(channel) == 42.5f, "entries 23 to 26 changed the value");
    ExpectQuiet(26);
}

// Swap4 and Padd4 at their indices.
void CheckWordSlots(Tarv_Channel* channel, int swap4, int padd4)
{
    char word[4] = {1, 2, 3, 4};
    CallEntry<void, char*>(channel, swap4, word);
    // Four different bytes make a partial or pairwise swap show: 1 2 3 4 must come back fully
    // reversed, in place.
    ABI_CHECK(word[0] == 4 && word[1] == 3 && word[2] == 2 && word[3] == 1, "entry %d is not Swap4", swap4);
    // Each row is a length and the result expected, rounded up to a multiple of four: 5 gives 8
    // and 13 gives 16, while 0 and 4 stay as they are.
    static const unsigned int kSizes[][2] = {{0, 0}, {1, 4}, {4, 4}, {5, 8}, {13, 16}};
    for (const auto& row : kSizes) {
        const int padded = CallEntry<int, unsigned int>(channel, padd4, row[0]);
        ABI_CHECK(padded == static_cast<int>(row[1]), "entry %d is not Padd4: %u gave %d", padd4, row[0],
                  padded);
    }
    ExpectQuiet(padd4);
}

int TagsifterTable(const char* dir)
{
    PluginModule module = LoadPlugin(dir, "Tagsifter");
    if (!module.handle) return 1;
    Tarv_Channel* decoder = NewInstance(module);
    if (!decoder) return 1;
    const char* const missing = "message Tagsifter Error: Buffer child missing";
    // Runs before any child is linked, so both evaluations meet the missing buffer, write the same
    // line and give -1.
    CheckHostSlots(decoder, missing, missing, -1.0f);

    // 27 DecodeMessage, on a message that GetFloat copied: "/a" ",i" 7.
    Tarv_BufferChannel input;
    Quen_FloatChannel value;
    Link(decoder, tagsifter::kMessageSlot, &input);
    Link(decoder, tagsifter::kValueArgumentsSlot, &value);
    // Twelve bytes in three groups of four: two texts padded with zeros, then 7 with its highest
    // byte first.
    const unsigned char message[] = {'/', 'a', 0, 0, ',', 'i', 0, 0, 0, 0, 0, 7};
    input.SetData(message, sizeof message);
    ABI_CHECK(CallEntry<float>(decoder, 20) == 1.0f, "GetFloat did not decode one argument");
    // Cleared so that the 7 found below comes from the direct call to entry 27, not from the
    // GetFloat before it.
    value.SetFloat(0.0f);
    const int decoded = CallEntry<int, unsigned int, unsigned int, unsigned int>(decoder, 27, 0u, 12u, 12u);
    ABI_CHECK(decoded == 1 && value.GetFloat() == 7.0f, "entry 27 is not DecodeMessage: %d, value %g",
              decoded, value.GetFloat());
    CheckWordSlots(decoder, 28, 29);
    DeleteThroughEntry0(decoder);
    ExpectQuiet(0);
    return 0;
}

int SheafsifterTable(const char* dir)
{
    PluginModule module = LoadPlugin(dir, "Sheafsifter");
    if (!module.handle) return 1;
    Tarv_Channel* walker = NewInstance(module);
    if (!walker) return 1;
    const char* const missing = "message Sheafsifter: Buffer child missing";
    CheckHostSlots(walker, missing, missing, -1.0f);
    // No DecodeMessage sits at 27 here, so the word operations start one index earlier than in
    // TagsifterTable.
    CheckWordSlots(walker, 27, 28);
    DeleteThroughEntry0(walker);
    ExpectQuiet(0);
    return 0;
}

int WirecatchTable(const char* dir)
{
    PluginModule module = LoadPlugin(dir, "Wirecatch");
    if (!module.handle) return 1;
    Tarv_Channel* receiver = NewInstance(module);
    if (!receiver) return 1;
    // Its own port on loopback, never the default 5000.
    Tarv_TextChannel ip;
    ip.SetText("127.0.0.1");
    Quen_FloatChannel port;
    // A float holds every port number up to 65535 exactly, so the conversion loses nothing.
    port.SetFloat(static_cast<float>(FreeUdpPort()));
    Link(receiver, wirecatch::kLocalIpSlot, &ip);
    Link(receiver, wirecatch::kLocalPortSlot, &port);
    // The set-up's first line, then a receive that finds nothing: 0.
    CheckHostSlots(receiver, "message IP = 127.0.0.1", nullptr, 0.0f);
    CaptureLog();
    DeleteThroughEntry0(receiver);
    // This destructor writes a line, unlike the other two, so a list stands in for the quiet
    // check; the null ends it.
    static const char* const kDestroyed[] = {"message Wirecatch: destructor call ...", nullptr};
    ExpectLines(kDestroyed);
    return 0;
}

}  // namespace

// A name that matches no case is a reported failure with result 1, so a mistyped module cannot
// pass as an empty case.
int TableCase(const char* dir, const char* module)
{
    if (SameText(module, "Tagsifter")) return TagsifterTable(dir);
    if (SameText(module, "Sheafsifter")) return SheafsifterTable(dir);
    if (SameText(module, "Wirecatch")) return WirecatchTable(dir);
    ABI_FAIL("no table case for %s", module);
    return 1;
}

}  // namespace vantrel::abitest
