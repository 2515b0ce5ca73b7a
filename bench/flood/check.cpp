// The flood's checker: holds what a receiver showed against what was sent.
// Every datagram 0 to sent - 1 is either shown, each of its messages exactly
// once, in order and with its values, or counted as dropped by the kernel;
// nothing else appears and nothing goes missing. The first discrepancy is
// named on stderr and the exit code is 1.
//   vantrel_flood_check --sent N [--senders K] --output FILE --stats FILE [--kernel-dropped N]
//   vantrel_flood_check --sent N [--senders K] --output FILE --reference --dropped N
// Each of K senders (default 1) sent datagrams 0 to N - 1. `--output` is
// `vantrel run --json`'s stdout, `--stats` its stderr with the `--stats`
// line; with `--reference` the output is the reference loop's, whose lines
// have the same shape. On success one line on stdout:
//   shown datagrams=N messages=N dropped=N [datagrams_per_s=X messages_per_s=X]
#include "workload.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vantrel::flood::MessagesIn;

struct Discrepancy : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <typename... Parts>
[[noreturn]] void Fail(const Parts&... parts)
{
    std::ostringstream text;
    (text << ... << parts);
    throw Discrepancy(text.str());
}

std::ifstream Open(const std::string& path)
{
    std::ifstream in(path);
    if (!in) Fail("cannot read ", path);
    return in;
}

std::optional<std::uint64_t> Digits(std::string_view text)
{
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

struct Stats {
    std::uint64_t cycles = 0, datagrams = 0, messages = 0, refusals = 0, dropped = 0;
};

// The one line `stats cycles=N datagrams=N messages=N refusals=N dropped=N`.
Stats ReadStats(const std::string& path)
{
    std::ifstream in = Open(path);
    std::optional<Stats> found;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("stats ", 0) != 0) continue;
        if (found) Fail(path, ": a second stats line: ", line);
        Stats stats;
        const std::pair<const char*, std::uint64_t*> fields[] = {{"cycles=", &stats.cycles},
                                                                 {"datagrams=", &stats.datagrams},
                                                                 {"messages=", &stats.messages},
                                                                 {"refusals=", &stats.refusals},
                                                                 {"dropped=", &stats.dropped}};
        std::istringstream words(line.substr(6));
        for (const auto& [key, value] : fields) {
            std::string word;
            words >> word;
            std::string_view name(key);
            std::optional<std::uint64_t> number;
            if (word.rfind(name, 0) == 0) number = Digits(std::string_view(word).substr(name.size()));
            if (!number) Fail(path, ": stats line without a number for ", key, ": ", line);
            *value = *number;
        }
        std::string rest;
        if (words >> rest) Fail(path, ": stats line with more than expected: ", line);
        found = stats;
    }
    if (!found) Fail(path, ": no stats line");
    return *found;
}

struct Shown {
    std::uint64_t datagrams = 0;
    std::uint64_t messages = 0;
    std::optional<std::uint64_t> firstMissing;
};

// A whole number argument of a flood message, below 2^24 so that it came
// through the float exactly.
std::uint64_t WholeArgument(const nlohmann::json& value, std::uint64_t lineNumber, const std::string& line)
{
    if (!value.is_number()) Fail("line ", lineNumber, ": argument not a number: ", line);
    double number = value.get<double>();
    if (!(number >= 0.0 && number < vantrel::flood::kMaxDatagrams) ||
        number != static_cast<double>(static_cast<std::uint64_t>(number)))
        Fail("line ", lineNumber, ": argument not a flood value: ", line);
    return static_cast<std::uint64_t>(number);
}

// Walks the event lines (`vantrel run --json`'s, or the reference loop's of
// the same shape): from each of at most `senders` senders, datagrams in
// rising order, each with messages 0 to n - 1 of its kind; cycles rising.
Shown ReadEventLines(const std::string& path, std::uint64_t sent, std::uint64_t senders)
{
    // One sender's place in its own datagrams.
    struct Sender {
        std::optional<std::uint64_t> seq;  // the datagram being read
        int nextIndex = 0;
        std::uint64_t firstLine = 0;  // where it began
        std::optional<std::uint64_t> firstMissing;
    };
    std::map<std::string, Sender> from;
    auto closeDatagram = [](const Sender& sender) {
        if (sender.seq && sender.nextIndex != MessagesIn(static_cast<std::uint32_t>(*sender.seq)))
            Fail("datagram ", *sender.seq, " at line ", sender.firstLine, " showed ", sender.nextIndex,
                 " of its ", MessagesIn(static_cast<std::uint32_t>(*sender.seq)), " messages");
    };

    std::ifstream in = Open(path);
    Shown shown;
    std::string line;
    std::uint64_t lineNumber = 0, cycle = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        if (!event.is_object() || !event.contains("cycle") || !event["cycle"].is_number_unsigned() ||
            !event.contains("from") || !event["from"].is_string() || !event.contains("args") ||
            !event["args"].is_array())
            Fail("line ", lineNumber, ": not an event line: ", line);
        if (event.value("address", "") != "/flood" || event.value("types", "") != ",ii" ||
            event["args"].size() != 2)
            Fail("line ", lineNumber, ": not a flood message: ", line);
        std::uint64_t lineCycle = event["cycle"].get<std::uint64_t>();
        std::uint64_t lineSeq = WholeArgument(event["args"][0], lineNumber, line);
        std::uint64_t index = WholeArgument(event["args"][1], lineNumber, line);
        const std::string name = event["from"].get<std::string>();
        if (!from.count(name) && from.size() == senders)
            Fail("line ", lineNumber, ": from another sender than the ", senders, " seen: ", line);
        Sender& sender = from[name];
        if (lineCycle < cycle) Fail("line ", lineNumber, ": cycle ", lineCycle, " after cycle ", cycle);
        cycle = lineCycle;

        if (sender.seq != lineSeq) {
            closeDatagram(sender);
            if (lineSeq >= sent) Fail("line ", lineNumber, ": datagram ", lineSeq, " was never sent");
            if (sender.seq && lineSeq < *sender.seq)
                Fail("line ", lineNumber, ": datagram ", lineSeq, " after datagram ", *sender.seq);
            std::uint64_t expected = sender.seq ? *sender.seq + 1 : 0;
            if (!sender.firstMissing && lineSeq != expected) sender.firstMissing = expected;
            sender.seq = lineSeq;
            sender.nextIndex = 0;
            sender.firstLine = lineNumber;
            ++shown.datagrams;
        }
        if (index != static_cast<std::uint64_t>(sender.nextIndex) ||
            sender.nextIndex >= MessagesIn(static_cast<std::uint32_t>(lineSeq)))
            Fail("line ", lineNumber, ": message ", index, " of datagram ", lineSeq, " where ",
                 sender.nextIndex < MessagesIn(static_cast<std::uint32_t>(lineSeq))
                     ? "message " + std::to_string(sender.nextIndex) + " was due"
                     : "the datagram was complete");
        ++sender.nextIndex;
        ++shown.messages;
    }
    for (auto& [name, sender] : from) {
        closeDatagram(sender);
        std::uint64_t after = sender.seq ? *sender.seq + 1 : 0;
        if (!sender.firstMissing && after < sent) sender.firstMissing = after;
        if (!shown.firstMissing) shown.firstMissing = sender.firstMissing;
    }
    if (from.empty() && sent > 0) shown.firstMissing = 0;
    return shown;
}

void CheckAccounting(const Shown& shown, std::uint64_t sent, std::uint64_t dropped)
{
    if (shown.datagrams > sent) Fail(shown.datagrams, " datagrams shown, only ", sent, " sent");
    std::uint64_t missing = sent - shown.datagrams;
    if (missing == dropped) return;
    std::string first =
        shown.firstMissing ? " (first missing: datagram " + std::to_string(*shown.firstMissing) + ")" : "";
    if (missing > dropped)
        Fail("datagrams unaccounted for: ", missing - dropped, " (sent ", sent, ", shown ", shown.datagrams,
             ", dropped by the kernel ", dropped, ")", first);
    Fail("the kernel counted ", dropped, " dropped, but only ", missing, " of ", sent,
         " datagrams are missing", first);
}

}  // namespace

int main(int argc, char** argv)
{
    std::uint64_t sent = 0;
    std::uint64_t senders = 1;
    std::string output, statsPath;
    bool reference = false;
    std::optional<std::uint64_t> dropped, kernelDropped;
    std::optional<double> elapsed;
    CLI::App program{"Checks a flood's output against what was sent.", "vantrel_flood_check"};
    program.add_option("--sent", sent, "Datagrams sent, 0 to N - 1")
        ->required()
        ->check(CLI::Range(std::uint64_t{0}, std::uint64_t{vantrel::flood::kMaxDatagrams}));
    program.add_option("--senders", senders, "Senders, each of which sent --sent datagrams")
        ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{64}))
        ->capture_default_str();
    program.add_option("--output", output, "The receiver's stdout")->required();
    auto* statsOption = program.add_option("--stats", statsPath, "vantrel's stderr, with its stats line");
    auto* referenceOption = program.add_flag("--reference", reference, "The output is the reference loop's");
    auto* droppedOption = program.add_option("--dropped", dropped, "The kernel's drop count (reference)");
    program
        .add_option("--kernel-dropped", kernelDropped,
                    "The drop count read from /proc/net/udp before vantrel stopped")
        ->needs(statsOption);
    program.add_option("--elapsed", elapsed, "Seconds from the first send to the last line")
        ->check(CLI::PositiveNumber);
    statsOption->excludes(referenceOption);
    referenceOption->needs(droppedOption);
    droppedOption->needs(referenceOption);
    CLI11_PARSE(program, argc, argv);
    if (!reference && statsPath.empty()) {
        std::fprintf(stderr, "vantrel_flood_check: give --stats FILE or --reference --dropped N\n");
        return 2;
    }

    try {
        Shown shown = ReadEventLines(output, sent, senders);
        if (!reference) {
            Stats stats = ReadStats(statsPath);
            if (kernelDropped && *kernelDropped != stats.dropped)
                Fail("stats line says dropped=", stats.dropped, ", /proc/net/udp said ", *kernelDropped,
                     " before the stop");
            if (stats.datagrams != shown.datagrams)
                Fail("stats line says datagrams=", stats.datagrams, ", ", shown.datagrams, " shown");
            if (stats.messages != shown.messages)
                Fail("stats line says messages=", stats.messages, ", ", shown.messages, " shown");
            if (stats.refusals != 0) Fail("stats line says refusals=", stats.refusals, " for valid packets");
            dropped = stats.dropped;
        }
        CheckAccounting(shown, sent * senders, *dropped);
        std::printf("shown datagrams=%llu messages=%llu dropped=%llu",
                    static_cast<unsigned long long>(shown.datagrams),
                    static_cast<unsigned long long>(shown.messages),
                    static_cast<unsigned long long>(*dropped));
        if (elapsed)
            std::printf(" datagrams_per_s=%.0f messages_per_s=%.0f",
                        static_cast<double>(shown.datagrams) / *elapsed,
                        static_cast<double>(shown.messages) / *elapsed);
        std::printf("\n");
    } catch (const Discrepancy& discrepancy) {
        std::fprintf(stderr, "vantrel_flood_check: FAILED: %s\n", discrepancy.what());
        return 1;
    }
    return 0;
}
