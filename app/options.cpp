#include "options.h"

#include "address_pattern.h"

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

// An OSC address pattern the matcher takes; a refused one names its fault.
CLI::Validator PatternCheck()
{
    // The pattern is parsed here for its verdict alone; the option keeps the text.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::string error;
            return AddressPattern::Parse(text, &error) ? std::string() : text + ": " + error;
        },
        "PATTERN");
}

// [ADDR:]PORT, the port from 0 (the system picks) to 65535.
bool ParseWeb(const std::string& text, RunOptions::Web& web)
{
    std::size_t colon = text.rfind(':');
    std::string port = colon == std::string::npos ? text : text.substr(colon + 1);
    if (colon != std::string::npos) web.address = text.substr(0, colon);
    // Five digits at most keep std::stoi within range: 99999 still converts and is then refused by
    // the limit below, while a longer text would make it throw.
    if (web.address.empty() || port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    web.port = std::stoi(port);
    return web.port <= 65535;
}

void AddPluginOption(CLI::App& command, RunOptions& options)
{
    command.add_option("--plugins", options.pluginDir,
                       "Folder of the plug-in libraries (default: plugins beside the program)");
}

// --ip, --port, --mode and --plugins: what builds the tree.
void AddTreeOptions(CLI::App& command, RunOptions& options)
{
    command.add_option("--ip", options.ip, "Local IPv4 address to receive on")
        ->capture_default_str();
    command.add_option("--port", options.port, "Local UDP port")
        ->check(CLI::Range(1, 65535))
        ->capture_default_str();
    command.add_option("--mode", options.mode,
                       "Decode mode: 0 text, 1 value, 2 vector, 3 matrix, 4 OSC, 5 hex text")
        ->check(CLI::Range(0, 5))
        ->capture_default_str();
    AddPluginOption(command, options);
}

}  // namespace

int ParseOptions(int argc, char** argv, RunOptions& options)
{
    CLI::App program{"Brings OSC over UDP into a channel tree and shows what arrives.", "vantrel"};
    program.require_subcommand(1);

    CLI::App* run = program.add_subcommand(
        "run", "Run the default tree, or the tree of a project file, until stopped");
    run->add_option("project", options.projectFile,
                    "Project file to run instead of the default tree; --ip, --port and --mode "
                    "then set its first Wirecatch")
        ->check(CLI::ExistingFile);
    AddTreeOptions(*run, options);
    run->add_option("--rate", options.rate, "Cycles per second, 0 back to back")
        ->check(FiniteRange(0.0, 1.0e6, "0 to 1000000"))
        ->capture_default_str();
    run->add_option("--cycles", options.cycles, "Stop after this many cycles")
        ->check(CLI::Range(1LL, 1000000000000LL));
    run->add_option("--seconds", options.seconds, "Stop after this many seconds")
        ->check(FiniteRange(0.0, 1.0e9, "0 to 1000000000"));
    run->add_flag("--json", options.json, "One JSON object per line");
    run->add_flag("--quiet", options.quiet, "No banner lines");
    run->add_flag("--stats", options.stats,
                  "At exit, one line on stderr: stats cycles=N datagrams=N messages=N refusals=N dropped=N");
    run->add_option("--filter", options.filters,
                    "Show only messages whose address matches this OSC pattern (repeatable: any of them)")
        ->check(PatternCheck())
        ->allow_extra_args(false);
    run->add_flag("--time", options.time, "Each line with its arrival time, and a bundle's due time");
    run->add_flag("--summary", options.summary,
                  "At exit, a table of the addresses seen on stderr (JSON with --json)");
#ifdef VANTREL_WEB
    std::string web;
    run->add_option("--web", web, "Serve a live page on [ADDR:]PORT (default address 127.0.0.1)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                RunOptions::Web parsed;
                return ParseWeb(text, parsed) ? std::string() : text + " is not [ADDR:]PORT, PORT 0 to 65535";
            },
            "[ADDR:]PORT"));
#endif

#if VANTREL_RECORDING
    run->add_option("--record", options.recordFile,
                    "Write every datagram the receiver takes to this capture file (pcap)");
    CLI::App* replay = program.add_subcommand(
        "replay", "Send the UDP datagrams of a capture file with their recorded timing");
    replay->add_option("file", options.replay.captureFile, "Capture file (pcap or pcapng)")
        ->required();
    replay->add_option("--to", options.replay.to,
                       "Where to send: ADDR:PORT, or PORT for 127.0.0.1")
        ->capture_default_str();
    replay->add_option("--filter", options.replay.filter,
                       "Only the datagrams this capture filter selects, e.g. 'udp port 8000'");
    replay->add_option("--speed", options.replay.speed,
                       "Faster (2) or slower (0.5) than recorded; 0 as fast as possible")
        ->check(FiniteRange(0.0, 1.0e6, "0 to 1000000"))
        ->capture_default_str();
    replay->add_option("--loop", options.replay.loops, "Play the capture this many times; 0 until stopped")
        ->check(CLI::Range(0LL, 1000000000LL))
        ->capture_default_str();
#endif

    CLI::App* save = program.add_subcommand("save", "Write the default tree as a project file");
    save->add_option("file", options.saveFile, "Project file to write")->required();
    AddTreeOptions(*save, options);

    CLI::App* modules = program.add_subcommand(
        "modules", "List the modules of the plug-in folder with their types and slots");
    AddPluginOption(*modules, options);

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
#if VANTREL_RECORDING
    if (program.got_subcommand(replay)) {
        options.command = Command::Replay;
        return -1;
    }
#endif
    CLI::App* chosen = program.got_subcommand(save) ? save : program.got_subcommand(modules) ? modules : run;
    options.command = chosen == save ? Command::Save : chosen == modules ? Command::Modules : Command::Run;
    if (chosen != modules) {
        options.given.ip = chosen->count("--ip") > 0;
        options.given.port = chosen->count("--port") > 0;
        options.given.mode = chosen->count("--mode") > 0;
    }
#ifdef VANTREL_WEB
    if (chosen == run && run->count("--web") > 0) {
        options.web = RunOptions::Web{};
        ParseWeb(web, *options.web);
    }
#endif
    return -1;
}

}  // namespace vantrel::app
