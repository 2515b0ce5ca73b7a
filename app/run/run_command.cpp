#include "run_command.h"
#include "run_tree.h"

#include "address_summary.h"
#include "default_tree.h"
#include "drop_watch.h"
#include "event_printer.h"
#include "fan_out.h"
#include "local_addresses.h"
#include "log_printer.h"
#include "receiver_settings.h"
#include "receiver_status.h"
#include "run_loop.h"
#include "run_stats.h"
#include "socket_drops.h"
#include "stop_signal.h"
#include "user_error.h"
#include "watch.h"
#include "web_feed.h"
#ifdef VANTREL_WEB
#include "web_server.h"
#endif

#include "project_file.h"

#if VANTREL_RECORDING
#include "recorder.h"
#endif

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace vantrel::app {
namespace {

// `run`: the default tree or a project's, and its receivers.
class RunSource final : public TreeSource {
public:
    explicit RunSource(const RunOptions& options) : options(options) {}

    int Build(Tree& tree, std::string* error) override
    {
        if (options.projectFile.empty())
            return BuildDefaultTree(tree, {options.ip, options.port, options.mode}, error) ? 0 : 1;
        ReceiverOverrides overrides;
        if (options.given.ip) overrides.ip = options.ip;
        if (options.given.port) overrides.port = options.port;
        if (options.given.mode) overrides.mode = options.mode;
        if (!LoadProjectFile(options.projectFile, tree, error)) return 2;
        if (std::string range = PortOutOfRange(tree); !range.empty()) {
            *error = range;
            return 2;
        }
        if (std::string chain = FindFanOut(tree); !chain.empty()) {
            *error =
                "the project " + options.projectFile +
                " fans out without bound: one datagram can cost more than " +
                std::to_string(kMaxEvaluationsPerDatagram) + " evaluations along " + chain +
                " (a Sheafsifter evaluates what is at its slots 3 and 4 once per element of a bundle, so "
                "each one "
                "in such a chain multiplies the work): link a Tagsifter at slot 3 instead";
            return 2;
        }
        return ApplyReceiverOverrides(tree, overrides, error) ? 0 : 2;
    }

    // One line per receiver: where it receives or why it cannot. Those that
    // receive on a known port are handed to `drops`.
    bool Started(const Tree& tree, DropWatch& drops) override
    {
        std::vector<ReceiverStatus> receivers = ReadReceivers(tree);
        if (receivers.empty())
            ShowError(
                "the project has no Wirecatch, so nothing will arrive; add one (vantrel save writes "
                "a project that has one)");
        std::vector<std::string> localAddresses;
        std::vector<DropWatch::Receiver> watched;
        bool receiving = true;
        for (const ReceiverStatus& receiver : receivers) {
            if (receiver.setupError != 0) {
                receiving = false;
                if (localAddresses.empty()) localAddresses = LocalIpv4Addresses();
            } else if (receiver.evaluated && receiver.port != 0) {
                watched.push_back({Where(receiver), receiver.port});
            }
            ShowError(StatusLine(receiver, localAddresses));
        }
        drops.Start(watched);
        return receiving;
    }

    // The page says where the receiver listens as its receiving line does.
    WebSettings Page(const Tree& tree) override
    {
        const std::vector<ReceiverStatus> receivers = ReadReceivers(tree);
        WebSettings page;
        page.listening = receivers.empty() ? "no receiver" : Where(receivers.front());
        page.drops = [port = ReceiverPort(tree)] { return port ? SocketDrops(*port) : std::nullopt; };
        return page;
    }

    std::optional<std::uint64_t> Dropped(const Tree& tree) override
    {
        std::optional<int> port = ReceiverPort(tree);
        return port ? SocketDrops(*port) : std::nullopt;
    }

private:
    const RunOptions& options;
};

// Whether the set-up lines (while the tree is made and in its first cycle)
// are still held: a tree that is then refused shows only the refusal, and
// --quiet drops them.
class SetUpLines {
public:
    SetUpLines(LogPrinter& log, bool quiet) : log(log), quiet(quiet) { log.Hold(); }
    // Writes them, or drops them with --quiet; once.
    void End()
    {
        if (!settingUp) return;
        settingUp = false;
        if (quiet)
            log.Discard();
        else
            log.Release();
    }

private:
    LogPrinter& log;
    bool quiet;
    bool settingUp = true;
};

// What a run leaves to be written once its tree is gone.
struct Outcome {
    int exitCode = 0;
    bool built = false;
    std::string error;    // why the tree was not run
    std::string summary;  // --summary
    std::string statsLine;
};

#ifdef VANTREL_WEB
// --web: the page's server, listening; false with the reason when it cannot.
bool StartWeb(const Tree& tree, TreeSource& source, const RunOptions::Web& where, double cycleRate,
              WebFeed& feed, std::unique_ptr<WebServer>& web, std::string* error)
{
    WebSettings page = source.Page(tree);
    page.address = where.address;
    page.port = where.port;
    page.cycleRate = cycleRate;
    web = std::make_unique<WebServer>(feed, page);
    if (!web->Start(error)) return false;
    std::fprintf(stderr, "web %s\n", web->Url().c_str());
    if (!web->LoopbackOnly())
        ShowError("the page is open to the network on " + web->Url() +
                  ": anyone who reaches this machine sees the traffic (--web 127.0.0.1:PORT keeps it to this "
                  "machine)");
    return true;
}
#endif

// Runs the built tree until bounded or stopped, with what the options add
// to each message, and keeps what is written at exit in `outcome`.
void RunBuiltTree(Tree& tree, TreeSource& source, const RunOptions& options, EventPrinter& printer,
                  SetUpLines& setUp, CycleWatcher* watcher, Outcome& outcome)
{
    printer.Attach(tree, options.summary || options.web);
    source.Attach(printer);
    RunStats stats(tree);
    std::unique_ptr<WebFeed> feed;
#ifdef VANTREL_WEB
    std::unique_ptr<WebServer> web;
    if (options.web) {
        feed = std::make_unique<WebFeed>();
        if (!StartWeb(tree, source, *options.web, options.rate, *feed, web, &outcome.error)) {
            // Refused like a tree: the one line, no set-up lines.
            outcome.exitCode = 1;
            return;
        }
    }
#endif
    outcome.built = true;
    Watch watch(tree,
                {options.filters, options.time, options.summary, feed.get(), &stats, printer.Senders()});
    if (!options.filters.empty() || options.time || options.summary || feed) printer.SetWatch(&watch);
    DropWatch drops(stderr, options.rate);
    auto afterFirstCycle = [&] {
        setUp.End();
        if (source.Started(tree, drops) || options.keepGoing) return true;
        outcome.exitCode = 1;
        return false;
    };
    RunLoop(tree.TheCycle(), printer, {options.rate, options.cycles, options.seconds}, &stats, watcher,
            afterFirstCycle);
    setUp.End();
    // A reader that went ends the run as a stop does; any other failure is said.
    if (printer.WriteError() != 0 && printer.WriteError() != EPIPE) {
        ShowError(std::string("cannot write to stdout: ") + std::strerror(printer.WriteError()) +
                  " (the run stopped)");
        outcome.exitCode = 1;
    }
    drops.Stop();
#ifdef VANTREL_WEB
    web.reset();  // its last read of the drops is before the socket goes
#endif
    // Before the tree goes: the kernel's count goes with the socket. Read once:
    // each read walks the process's descriptors and the kernel's UDP table.
    const std::optional<std::uint64_t> dropped =
        options.summary || options.stats ? source.Dropped(tree) : std::nullopt;
    if (options.summary)
        outcome.summary = printer.Senders()->Text(printer.Style(), options.rate, dropped) +
                          SummaryText(*watch.Table(), printer.Style());
    if (options.stats) outcome.statsLine = stats.Line(printer.LinesWritten(), dropped);
    if (options.stats && watch.Filtering())
        outcome.statsLine += " filtered=" + std::to_string(watch.Filtered());
    if (options.stats) outcome.statsLine += " too_long=" + std::to_string(printer.TooLong());
    if (options.stats) outcome.statsLine += source.MoreStats();
}

// What is written after the tree is gone; returns the exit code.
int Finish(const Outcome& outcome)
{
    if (!outcome.built) {
        ShowError(outcome.error);
        return outcome.exitCode;
    }
    std::fputs(outcome.summary.c_str(), stderr);
    if (!outcome.statsLine.empty()) std::fprintf(stderr, "%s\n", outcome.statsLine.c_str());
    return outcome.exitCode;
}

}  // namespace

int RunCommand(const RunOptions& options)
{
    RunSource source(options);
    return RunTree(options, source);
}

int RunTree(const RunOptions& options, TreeSource& source)
{
    std::string error;
    const std::string pluginDir = PluginDir(options.pluginDir, &error);
    if (pluginDir.empty()) {
        ShowError(error);
        return 1;
    }
    // Declared before the tree: the receiver's destructor still writes lines.
    LogPrinter log(stderr, options.quiet);
    EventPrinter printer(stdout, options.json ? OutputStyle::Json : OutputStyle::Text);
    SetUpLines setUp(log, options.quiet);
    Outcome outcome;
    {
        Tree tree(pluginDir);
        outcome.exitCode = source.Build(tree, &outcome.error);
        // Only now: a stop signal during the load ends the program at once,
        // without waiting for a large project to finish loading.
        InstallStopHandlers();
        CycleWatcher* watcher = nullptr;
#if VANTREL_RECORDING
        std::optional<Recorder> recorder;  // stops before the tree goes
        if (outcome.exitCode == 0 && !options.recordFile.empty()) {
            outcome.exitCode = recorder.emplace().Start(tree, options.recordFile, &outcome.error);
            watcher = &*recorder;
        }
#endif
        if (outcome.exitCode == 0) RunBuiltTree(tree, source, options, printer, setUp, watcher, outcome);
        // The shut-down lines, written while the tree is destroyed.
        if (options.quiet) log.Hold();
    }
    log.Discard();
    std::fflush(stdout);
    return Finish(outcome);
}

}  // namespace vantrel::app
