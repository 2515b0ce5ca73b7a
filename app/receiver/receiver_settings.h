// The receiver of a tree, and --ip, --port and --mode applied to a tree that
// came from a project file.
#pragma once

#include "tree.h"

#include <optional>
#include <string>

namespace vantrel::app {

struct ReceiverOverrides {
    std::optional<std::string> ip;
    std::optional<int> port;
    std::optional<int> mode;
};

// The kind of the program's channel that stands where a Wirecatch stands and
// hands out what a live capture saw (vantrel tap).
constexpr char kTapKind[] = "Tap";

// A Wirecatch, or the tap's channel in its place.
bool IsReceiver(const Tree::Node& node);

// The first receiver of the tree, in the order its channels were made; null
// when there is none.
Tarv_Channel* FirstReceiver(const Tree& tree);

// The host channel of `type` at `slot` of `receiver`, made and linked as
// "<receiver>.<name>" when the slot is empty; null with a reason naming
// `option` when the slot holds a channel of another kind or a module's.
Tarv_Channel* SettingChannel(Tree& tree, Tarv_Channel& receiver, int slot, const char* type,
                             const char* option, const char* name, std::string* error);

// Writes each given setting into the channel linked to the first receiver's
// slot 0 (Text), 1 or 2 (Value), making and linking one when the slot is
// empty. Refused with a reason when there is no receiver, or when the slot
// holds a channel that is not the host's own Text or Value (a Tagsifter
// computes its value and cannot be set).
bool ApplyReceiverOverrides(Tree& tree, const ReceiverOverrides& overrides, std::string* error);

// Empty when every receiver's port (the host's Value at its slot 1) is from
// 0 to 65535; otherwise why not, naming the channel, for a project file.
std::string PortOutOfRange(const Tree& tree);

// The port the first receiver reads from its slot 1, as it converts it
// (truncated); none when there is no receiver, nothing linked or no port from
// 1 to 65535 (the system then picks one, which nobody is told).
std::optional<int> ReceiverPort(const Tree& tree);

}  // namespace vantrel::app
