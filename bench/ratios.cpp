// Reads Google Benchmark's JSON report (with repetitions) and prints the
// ratios of the medians against their targets. Exit 0 whatever the figures:
// the table is for reading.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

struct Ratio {
    const char* label;
    const char* numerator;
    const char* denominator;
    bool atMost;  // the target is an upper bound (else a lower one)
    double target;
};

// Ours ÷ the reference, ours ÷ oscpack, liblo ÷ ours.
const Ratio kRatios[] = {
    {"Tagsifter ,ifs / minimal reader", "BM_Tagsifter/0", "BM_Minimal/0", true, 3.0},
    {"Tagsifter ,ifs / oscpack", "BM_Tagsifter/0", "BM_Oscpack/0", true, 1.0},
    {"liblo / Tagsifter ,ifs", "BM_Liblo/0", "BM_Tagsifter/0", false, 3.0},
    {"Tagsifter 16 f / minimal reader", "BM_Tagsifter/1", "BM_Minimal/1", true, 2.0},
    {"Tagsifter 16 f / oscpack", "BM_Tagsifter/1", "BM_Oscpack/1", true, 0.0},
    {"liblo / Tagsifter 16 f", "BM_Liblo/1", "BM_Tagsifter/1", false, 0.0},
    {"Sheafsifter bundle of 8 / 8 Tagsifter", "BM_SheafsifterBundle8", "BM_TagsifterTimes8", true, 1.2},
    {"Sheafsifter bundle of 8 / oscpack walk", "BM_SheafsifterBundle8", "BM_OscpackBundle8", true, 1.0},
    {"Sheafsifter bundle of 8 / minimal reader", "BM_SheafsifterBundle8", "BM_MinimalBundle8", true, 0.0},
    {"Wirecatch ready / raw recvfrom", "BM_WirecatchReady", "BM_RawRecvfromReady", true, 1.15},
    {"Wirecatch would-block / raw recvfrom", "BM_WirecatchWouldBlock", "BM_RawRecvfromWouldBlock", true, 1.1},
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s REPORT.json\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    nlohmann::json report;
    try {
        report = nlohmann::json::parse(WithoutNonNumbers(std::move(text)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 2;
    }

    std::map<std::string, double> medians;
    std::map<std::string, double> allocations;
    const nlohmann::json* replay = nullptr;
    for (const auto& row : report.at("benchmarks")) {
        if (row.value("aggregate_name", "") != "median") continue;
        std::string name = row.at("run_name").get<std::string>();
        medians[name] = row.at("real_time").get<double>();
        if (row.contains("allocs/op")) allocations[name] = row.at("allocs/op").get<double>();
        if (name.rfind("BM_ReplayTiming", 0) == 0 && row.contains("p99_error_us")) replay = &row;
    }

    std::printf("| comparison (medians) | ratio | target |\n|---|---|---|\n");
    for (const Ratio& ratio : kRatios) {
        auto a = medians.find(ratio.numerator);
        auto b = medians.find(ratio.denominator);
        if (a == medians.end() || b == medians.end() || b->second <= 0) {
            std::printf("| %s | missing | |\n", ratio.label);
            continue;
        }
        double value = a->second / b->second;
        std::string target = "-";
        if (ratio.target > 0) {
            bool met = ratio.atMost ? value <= ratio.target : value >= ratio.target;
            char text[64];
            std::snprintf(text, sizeof text, "%s %.2f %s", ratio.atMost ? "<=" : ">=", ratio.target,
                          met ? "met" : "MISSED");
            target = text;
        }
        std::printf("| %s | %.2f | %s |\n", ratio.label, value, target.c_str());
    }

    std::printf("\n| row (median) | ns | target |\n|---|---|---|\n");
    for (const Absolute& row : kAbsolutes) {
        auto found = medians.find(row.row);
        if (found == medians.end()) {
            std::printf("| %s | missing | |\n", row.label);
            continue;
        }
        std::printf("| %s | %.1f | < %.0f %s |\n", row.label, found->second, row.atMostNs,
                    found->second < row.atMostNs ? "met" : "MISSED");
    }

    if (replay) {
        const double p99 = replay->at("p99_error_us").get<double>() / 1000.0;
        std::printf("\n| replay of 1000 datagrams 1 ms apart (medians) | timing error | target |\n|---|---|---|\n");
        std::printf("| median | %.3f ms | |\n", replay->at("median_error_us").get<double>() / 1000.0);
        std::printf("| p99 | %.3f ms | < 0.50 %s |\n", p99, p99 < 0.5 ? "met" : "MISSED");
    }

    std::printf("\n| row | allocations per operation |\n|---|---|\n");
    for (const auto& [name, count] : allocations) std::printf("| %s | %g |\n", name.c_str(), count);
    return 0;
}
