/*
 * Keeps one row per address with its times, count and latest arguments. Record finds the row
 * through Slot, an open-addressing lookup in `index`, which holds row numbers or -1 for free. When
 * the rows are used up, messages to new addresses are only counted in `rest`. LastSent and
 * Arguments give back what Record stored.
 */
#include "address_table.h"

#include "wirecatch_contract.h"

#include <cstring>

namespace vantrel::app {
namespace {

// FNV-1a: short addresses, one pass.
std::uint32_t Hash(const char* text, std::size_t length)
{
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < length; ++i) {
        // Without the cast a character above 127 could be sign-extended and change the upper bits
        // too.
        hash ^= static_cast<unsigned char>(text[i]);
        hash *= 16777619u;
    }
    return hash;
}

void Stamp(WallClock::time_point& first, WallClock::time_point& last, std::uint64_t& count,
           WallClock::time_point arrival)
{
    if (count == 0) first = arrival;
    last = arrival;
    ++count;
}

}  // namespace

AddressTable::AddressTable() : index(kIndexSize, -1)
{
    // Record adds no row beyond this number, so the rows do not move in memory while the table
    // fills.
    rows.reserve(kMaxAddresses);
    changed.reserve(kMaxAddresses);
}

// Gives the slot that holds the address, or the free one where it belongs. The mask needs
// kIndexSize to be a power of two, and the loop ends only because some slot stays free, so
// kIndexSize must exceed kMaxAddresses.
std::size_t AddressTable::Slot(const char* address, std::size_t length) const
{
    std::size_t slot = Hash(address, length) & (kIndexSize - 1);
    while (index[slot] >= 0) {
        const std::string& held = rows[static_cast<std::size_t>(index[slot])].address;
        if (held.size() == length && std::memcmp(held.data(), address, length) == 0) break;
        slot = (slot + 1) & (kIndexSize - 1);
    }
    return slot;
}

int AddressTable::Record(const MonitorReport& report, WallClock::time_point arrival)
{
    if (report.mode != wirecatch::kPacketMode) return -1;
    const char* address = ArrivedAddress(report);
    const std::size_t length = std::strlen(address);
    const std::size_t slot = Slot(address, length);
    if (index[slot] < 0) {
        // Addresses that already have a row are still counted there when the table is full.
        if (rows.size() >= kMaxAddresses) {
            Stamp(rest.first, rest.last, rest.count, arrival);
            return -1;
        }
        // The size before the row is added is the new row's number.
        index[slot] = static_cast<int>(rows.size());
        rows.emplace_back();
        rows.back().address.assign(address, length);
    }
    const int number = index[slot];
    Row& row = rows[static_cast<std::size_t>(number)];
    Stamp(row.first, row.last, row.count, arrival);
    row.typeTags.assign(report.typeTags);
    if (report.message)
        row.sent.assign(reinterpret_cast<const char*>(report.message), report.messageSize);
    else
        row.sent.clear();
    // Arguments are split by kind: 0.75, "on", 3.0 become the tags "fsf", the values {0.75, 3.0}
    // and the text "on" with its terminator.
    row.tags.clear();
    row.values.clear();
    row.texts.clear();
    for (int i = 0; i < report.argumentCount; ++i) {
        const MonitorArgument& argument = report.arguments[i];
        row.tags.push_back(argument.tag);
        if (argument.tag == 's')
            row.texts.append(argument.text).push_back('\0');
        else
            row.values.push_back(argument.value);
    }
    // The flag keeps a row from being listed twice in `changed`.
    if (!row.changed) {
        row.changed = true;
        changed.push_back(number);
    }
    return number;
}

bool AddressTable::LastSent(const Row& row, SentMessage& into)
{
    if (row.sent.empty()) return false;
    ReadSent(reinterpret_cast<const unsigned char*>(row.sent.data()),
             static_cast<std::uint32_t>(row.sent.size()), into);
    return into.typeTags != nullptr;
}

// Walks the tags and takes the next text or value for each, mirroring Record. The text pointers
// lead into row.texts and hold until the row is recorded again.
void AddressTable::Arguments(const Row& row, std::vector<MonitorArgument>& arguments)
{
    arguments.clear();
    std::size_t value = 0;
    const char* text = row.texts.c_str();
    for (char tag : row.tags) {
        if (tag == 's') {
            arguments.push_back({tag, 0.0f, text});
            text += std::strlen(text) + 1;
        } else {
            arguments.push_back({tag, row.values[value++], ""});
        }
    }
}

}  // namespace vantrel::app
