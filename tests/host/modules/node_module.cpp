// HostTestNode: a plug-in module of the tests' own, with typed single and
// list slots, so that trees with links can be made, saved and loaded.
#include "module_entry.h"

#include <cstring>
#include <new>

namespace {

constexpr TarvGuid kNodeClassId = {0x0badf00du, 0x00a0u, 0x00b0u, {0, 1, 0, 1, 0, 1, 0, 1}};

class NodeChannel : public Quen_FloatChannel {
public:
    // Declares the slots through the same calls a plug-in makes, so a new instance can be linked
    // at once.
    NodeChannel()
    {
        SetChannelName(vantrel::module::kClassName);
        struct Slot {
            const char* typeName;
            TarvGuid typeId;
            const char* label;
            bool isList;
        };
        // The order is the slot numbering that the project file tests link by: 0 value, 1 text, 2
        // the list of any type, 3 vector. The label of slot 0 is also quoted in an expected error.
        const Slot slots[] = {
            {"Value", kValueTypeId, "IN value", false},
            {"Text", kTextTypeId, "OUT text (Text)", false},
            {"any", kWildcardTypeId, "OUT any", true},
            {"Value Vector", kValueVectorTypeId, "OUT vector (Value Vector)", false},
        };
        SetChildCreationCount(0);
        int index = 0;
        for (const Slot& slot : slots) {
            ChildCreation record;
            std::strncpy(record.type.name, slot.typeName, sizeof record.type.name - 1);
            record.type.typeId = slot.typeId;
            std::strncpy(record.label, slot.label, sizeof record.label - 1);
            // A single slot records its own index and a list slot -1, which gives 0, 1, -1, 3
            // here.
            record.fixedIndex = slot.isList ? -1 : index;
            SetChildCreateType(record, index);
            ++index;
        }
    }

    float GetFloat() override
    {
        // A fixed result, without evaluating children, lets the loader test see that the library's
        // code ran.
        currentValue = 1.0f;
        return currentValue;
    }
};

}  // namespace

namespace vantrel::module {
const char kClassName[] = "HostTestNode";
const TarvGuid kClassId = kNodeClassId;
// A failed allocation gives null here, since an exception leaving a noexcept function would end
// the program.
Tarv_Channel* NewInstance() noexcept { return new (std::nothrow) NodeChannel; }
}  // namespace vantrel::module
