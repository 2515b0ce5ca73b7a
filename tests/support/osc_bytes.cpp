#include "osc_bytes.h"

#include <cstdint>
#include <cstring>

namespace vantrel::test {
namespace {

void AppendPadded(std::string& out, const std::string& text)
{
    out += text;
    out.append(4 - text.size() % 4, '\0');
}

void AppendBigEndian(std::string& out, std::uint32_t word)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((word >> shift) & 0xFF);
}

}  // namespace

std::string OscMessage(const std::string& address, const std::vector<OscArgument>& arguments)
{
    std::string tags = ",";
    std::string data;
    for (const OscArgument& argument : arguments) {
        if (const int* i = std::get_if<int>(&argument)) {
            tags += 'i';
            AppendBigEndian(data, static_cast<std::uint32_t>(*i));
        } else if (const float* f = std::get_if<float>(&argument)) {
            tags += 'f';
            std::uint32_t bits;
            std::memcpy(&bits, f, sizeof bits);
            AppendBigEndian(data, bits);
        } else {
            tags += 's';
            AppendPadded(data, std::get<std::string>(argument));
        }
    }
    std::string message;
    AppendPadded(message, address);
    AppendPadded(message, tags);
    return message + data;
}

std::string OscBundle(const std::vector<std::string>& elements)
{
    std::string bundle("#bundle\0", 8);
    AppendBigEndian(bundle, 0);
    AppendBigEndian(bundle, 1);
    for (const std::string& element : elements) {
        AppendBigEndian(bundle, static_cast<std::uint32_t>(element.size()));
        bundle += element;
    }
    return bundle;
}

}  // namespace vantrel::test

namespace vantrel::test {

std::string OscPadded(const std::string& text)
{
    std::string out;
    AppendPadded(out, text);
    return out;
}

std::string Be32(std::uint32_t word)
{
    std::string out;
    AppendBigEndian(out, word);
    return out;
}

std::string Be64(std::uint64_t word)
{
    return Be32(static_cast<std::uint32_t>(word >> 32)) + Be32(static_cast<std::uint32_t>(word));
}

std::string Float32Bytes(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return Be32(bits);
}

std::string Float64Bytes(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return Be64(bits);
}

std::string OscBlob(const std::string& content)
{
    std::string out = Be32(static_cast<std::uint32_t>(content.size())) + content;
    out.append((4 - content.size() % 4) % 4, '\0');
    return out;
}

}  // namespace vantrel::test
