// Each input is "PATTERN\nADDRESS". Besides what the sanitizers catch, a
// pattern of plain characters must match exactly itself, and every pattern
// the matcher accepts must match in bounded time (libFuzzer's -timeout).
#include "address_pattern.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

void Require(bool holds, const char* what)
{
    if (holds) return;
    std::fprintf(stderr, "the address matcher broke its contract: %s\n", what);
    std::abort();
}

bool Plain(std::string_view pattern)
{
    return pattern.find_first_of("?*[]{}") == std::string_view::npos && pattern.substr(0, 2) != "//";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t newline = input.find('\n');
    std::string pattern(input.substr(0, newline));
    // The address as the decoder hands it on: up to its first zero byte.
    std::string address(newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1));
    address.resize(std::strlen(address.c_str()));

    std::string error;
    std::optional<vantrel::app::AddressPattern> parsed = vantrel::app::AddressPattern::Parse(pattern, &error);
    Require(parsed.has_value() == error.empty(), "a pattern was neither accepted nor refused with a reason");
    if (!parsed) return 0;
    bool matches = parsed->Matches(address.c_str());
    // Zero bytes end an address, and the longest ones match nothing.
    bool plain = Plain(pattern) && pattern.find('\0') == std::string::npos &&
                 pattern.size() <= vantrel::app::AddressPattern::kMaxAddress;
    if (plain) {
        Require(parsed->Matches(pattern.c_str()), "a plain pattern did not match itself");
        if (address.size() <= vantrel::app::AddressPattern::kMaxAddress)
            Require(matches == (pattern == address), "a plain pattern matched another address");
    }
    return 0;
}
