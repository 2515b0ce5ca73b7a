// Small channels of the tests' own, built the way a plug-in builds its class:
// a float channel that declares the slots it is given, counts its evaluations
// and returns a chosen result.
#pragma once

#include "channel_state.h"
#include "host_channel.h"

#include <cstring>
#include <initializer_list>

namespace vantrel::test {

// A type of the tests' own, based on Value like every plug-in class.
constexpr TarvGuid kProbeTypeId = {0x0badf00du, 0x0001u, 0x0002u, {1, 2, 3, 4, 5, 6, 7, 8}};
// A type that is neither a host type nor based on one.
constexpr TarvGuid kStrayTypeId = {0x0badf00du, 0x0003u, 0x0004u, {8, 7, 6, 5, 4, 3, 2, 1}};

struct SlotDeclaration {
    const char* typeName;
    TarvGuid typeId;
    const char* label;
    bool isList;
};

inline ChildCreation SlotRecord(const SlotDeclaration& declared, int slot)
{
    ChildCreation record;
    std::strncpy(record.type.name, declared.typeName, sizeof record.type.name - 1);
    record.type.typeId = declared.typeId;
    std::strncpy(record.label, declared.label, sizeof record.label - 1);
    record.fixedIndex = declared.isList ? -1 : slot;
    return record;
}

class ProbeChannel : public Quen_FloatChannel {
public:
    explicit ProbeChannel(const char* name, std::initializer_list<SlotDeclaration> slots = {},
                          const TarvGuid& typeId = kProbeTypeId, const TarvGuid& baseTypeId = kValueTypeId)
    {
        SetChannelName(name);
        // As the loader does from the module's GetType.
        ChannelType& type = hostState->type;
        std::memset(type.name, 0, sizeof type.name);
        std::strncpy(type.name, name, sizeof type.name - 1);
        type.typeId = typeId;
        type.baseTypeId = baseTypeId;

        SetChildCreationCount(0);
        int slot = 0;
        for (const SlotDeclaration& declared : slots) {
            SetChildCreateType(SlotRecord(declared, slot), slot);
            ++slot;
        }
    }

    // Evaluates the channel linked at child position 0 first, when asked to.
    float GetFloat() override
    {
        ++evaluations;
        if (callsFirstChild)
            if (Tarv_Channel* child = GetChild(0)) child->CallChannel();
        currentValue = result;
        return currentValue;
    }

    float result = 1.0f;
    bool callsFirstChild = false;
    int evaluations = 0;
};

}  // namespace vantrel::test
