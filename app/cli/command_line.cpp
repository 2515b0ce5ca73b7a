#include "command_line.h"

#include "address_pattern.h"
#include "help_text.h"
#include "host_name.h"
#include "user_error.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>

#ifndef VANTREL_VERSION
#error "VANTREL_VERSION and VANTREL_BUILD_DATE must be set by the build"
#endif

// The one file that includes CLI11: each file that does carries a copy of
// much of it.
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
        "");
}

// A whole number from `low` to `high`, without a label of its own in the help.
template <typename Number>
CLI::Validator WholeRange(Number low, Number high)
{
    return CLI::Range(low, high).description("");
}

// An OSC address pattern the matcher takes; a refused one names its fault.
CLI::Validator PatternCheck()
{
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::string error;
            return AddressPattern::Parse(text, &error) ? std::string() : text + ": " + error;
        },
        "PATTERN");
}

#ifdef VANTREL_WEB
// [ADDR:]PORT, the port from 0 (the system picks) to 65535; an IPv6
// address as it is ("::1:8080") or in brackets ("[::1]:8080").
bool ParseWeb(const std::string& text, RunOptions::Web& web)
{
    std::size_t colon = text.rfind(':');
    std::string port = colon == std::string::npos ? text : text.substr(colon + 1);
    if (colon != std::string::npos) web.address = text.substr(0, colon);
    if (web.address.size() >= 2 && web.address.front() == '[' && web.address.back() == ']')
        web.address = web.address.substr(1, web.address.size() - 2);
    if (web.address.empty() || port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    web.port = std::stoi(port);
    return web.port <= 65535;
}
#endif

// The project file must exist; a missing one that is a number was meant as a port.
std::string ProjectFault(const std::string& path)
{
    std::error_code failed;
    if (std::filesystem::is_directory(path, failed))
        return "the project " + path + " is a folder, not a file";
    if (std::filesystem::exists(path, failed)) return {};
    std::string fault = "the project file " + path + " does not exist";
    if (path.find_first_not_of("0123456789") == std::string::npos)
        fault += " (to receive on port " + path + ", use --port " + path + ")";
    return fault;
}

// --plugins DIR into `pluginDir`.
void AddPluginOption(CLI::App& command, std::string& pluginDir)
{
    command
        .add_option("--plugins", pluginDir,
                    "Folder of the plug-in libraries (default: plugins beside the program, or "
                    "../lib/vantrel from it)")
        ->type_name("DIR");
}

// --ip, --port, --mode and --plugins.
void AddTreeOptions(CLI::App& command, TreeOptions& options)
{
    command
        .add_option("--ip", options.ip, "Local IPv4 address to receive on (default 0.0.0.0, every interface)")
        ->type_name("A");
    command.add_option("--port", options.port, "Local UDP port, 1 to 65535 (default 5000)")
        ->check(WholeRange(1, 65535))
        ->type_name("N");
    command
        .add_option("--mode", options.mode,
                    "Decode mode: 0 text, 1 value, 2 vector, 3 matrix, 4 OSC (default), 5 hex text")
        ->check(WholeRange(0, 5))
        ->type_name("M");
    AddPluginOption(command, options.pluginDir);
}

// After the parse: which of --ip, --port and --mode `command` was given,
// and a host name for --ip resolved (and said). The fault, or empty.
std::string FinishTreeOptions(const CLI::App& command, TreeOptions& options)
{
    options.given.ip = command.count("--ip") > 0;
    options.given.port = command.count("--port") > 0;
    options.given.mode = command.count("--mode") > 0;
    if (!options.given.ip) return {};
    std::string fault;
    std::optional<std::string> address = Ipv4Address(options.ip, &fault);
    if (!address) return fault;
    if (*address != options.ip) ShowError(options.ip + " is " + *address);
    options.ip = *address;
    return {};
}

// What `run` and `tap` share: the run of the tree and what is watched.
void AddWatchOptions(CLI::App& command, RunOptions& options)
{
    command.add_option("--rate", options.rate, "Cycles per second, 0 back to back (default 1000)")
        ->check(FiniteRange(0.0, 1.0e6, "0 to 1000000"))
        ->type_name("HZ");
    command.add_option("--cycles", options.cycles, "Stop after N cycles")
        ->check(WholeRange(1LL, 1000000000000LL))
        ->type_name("N");
    command.add_option("--seconds", options.seconds, "Stop after S seconds")
        ->check(FiniteRange(0.0, 1.0e9, "0 to 1000000000"))
        ->type_name("S");
    command.add_flag("--json", options.json, "One JSON object per line");
    command.add_flag("--quiet", options.quiet,
                     "None of the plug-ins' banners, set-up and shut-down lines on stderr");
    command.add_flag(
        "--stats", options.stats,
        "At exit, one line on stderr: stats cycles=N datagrams=N messages=N refusals=N dropped=N");
    command
        .add_option("--filter", options.filters,
                    "Show only messages whose address matches this OSC pattern (repeatable: any of them)")
        ->check(PatternCheck())
        ->allow_extra_args(false);
    command.add_flag("--time", options.time, "Each line with its arrival time, and a bundle's due time");
    command.add_flag("--summary", options.summary,
                     "At exit, a table of the addresses seen on stderr (JSON with --json)");
#ifdef VANTREL_WEB
    command
        .add_option_function<std::string>(
            "--web",
            [&options](const std::string& text) {
                options.web = RunOptions::Web{};
                ParseWeb(text, *options.web);
            },
            "Serve a live page on [ADDR:]PORT (default address 127.0.0.1)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                RunOptions::Web parsed;
                return ParseWeb(text, parsed) ? std::string() : text + " is not [ADDR:]PORT, PORT 0 to 65535";
            },
            "[ADDR:]PORT"));
#endif
#if VANTREL_RECORDING
    command
        .add_option("--record", options.recordFile,
                    "Write every datagram the receiver takes to this capture file (pcap)")
        ->type_name("FILE");
#endif
}

// Each command's options, parsed into its own struct.
void AddRunCommand(CLI::App& program, RunOptions& options)
{
    CLI::App* run =
        program.add_subcommand("run", "Run the default tree, or the tree of a project file, until stopped");
    run->add_option("project", options.projectFile,
                    "Project file to run instead of the default tree; --ip, --port and --mode "
                    "then set its first Wirecatch")
        ->type_name("PROJECT");
    AddTreeOptions(*run, options);
    AddWatchOptions(*run, options);
    run->add_flag("--keep-going", options.keepGoing,
                  "Run on when a receiver cannot receive (without it: exit 1)");
    run->footer(kRunHelpFooter);
}

// After the parse: what `run` was given that cannot be run, as one line;
// empty when all is well.
std::string FinishRunOptions(const CLI::App& run, RunOptions& options)
{
    std::string fault = FinishTreeOptions(run, options);
    if (!fault.empty() || options.projectFile.empty()) return fault;
    return ProjectFault(options.projectFile);
}

// Offered on every platform: where there is no capture, the command says so.
void AddTapCommand(CLI::App& program, TapOptions& options)
{
    CLI::App* tap = program.add_subcommand(
        "tap", "Show what is sent to a port another program owns, from a live capture (Linux)");
    tap->add_option("--port", options.port, "UDP port whose datagrams to show, 1 to 65535 (default 5000)")
        ->check(WholeRange(1, 65535))
        ->type_name("N");
    tap->add_option("--interface", options.interface,
                    "Interface to capture on (default any: every one, loopback included)")
        ->type_name("IF");
    AddPluginOption(*tap, options.pluginDir);
    AddWatchOptions(*tap, options);
    tap->footer(kTapHelpFooter);
}

void AddSaveCommand(CLI::App& program, SaveOptions& options)
{
    CLI::App* save = program.add_subcommand("save", "Write the default tree as a project file");
    save->add_option("file", options.saveFile, "Project file to write")->required()->type_name("FILE");
    AddTreeOptions(*save, options);
}

void AddModulesCommand(CLI::App& program, ModulesOptions& options)
{
    CLI::App* modules = program.add_subcommand(
        "modules", "List the modules of the plug-in folder with their types and slots");
    AddPluginOption(*modules, options.pluginDir);
}

#if VANTREL_RECORDING
void AddReplayCommand(CLI::App& program, ReplayOptions& options)
{
    CLI::App* replay = program.add_subcommand(
        "replay", "Send the UDP datagrams of a capture file with their recorded timing");
    replay->add_option("file", options.captureFile, "Capture file (pcap or pcapng)")
        ->required()
        ->type_name("FILE");
    replay
        ->add_option("--to", options.to,
                     "Where to send: ADDR:PORT, or PORT for 127.0.0.1 (default 127.0.0.1:5000)")
        ->type_name("ADDR:PORT");
    replay
        ->add_option("--capture-filter", options.filter,
                     "Only the datagrams this capture filter selects, e.g. 'udp port 8000'")
        ->type_name("FILTER");
    replay
        ->add_option("--speed", options.speed,
                     "Faster (2) or slower (0.5) than recorded; 0 as fast as possible (default 1)")
        ->check(FiniteRange(0.0, 1.0e6, "0 to 1000000"))
        ->type_name("X");
    replay
        ->add_option("--loop", options.loops, "Play the capture this many times; 0 until stopped (default 1)")
        ->check(WholeRange(0LL, 1000000000LL))
        ->type_name("N");
}
#endif

std::vector<CLI::App*> Commands(CLI::App& program)
{
    return program.get_subcommands([](CLI::App*) { return true; });
}

bool IsCommand(CLI::App& program, const std::string& word)
{
    for (CLI::App* command : Commands(program))
        if (command->get_name() == word) return true;
    return false;
}

// "run, save or modules": the program's commands, for a line that names them.
std::string CommandNames(CLI::App& program, const char* lastJoin)
{
    std::vector<CLI::App*> commands = Commands(program);
    std::string names;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (i > 0) names += i + 1 == commands.size() ? lastJoin : ", ";
        names += commands[i]->get_name();
    }
    return names;
}

// The words to parse: "help [COMMAND]" becomes "[COMMAND] --help". Empty,
// with the fault shown, when no command of `program` comes first.
std::vector<std::string> Words(CLI::App& program, int argc, char** argv)
{
    std::vector<std::string> words(argv, argv + argc);
    if (words.size() < 2) {
        ShowError("a command is needed: " + CommandNames(program, " or ") + " (see vantrel --help)");
        return {};
    }
    if (words[1] == "help") {
        words.erase(words.begin() + 1);
        words.resize(std::min<std::size_t>(words.size(), 2));
        words.push_back("--help");
    }
    if (words[1][0] != '-' && !IsCommand(program, words[1])) {
        ShowError("unknown command " + words[1] + " (the commands are " + CommandNames(program, " and ") +
                  "; see vantrel --help)");
        return {};
    }
    return words;
}

// What a command was given but does not take; empty when nothing was.
std::string Unexpected(const CLI::App& command)
{
    std::vector<std::string> extras = command.remaining();
    if (extras.empty()) return {};
    const std::string& word = extras.front();
    const std::string see = " (see vantrel help " + command.get_name() + ")";
    // replay's capture filter by its old name: run's --filter takes OSC patterns.
    const std::size_t equals = word.find('=');
    if (command.get_name() == "replay" && word.substr(0, equals) == "--filter") {
        const std::string value = equals != std::string::npos ? word.substr(equals + 1)
                                  : extras.size() > 1         ? extras[1]
                                                              : "FILTER";
        return "replay takes a capture filter as --capture-filter '" + value +
               "' (--filter is run's, for OSC patterns)";
    }
    if (word.size() > 1 && word[0] == '-') return "unknown option " + word.substr(0, equals) + see;
    return "unexpected argument " + word + see;
}

}  // namespace

void DefineCommandLine(CLI::App& program, CommandLine& line)
{
    program.name("vantrel");
    program.description("Brings OSC over UDP into a channel tree and shows what arrives.");
    program.require_subcommand(1);
    program.set_version_flag("--version",
                             std::string("vantrel ") + VANTREL_VERSION + ", built " + VANTREL_BUILD_DATE);
    program.footer(kProgramHelpFooter);
    AddRunCommand(program, line.run);
    AddTapCommand(program, line.tap);
#if VANTREL_RECORDING
    AddReplayCommand(program, line.replay);
#endif
    AddSaveCommand(program, line.save);
    AddModulesCommand(program, line.modules);
}

int ParseCommandLine(int argc, char** argv, CommandLine& line)
{
    CLI::App program;
    DefineCommandLine(program, line);
    CLI::App* run = program.get_subcommand("run");
    CLI::App* tap = program.get_subcommand("tap");
#if VANTREL_RECORDING
    CLI::App* replay = program.get_subcommand("replay");
#endif
    CLI::App* save = program.get_subcommand("save");
    CLI::App* modules = program.get_subcommand("modules");
    // What a command does not take is named below, in words.
    for (CLI::App* command : Commands(program)) command->allow_extras();

    std::vector<std::string> words = Words(program, argc, argv);
    if (words.empty()) return 2;
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    try {
        program.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::CallForHelp& help) {
        return program.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return program.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return program.exit(version);
    } catch (const CLI::ArgumentMismatch& error) {
        // "--port: 1 required N missing" in CLI11's words.
        std::string what = error.what();
        ShowError(what.substr(0, what.find(':')) + " needs a value (see --help)");
        return 2;
    } catch (const CLI::ParseError& error) {
        ShowError(std::string(error.what()) + " (see --help)");
        return 2;
    }
    CLI::App* chosen = program.get_subcommands().front();
    std::string fault = Unexpected(*chosen);
    if (chosen == run) {
        line.command = Command::Run;
        if (fault.empty()) fault = FinishRunOptions(*run, line.run);
    } else if (chosen == tap) {
        line.command = Command::Tap;
    } else if (chosen == save) {
        line.command = Command::Save;
        if (fault.empty()) fault = FinishTreeOptions(*save, line.save);
    } else if (chosen == modules) {
        line.command = Command::Modules;
    }
#if VANTREL_RECORDING
    if (chosen == replay) line.command = Command::Replay;
#endif
    if (!fault.empty()) {
        ShowError(fault);
        return 2;
    }
    return -1;
}

}  // namespace vantrel::app
