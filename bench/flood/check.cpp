// The flood's checker: holds what a receiver showed against what was sent.
// Every datagram 0 to sent - 1 is either shown, each of its messages exactly
// once, in order and with its values, or counted as dropped by the kernel;
// nothing else appears and nothing goes missing. The first discrepancy is
// named on stderr and the exit code is 1.
//   vantrel_flood_check --sent N [--senders K] --output FILE --stats FILE [--kernel-dropped N]
//   vantrel_flood_check --sent N [--senders K] --output FILE --reference --dropped N
//   vantrel_flood_check --sent N [--senders K] --output FILE --text --dropped N
// Each of K senders (default 1) sent datagrams 0 to N - 1. `--output` is
// `vantrel run --json`'s stdout, `--stats` its stderr with the `--stats`
// line; with `--filtered` vantrel's filter let nothing through, so that the
// output is empty and the stats line accounts for every datagram taken. With
// `--reference` the output is the limit loop's, whose lines have the same
// shape; with `--text` it is oscdump's (`TIME /flood ii SEQ K`), whose lines
// do not name the sender: of each datagram number, each of its messages
// shows as often as the others, no more often than there are senders. On
// success one line on stdout:
//   shown datagrams=N messages=N dropped=N taken=N [datagrams_per_s=X messages_per_s=X]
//     [all_sending_datagrams_per_s=X all_sending_s=T]
// (taken: the datagrams the receiver took from its socket, shown or filtered;
// the rates are of those).
// With `--sender-report FILE` for each sender (vantrel_flood_send's stdout),
// all_sending_datagrams_per_s is the receiver's rate while every sender was
// sending: of each sender, the datagrams it sent between its marks inside
// that stretch and that were shown, per second of those marks, summed. Unlike
// the rate from the first send to the last line, it leaves out the start and
// the end of a burst, when fewer senders than K run.
#include "workload.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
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
    std::optional<std::uint64_t> filtered;
};

// The one line `stats cycles=N datagrams=N messages=N refusals=N dropped=N ...`.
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
        // After them, `filtered=N` when a filter was given, and `too_long=N`.
        for (std::string rest; words >> rest;) {
            const std::size_t equals = rest.find('=');
            const std::string key = rest.substr(0, equals == std::string::npos ? 0 : equals);
            std::optional<std::uint64_t> number = equals == std::string::npos
                                                      ? std::nullopt
                                                      : Digits(std::string_view(rest).substr(equals + 1));
            if (!number || (key != "filtered" && key != "too_long"))
                Fail(path, ": stats line with more than expected: ", line);
            if (key == "filtered") stats.filtered = number;
            if (key == "too_long" && *number != 0)
                Fail(path, ": ", *number, " flood datagrams too long: ", line);
        }
        found = stats;
    }
    if (!found) Fail(path, ": no stats line");
    return *found;
}

// The value of `key=` among the words of `line`.
std::optional<std::string_view> Field(std::string_view line, std::string_view key)
{
    for (std::size_t at = 0; at < line.size();) {
        std::size_t end = line.find(' ', at);
        if (end == std::string_view::npos) end = line.size();
        std::string_view word = line.substr(at, end - at);
        if (word.size() > key.size() && word.substr(0, key.size()) == key && word[key.size()] == '=')
            return word.substr(key.size() + 1);
        at = end + 1;
    }
    return std::nullopt;
}

// Of one sender: the datagrams it sent between two of its marks, and the
// seconds between those marks.
struct Stretch {
    std::uint64_t firstSeq = 0, endSeq = 0;
    double seconds = 0.0;
};

struct SenderReport {
    std::string from;  // as the receiver shows it
    std::int64_t startNs = 0, endNs = 0;
    std::vector<std::int64_t> marks;  // of datagrams 0, kMarkEvery, ...
};

SenderReport ReadSenderReport(const std::string& path)
{
    std::ifstream in = Open(path);
    std::string sentLine, marksLine;
    if (!std::getline(in, sentLine) || sentLine.rfind("sent ", 0) != 0 || !std::getline(in, marksLine) ||
        marksLine.rfind("marks ", 0) != 0)
        Fail(path, ": not a sender's report");
    auto number = [&](std::string_view line, std::string_view key) {
        std::optional<std::string_view> text = Field(line, key);
        std::optional<std::uint64_t> value = text ? Digits(*text) : std::nullopt;
        if (!value) Fail(path, ": no number for ", key, "=");
        return *value;
    };
    SenderReport report;
    report.from = "127.0.0.1:" + std::to_string(number(sentLine, "port"));
    report.startNs = static_cast<std::int64_t>(number(sentLine, "start_ns"));
    report.endNs = static_cast<std::int64_t>(number(sentLine, "end_ns"));
    if (number(marksLine, "every") != vantrel::flood::kMarkEvery)
        Fail(path, ": marks not every ", vantrel::flood::kMarkEvery, " datagrams");
    std::string_view list = Field(marksLine, "ns").value_or("");
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = std::min(list.find(',', at), list.size());
        std::optional<std::uint64_t> mark = Digits(list.substr(at, end - at));
        if (!mark) Fail(path, ": a mark that is not a number");
        if (!report.marks.empty() && static_cast<std::int64_t>(*mark) <= report.marks.back())
            Fail(path, ": marks not rising");
        report.marks.push_back(static_cast<std::int64_t>(*mark));
        at = end + 1;
    }
    return report;
}

// Each sender's stretch between its first and its last mark while every
// sender was sending, by the port it sent from.
std::map<std::string, Stretch> AllSendingStretches(const std::vector<SenderReport>& reports)
{
    std::int64_t from = reports.front().startNs, to = reports.front().endNs;
    for (const SenderReport& report : reports) {
        from = std::max(from, report.startNs);
        to = std::min(to, report.endNs);
    }
    std::map<std::string, Stretch> stretches;
    for (const SenderReport& report : reports) {
        const auto& marks = report.marks;
        auto first = std::lower_bound(marks.begin(), marks.end(), from);
        auto last = std::upper_bound(marks.begin(), marks.end(), to);
        if (last - first < 2)
            Fail("sender on ", report.from, ": fewer than two marks while all ", reports.size(),
                 " senders were sending");
        --last;
        Stretch& stretch = stretches[report.from];
        stretch.firstSeq = static_cast<std::uint64_t>(first - marks.begin()) * vantrel::flood::kMarkEvery;
        stretch.endSeq = static_cast<std::uint64_t>(last - marks.begin()) * vantrel::flood::kMarkEvery;
        stretch.seconds = static_cast<double>(*last - *first) / 1e9;
    }
    if (stretches.size() != reports.size()) Fail("two sender reports name the same port");
    return stretches;
}

struct Shown {
    std::uint64_t datagrams = 0;
    std::uint64_t messages = 0;
    std::optional<std::uint64_t> firstMissing;
    std::map<std::string, std::uint64_t> inStretch;  // datagrams within each sender's stretch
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

// Walks the event lines (`vantrel run --json`'s, or the limit loop's of
// the same shape): from each of at most `senders` senders, datagrams in
// rising order, each with messages 0 to n - 1 of its kind; cycles rising.
Shown ReadEventLines(const std::string& path, std::uint64_t sent, std::uint64_t senders,
                     const std::map<std::string, Stretch>& stretches)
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
            if (auto stretch = stretches.find(name); stretch != stretches.end() &&
                                                     lineSeq >= stretch->second.firstSeq &&
                                                     lineSeq < stretch->second.endSeq)
                ++shown.inStretch[name];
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

// oscdump's lines, `TIME /flood ii SEQ K`: of each datagram number, message
// K shows as often as message 0, and message 0 no more often than there are
// senders; a datagram shown is a message 0 shown.
Shown ReadTextLines(const std::string& path, std::uint64_t sent, std::uint64_t senders)
{
    // Of each datagram number, how often each of its messages showed.
    std::vector<std::uint8_t> counts(sent * vantrel::flood::kBundleSize, 0);
    std::ifstream in = Open(path);
    Shown shown;
    std::string line;
    std::uint64_t lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string time, address, types, seqText, indexText, rest;
        words >> time >> address >> types >> seqText >> indexText;
        std::optional<std::uint64_t> seq = Digits(seqText), index = Digits(indexText);
        if (address != "/flood" || types != "ii" || !seq || !index || words >> rest)
            Fail("line ", lineNumber, ": not a flood message: ", line);
        if (*seq >= sent) Fail("line ", lineNumber, ": datagram ", *seq, " was never sent");
        if (*index >= static_cast<std::uint64_t>(MessagesIn(static_cast<std::uint32_t>(*seq))))
            Fail("line ", lineNumber, ": message ", *index, " of datagram ", *seq, ", which has fewer");
        std::uint8_t& count = counts[*seq * vantrel::flood::kBundleSize + *index];
        if (++count > senders)
            Fail("line ", lineNumber, ": message ", *index, " of datagram ", *seq,
                 " shown more often than the ", senders, " senders sent it");
        ++shown.messages;
        if (*index == 0) ++shown.datagrams;
    }
    for (std::uint64_t seq = 0; seq < sent; ++seq) {
        const std::uint8_t* of = &counts[seq * vantrel::flood::kBundleSize];
        for (int k = 1; k < MessagesIn(static_cast<std::uint32_t>(seq)); ++k)
            if (of[k] != of[0])
                Fail("message ", k, " of datagram ", seq, " shown ", int{of[k]}, " times, its message 0 ",
                     int{of[0]});
    }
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
    bool reference = false, text = false, filteredRun = false;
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
    auto* referenceOption = program.add_flag("--reference", reference, "The output is the limit loop's");
    auto* textOption = program.add_flag("--text", text, "The output is oscdump's");
    auto* filteredOption =
        program.add_flag("--filtered", filteredRun, "vantrel's filter matched nothing: the output is empty");
    auto* droppedOption =
        program.add_option("--dropped", dropped, "The kernel's drop count (--reference, --text)");
    program
        .add_option("--kernel-dropped", kernelDropped,
                    "The drop count read from /proc/net/udp before vantrel stopped")
        ->needs(statsOption);
    program.add_option("--elapsed", elapsed, "Seconds from the first send to the last line")
        ->check(CLI::PositiveNumber);
    std::vector<std::string> senderReports;
    program.add_option("--sender-report", senderReports, "A sender's stdout, once for each sender");
    statsOption->excludes(referenceOption)->excludes(textOption);
    referenceOption->needs(droppedOption)->excludes(textOption);
    textOption->needs(droppedOption);
    filteredOption->needs(statsOption);
    CLI11_PARSE(program, argc, argv);
    const bool withStats = !reference && !text;
    if (withStats == dropped.has_value() || (withStats && statsPath.empty())) {
        std::fprintf(stderr,
                     "vantrel_flood_check: give --stats FILE, or --reference or --text with --dropped N\n");
        return 2;
    }

    try {
        std::vector<SenderReport> reports;
        for (const std::string& path : senderReports) reports.push_back(ReadSenderReport(path));
        if (!reports.empty() && reports.size() != senders)
            Fail(reports.size(), " sender reports for ", senders, " senders");
        const std::map<std::string, Stretch> stretches =
            reports.empty() ? std::map<std::string, Stretch>{} : AllSendingStretches(reports);
        Shown shown =
            text ? ReadTextLines(output, sent, senders) : ReadEventLines(output, sent, senders, stretches);
        std::uint64_t taken = shown.datagrams;
        if (withStats) {
            Stats stats = ReadStats(statsPath);
            if (kernelDropped && *kernelDropped != stats.dropped)
                Fail("stats line says dropped=", stats.dropped, ", /proc/net/udp said ", *kernelDropped,
                     " before the stop");
            if (stats.refusals != 0) Fail("stats line says refusals=", stats.refusals, " for valid packets");
            dropped = stats.dropped;
            if (filteredRun) {
                // Nothing shown: every message of every datagram taken was filtered.
                if (shown.messages != 0 || stats.messages != 0)
                    Fail("lines shown although the filter matches nothing");
                const std::uint64_t filtered = stats.filtered.value_or(0);
                if (filtered < stats.datagrams || filtered > stats.datagrams * vantrel::flood::kBundleSize)
                    Fail("stats line says filtered=", stats.filtered ? std::to_string(filtered) : "none",
                         " for ", stats.datagrams, " datagrams");
                taken = stats.datagrams;
                shown.firstMissing.reset();
            } else {
                if (stats.datagrams != shown.datagrams)
                    Fail("stats line says datagrams=", stats.datagrams, ", ", shown.datagrams, " shown");
                if (stats.messages != shown.messages)
                    Fail("stats line says messages=", stats.messages, ", ", shown.messages, " shown");
            }
        }
        Shown accounted = shown;
        accounted.datagrams = taken;
        CheckAccounting(accounted, sent * senders, *dropped);
        std::printf("shown datagrams=%llu messages=%llu dropped=%llu taken=%llu",
                    static_cast<unsigned long long>(shown.datagrams),
                    static_cast<unsigned long long>(shown.messages),
                    static_cast<unsigned long long>(*dropped), static_cast<unsigned long long>(taken));
        if (elapsed)
            std::printf(" datagrams_per_s=%.0f messages_per_s=%.0f", static_cast<double>(taken) / *elapsed,
                        static_cast<double>(shown.messages) / *elapsed);
        if (!stretches.empty() && !text && !filteredRun) {
            double perSecond = 0.0, shortest = stretches.begin()->second.seconds;
            for (const auto& [from, stretch] : stretches) {
                perSecond += static_cast<double>(shown.inStretch[from]) / stretch.seconds;
                shortest = std::min(shortest, stretch.seconds);
            }
            std::printf(" all_sending_datagrams_per_s=%.0f all_sending_s=%.3f", perSecond, shortest);
        }
        std::printf("\n");
    } catch (const Discrepancy& discrepancy) {
        std::fprintf(stderr, "vantrel_flood_check: FAILED: %s\n", discrepancy.what());
        return 1;
    }
    return 0;
}
