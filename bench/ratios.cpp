// Reads Google Benchmark's JSON reports of several runs of the suite (each
// with repetitions) and prints, for every ratio and every row, the median of
// the runs with their min–max. A ratio is taken within one run (the medians
// of its repetitions), so each run compares rows timed in the same minutes.
// Exit 0 whatever the figures: the tables are for reading.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Ratio {
    const char* label;
    const char* numerator;
    const char* denominator;
    bool atMost;    // the target is an upper bound (else a lower one)
    double target;  // 0: none
};

// Ours ÷ the reference, ours ÷ oscpack, liblo ÷ ours.
const Ratio kRatios[] = {
    {"Tagsifter ,ifs / minimal reader", "BM_Tagsifter/0", "BM_Minimal/0", true, 2.5},
    {"Tagsifter ,ifs / oscpack", "BM_Tagsifter/0", "BM_Oscpack/0", true, 0.9},
    {"liblo / Tagsifter ,ifs", "BM_Liblo/0", "BM_Tagsifter/0", false, 3.0},
    {"Tagsifter 16 f / minimal reader", "BM_Tagsifter/1", "BM_Minimal/1", true, 2.0},
    {"Tagsifter 16 f / oscpack", "BM_Tagsifter/1", "BM_Oscpack/1", true, 0.0},
    {"liblo / Tagsifter 16 f", "BM_Liblo/1", "BM_Tagsifter/1", false, 0.0},
    {"Tagsifter 1 f / minimal reader", "BM_Tagsifter/2", "BM_Minimal/2", true, 0.0},
    {"Tagsifter 1 f / oscpack", "BM_Tagsifter/2", "BM_Oscpack/2", true, 0.0},
    {"Tagsifter 100 f / minimal reader", "BM_Tagsifter/3", "BM_Minimal/3", true, 0.0},
    {"Tagsifter 100 f / oscpack", "BM_Tagsifter/3", "BM_Oscpack/3", true, 0.0},
    {"Tagsifter 1400-char s / minimal reader", "BM_Tagsifter/4", "BM_Minimal/4", true, 0.0},
    {"Tagsifter 1400-char s / oscpack", "BM_Tagsifter/4", "BM_Oscpack/4", true, 0.0},
    {"Sheafsifter bundle of 1 / 1 Tagsifter", "BM_SheafsifterBundle/1", "BM_TagsifterTimes/1", true, 0.0},
    {"Sheafsifter bundle of 1 / oscpack walk", "BM_SheafsifterBundle/1", "BM_OscpackBundle/1", true, 0.0},
    {"Sheafsifter bundle of 8 / 8 Tagsifter", "BM_SheafsifterBundle/8", "BM_TagsifterTimes/8", true, 1.15},
    {"Sheafsifter bundle of 8 / oscpack walk", "BM_SheafsifterBundle/8", "BM_OscpackBundle/8", true, 1.5},
    {"Sheafsifter bundle of 8 / minimal reader", "BM_SheafsifterBundle/8", "BM_MinimalBundle/8", true, 0.0},
    {"Sheafsifter bundle of 64 / 64 Tagsifter", "BM_SheafsifterBundle/64", "BM_TagsifterTimes/64", true, 0.0},
    {"Sheafsifter bundle of 64 / oscpack walk", "BM_SheafsifterBundle/64", "BM_OscpackBundle/64", true, 0.0},
    {"Wirecatch ready / raw recvfrom", "BM_WirecatchReady", "BM_RawRecvfromReady", true, 1.15},
    {"Wirecatch would-block / raw recvfrom", "BM_WirecatchWouldBlock", "BM_RawRecvfromWouldBlock", true, 1.1},
    {"sent reader ,ifs / minimal reader", "BM_SentReader/0", "BM_Minimal/0", true, 0.0},
    {"sent reader 16 mixed / minimal reader 16 f", "BM_SentReader/1", "BM_Minimal/1", true, 0.0},
    // The time per datagram shown at saturation: the live capture against the socket.
    {"tap / run, per datagram at saturation", "BM_ThroughProgram/1", "BM_ThroughProgram/0", true, 0.0},
    // Linear loading makes this about 2; quadratic loading made it about 4.
    {"load 200 000 channels / 100 000", "BM_LoadProject/200000", "BM_LoadProject/100000", true, 2.5},
};

// Rows with a target of their own, in nanoseconds per iteration.
struct Absolute {
    const char* label;
    const char* row;
    double atMostNs;
};

const Absolute kAbsolutes[] = {
    {"filter match, 3-part pattern", "BM_FilterMatch", 50.0},
};

// Google Benchmark writes NaN (the spread of a counter that is 0 in every
// repetition) and infinities as bare words, which JSON does not have.
std::string WithoutNonNumbers(std::string text)
{
    for (const char* word : {": -NaN", ": NaN", ": -Infinity", ": Infinity"}) {
        const std::string from = word;
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, from.size(), ": null");
    }
    return text;
}

// One run of the suite: each row's median time and allocations per operation.
struct Run {
    std::map<std::string, double> medians;
    std::map<std::string, double> allocations;
    // The replay row's timing errors at the receiving socket, when it ran.
    std::optional<double> replayMedianMs, replayP99Ms;
};

bool ReadRun(const char* path, Run& run)
{
    std::ifstream in(path);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        nlohmann::json report = nlohmann::json::parse(WithoutNonNumbers(std::move(text)));
        for (const auto& row : report.at("benchmarks")) {
            if (row.value("aggregate_name", "") != "median") continue;
            std::string name = row.at("run_name").get<std::string>();
            run.medians[name] = row.at("real_time").get<double>();
            if (row.contains("allocs/op") && row.at("allocs/op").is_number())
                run.allocations[name] = row.at("allocs/op").get<double>();
            if (name.rfind("BM_ReplayTiming", 0) == 0 && row.contains("p99_error_us")) {
                run.replayMedianMs = row.at("median_error_us").get<double>() / 1000.0;
                run.replayP99Ms = row.at("p99_error_us").get<double>() / 1000.0;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", path, e.what());
        return false;
    }
    return true;
}

// "median (min–max)" of the values, or empty when there are none.
struct Spread {
    double median, min, max;
};

Spread SpreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// A target counts as met only when every run meets it: the median alone may
// hide a miss.
const char* Verdict(bool everyRunMet, bool medianMet)
{
    return everyRunMet ? "met" : medianMet ? "met by the median only" : "MISSED";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s REPORT.json...\n", argv[0]);
        return 2;
    }
    std::vector<Run> runs(static_cast<std::size_t>(argc - 1));
    for (int i = 1; i < argc; ++i)
        if (!ReadRun(argv[i], runs[static_cast<std::size_t>(i - 1)])) return 2;

    std::printf("| comparison, %zu runs | median (min–max) | target |\n|---|---|---|\n", runs.size());
    for (const Ratio& ratio : kRatios) {
        std::vector<double> values;
        for (const Run& run : runs) {
            auto a = run.medians.find(ratio.numerator);
            auto b = run.medians.find(ratio.denominator);
            if (a != run.medians.end() && b != run.medians.end() && b->second > 0)
                values.push_back(a->second / b->second);
        }
        if (values.size() != runs.size()) {
            std::printf("| %s | missing | |\n", ratio.label);
            continue;
        }
        Spread s = SpreadOf(values);
        std::string target = "-";
        if (ratio.target > 0) {
            bool medianMet = ratio.atMost ? s.median <= ratio.target : s.median >= ratio.target;
            bool allMet = ratio.atMost ? s.max <= ratio.target : s.min >= ratio.target;
            char text[64];
            std::snprintf(text, sizeof text, "%s %.2f %s", ratio.atMost ? "<=" : ">=", ratio.target,
                          Verdict(allMet, medianMet));
            target = text;
        }
        std::printf("| %s | %.2f (%.2f–%.2f) | %s |\n", ratio.label, s.median, s.min, s.max, target.c_str());
    }

    std::printf("\n| row, %zu runs | ns, median (min–max) | target |\n|---|---|---|\n", runs.size());
    for (const Absolute& row : kAbsolutes) {
        std::vector<double> times;
        for (const Run& run : runs)
            if (auto t = run.medians.find(row.row); t != run.medians.end()) times.push_back(t->second);
        if (times.size() != runs.size()) {
            std::printf("| %s | missing | |\n", row.label);
            continue;
        }
        Spread s = SpreadOf(times);
        std::printf("| %s | %.1f (%.1f–%.1f) | < %.0f %s |\n", row.label, s.median, s.min, s.max,
                    row.atMostNs, Verdict(s.max < row.atMostNs, s.median < row.atMostNs));
    }

    std::vector<double> replayMedians, replayP99s;
    for (const Run& run : runs) {
        if (!run.replayMedianMs) continue;
        replayMedians.push_back(*run.replayMedianMs);
        replayP99s.push_back(*run.replayP99Ms);
    }
    if (!replayMedians.empty()) {
        Spread median = SpreadOf(replayMedians);
        Spread p99 = SpreadOf(replayP99s);
        std::printf(
            "\n| replay of 1000 datagrams 1 ms apart, %zu runs | timing error, median (min–max) | target |\n"
            "|---|---|---|\n",
            replayMedians.size());
        std::printf("| median | %.3f (%.3f–%.3f) ms | |\n", median.median, median.min, median.max);
        std::printf("| p99 | %.3f (%.3f–%.3f) ms | < 0.50 %s |\n", p99.median, p99.min, p99.max,
                    Verdict(p99.max < 0.5, p99.median < 0.5));
    }

    std::printf("\n| row | ns, median (min–max) | allocations per operation, most |\n|---|---|---|\n");
    for (const auto& [name, first] : runs.front().medians) {
        std::vector<double> times;
        double allocations = 0;
        for (const Run& run : runs) {
            if (auto t = run.medians.find(name); t != run.medians.end()) times.push_back(t->second);
            if (auto a = run.allocations.find(name); a != run.allocations.end())
                allocations = std::max(allocations, a->second);
        }
        Spread s = SpreadOf(times);
        std::printf("| %s | %.1f (%.1f–%.1f) | %g |\n", name.c_str(), s.median, s.min, s.max, allocations);
    }
    return 0;
}
