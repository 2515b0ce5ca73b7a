#include "options.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>

namespace vantrel::app {
namespace {

// A finite number from `low` to `high`: CLI11's Range lets NaN through.
CLI::Validator FiniteRange(double low, double high, const std::string& bounds)
{
    return CLI::Validator(
        [low, high, bounds](std::string& text) -> std::string {
            double value = 0.0;
            if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value < low ||
                value > high)
                return "Value " + text + " not a number from " + bounds;
            return {};
        },
        "FLOAT " + bounds);
}

}  // namespace

int ParseOptions(int argc, char** argv, RunOptions& options)
{
    CLI::App program{"Brings OSC over UDP into a channel tree and shows what arrives.", "vantrel"};
    program.require_subcommand(1);

    CLI::App* run = program.add_subcommand("run", "Run the default tree until stopped");
    run->add_option("--ip", options.ip, "Local IPv4 address to receive on")
        ->capture_default_str();
    run->add_option("--port", options.port, "Local UDP port")
        ->check(CLI::Range(1, 65535))
        ->capture_default_str();
    run->add_option("--mode", options.mode,
                    "Decode mode: 0 text, 1 value, 2 vector, 3 matrix, 4 OSC, 5 hex text")
        ->check(CLI::Range(0, 5))
        ->capture_default_str();
    run->add_option("--rate", options.rate, "Cycles per second, 0 back to back")
        ->check(FiniteRange(0.0, 1.0e6, "0 to 1000000"))
        ->capture_default_str();
    run->add_option("--cycles", options.cycles, "Stop after this many cycles")
        ->check(CLI::Range(1LL, 1000000000000LL));
    run->add_option("--seconds", options.seconds, "Stop after this many seconds")
        ->check(FiniteRange(0.0, 1.0e9, "0 to 1000000000"));
    run->add_flag("--json", options.json, "One JSON object per line");
    run->add_flag("--quiet", options.quiet, "No banner lines");
    run->add_option("--plugins", options.pluginDir,
                    "Folder of the plug-in libraries (default: plugins beside the program)");

    try {
        program.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return program.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return program.exit(help);
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "vantrel: %s (see --help)\n", error.what());
        return 2;
    }
    return -1;
}

}  // namespace vantrel::app
