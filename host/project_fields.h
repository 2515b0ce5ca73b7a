// Reading the fields of a project file's objects with their kinds and ranges
// checked, so that a file of any content gives a refusal in plain words that
// names the field, never an exception of the JSON library.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

namespace vantrel {

// A value of the file as a refusal quotes it: short and on one line.
std::string Describe(const nlohmann::json& value);
// Text of the file cut to what a refusal quotes.
std::string Shortened(std::string text);

// Each reads the field `name` of the object `node` into `value`. A field that
// is absent leaves `value` alone and is no fault; one of the wrong kind or
// out of range gives false and a reason that names it.
bool ReadText(const nlohmann::json& node, const char* name, std::string& value, std::string* error);
bool ReadBool(const nlohmann::json& node, const char* name, bool& value, std::string* error);
// A JSON integer (not 3.0, not 1e20) from `lowest` to `highest`.
bool ReadInteger(const nlohmann::json& node, const char* name, long long lowest, long long highest,
                 long long& value, std::string* error);
// A number that a 32-bit float holds.
bool ReadFloat(const nlohmann::json& node, const char* name, float& value, std::string* error);
// An array of exactly `count` such numbers.
bool ReadFloats(const nlohmann::json& node, const char* name, std::size_t count, float* values,
                std::string* error);
// An array whose elements are objects; null when the field is absent.
bool ReadObjects(const nlohmann::json& node, const char* name, const nlohmann::json*& value,
                 std::string* error);

// False with "\"name\" is missing" when the object has no such field.
bool Require(const nlohmann::json& node, const char* name, std::string* error);

}  // namespace vantrel
