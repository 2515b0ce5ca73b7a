// Each input is the bytes of one message (and, counted as a bundle's
// elements, of one bundle). Besides what the sanitizers catch
// (a read past the bytes, which sit in a buffer of exactly their size), the
// reader must keep its bounds, and every line written from what it read must
// be one line of valid JSON.
#include "datagram_check.h"
#include "sent_line.h"
#include "sent_message.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Require(bool holds, const char* what)
{
    if (holds) return;
    std::fprintf(stderr, "the reader of what was sent broke its contract: %s\n", what);
    std::abort();
}

vantrel::app::SentMessage message;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantrel::app;
    std::vector<unsigned char> bytes(data, data + size);
    // The same bytes as a bundle, its elements counted as the walker takes them.
    const unsigned char* element = nullptr;
    std::uint32_t elementSize = 0;
    int elements =
        CountBundleElements(bytes.data(), static_cast<std::uint32_t>(size), 2, element, elementSize);
    Require(elements >= 0 && static_cast<std::size_t>(elements) <= size / 4, "elements bounded");
    Require(!element || (element >= bytes.data() &&
                         elementSize <= size - static_cast<std::size_t>(element - bytes.data())),
            "the element inside the bytes");
    bool whole = ReadSent(bytes.empty() ? nullptr : bytes.data(), static_cast<std::uint32_t>(size), message);
    Require(whole == (message.fault == SentFault::None), "the result and the fault agree");
    Require(message.argumentCount >= 0 && message.argumentCount <= SentMessage::kMaxArguments,
            "arguments bounded");
    if (message.fault == SentFault::Empty || message.fault == SentFault::NotAnAddress ||
        message.fault == SentFault::AddressUnterminated)
        return 0;
    Require(message.address == reinterpret_cast<const char*>(bytes.data()), "the address starts the bytes");

    // The line's part as a message the decoder did not understand would show it.
    SentDifference difference;
    difference.differs = true;
    std::string line = "{\"x\":0";
    {
        LineWriter out(line);
        AppendSentPart(out, message, difference, OutputStyle::Json);
    }
    line += '}';
    Require(line.find('\n') == std::string::npos, "one line");
    Require(nlohmann::json::accept(line), "valid JSON");
    line.clear();
    {
        LineWriter out(line);
        AppendSentPart(out, message, difference, OutputStyle::Text);
    }
    Require(line.find('\n') == std::string::npos, "one line of text");
    return 0;
}
