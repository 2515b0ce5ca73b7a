/*
 * Reads single fields of a JSON object into C++ values, checking kind and range first, because the
 * library's conversions throw on a wrong kind. The readers share one path: an absent field returns
 * true at once, and a present one is either stored or refused through Fail, with Quoted naming the
 * field and Describe showing what was found. A node that is no object has no fields to find, so
 * they count as absent until Require asks for them.
 */
#include "project_fields.h"

#include <cfloat>
#include <cmath>

using nlohmann::json;

namespace vantrel {
namespace {

constexpr std::size_t kLongestQuote = 40;

std::string Quoted(const char* name) { return std::string("\"") + name + "\""; }

bool Fail(std::string* error, const std::string& reason)
{
    // A caller that passes null still gets the false, only without the reason.
    if (error) *error = reason;
    return false;
}

// The kind is tested first because get throws on a text or an object. The comparison is made in
// double, so 1e39 is refused before the cast to float.
bool FitsFloat(const json& value) { return value.is_number() && std::fabs(value.get<double>()) <= FLT_MAX; }

}  // namespace

std::string Describe(const json& value)
{
    // Never the dump of an array or object: it may be huge or deeply nested.
    if (value.is_array()) return "an array";
    if (value.is_object()) return "an object";
    // A text is dumped with its line breaks escaped, which keeps the refusal on one line. Bytes
    // that are not UTF-8 are replaced, as the default handler would throw.
    return Shortened(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::string Shortened(std::string text)
{
    if (text.size() > kLongestQuote) text = text.substr(0, kLongestQuote) + "...";
    return text;
}

bool ReadText(const json& node, const char* name, std::string& value, std::string* error)
{
    auto field = node.find(name);
    if (field == node.end()) return true;
    if (!field->is_string())
        return Fail(error, Quoted(name) + " must be a text in quotes, not " + Describe(*field));
    value = field->get<std::string>();
    return true;
}

bool ReadBool(const json& node, const char* name, bool& value, std::string* error)
{
    auto field = node.find(name);
    if (field == node.end()) return true;
    if (!field->is_boolean())
        return Fail(error, Quoted(name) + " must be true or false, not " + Describe(*field));
    value = field->get<bool>();
    return true;
}

bool ReadInteger(const json& node, const char* name, long long lowest, long long highest, long long& value,
                 std::string* error)
{
    auto field = node.find(name);
    if (field == node.end()) return true;
    bool inRange = false;
    // The parser stores 7 as unsigned and -7 as signed, and is_number_integer is true of both, so
    // unsigned is asked first: read as long long, 18446744073709551615 would become -1 and could
    // pass. A lowest of -5 turns into an unsigned bound of 0. 3.0 takes neither branch and stays
    // refused.
    if (field->is_number_unsigned()) {
        auto n = field->get<unsigned long long>();
        inRange = highest >= 0 && n >= static_cast<unsigned long long>(lowest < 0 ? 0 : lowest) &&
                  n <= static_cast<unsigned long long>(highest);
    } else if (field->is_number_integer()) {
        auto n = field->get<long long>();
        inRange = n >= lowest && n <= highest;
    }
    if (!inRange)
        return Fail(error, Quoted(name) + " must be a whole number from " + std::to_string(lowest) + " to " +
                               std::to_string(highest) + ", not " + Describe(*field));
    value = field->get<long long>();
    return true;
}

bool ReadFloat(const json& node, const char* name, float& value, std::string* error)
{
    auto field = node.find(name);
    if (field == node.end()) return true;
    if (!FitsFloat(*field))
        return Fail(error, Quoted(name) +
                               " must be a number that a 32-bit float holds (at most 3.4e38 either " +
                               "side of 0), not " + Describe(*field));
    value = static_cast<float>(field->get<double>());
    return true;
}

bool ReadFloats(const json& node, const char* name, std::size_t count, float* values, std::string* error)
{
    auto field = node.find(name);
    if (field == node.end()) return true;
    const std::string wanted =
        Quoted(name) + " must be an array of " + std::to_string(count) + " numbers that a 32-bit float holds";
    if (!field->is_array()) return Fail(error, wanted + ", not " + Describe(*field));
    if (field->size() != count) return Fail(error, wanted + ", not of " + std::to_string(field->size()));
    // All entries are checked before one is written, so a refusal leaves the caller's array as it
    // was.
    for (std::size_t i = 0; i < count; ++i)
        if (!FitsFloat((*field)[i]))
            return Fail(error,
                        wanted + ", and its entry " + std::to_string(i) + " is " + Describe((*field)[i]));
    for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<float>((*field)[i].get<double>());
    return true;
}

bool ReadObjects(const json& node, const char* name, const json*& value, std::string* error)
{
    // Null stands for absent and also for refused. On success the pointer leads into `node`, which
    // must outlive it unchanged.
    value = nullptr;
    auto field = node.find(name);
    if (field == node.end()) return true;
    if (!field->is_array()) return Fail(error, Quoted(name) + " must be an array, not " + Describe(*field));
    for (std::size_t i = 0; i < field->size(); ++i)
        if (!(*field)[i].is_object())
            return Fail(error, Quoted(name) + " must hold objects in braces, and its entry " +
                                   std::to_string(i) + " is " + Describe((*field)[i]));
    value = &*field;
    return true;
}

bool Require(const json& node, const char* name, std::string* error)
{
    return node.contains(name) || Fail(error, Quoted(name) + " is missing");
}

}  // namespace vantrel
