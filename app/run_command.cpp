#include "commands.h"

#include "address_summary.h"
#include "default_tree.h"
#include "drop_watch.h"
#include "event_printer.h"
#include "local_addresses.h"
#include "log_printer.h"
#include "receiver_settings.h"
#include "receiver_status.h"
#include "run_loop.h"
#include "run_stats.h"
#include "socket_drops.h"
#include "stop_signal.h"
#include "watch.h"
#include "web_feed.h"
#ifdef VANTREL_WEB
#include "web_server.h"
#endif

#include "project_file.h"

#if VANTREL_RECORDING
#include "recorder.h"
#endif

#include <cstdio>
#include <memory>

namespace vantrel::app {
namespace {

// 0 when the tree is built; otherwise the exit code, with the reason.
int BuildTree(Tree& tree, const RunOptions& options, std::string* error)
{
    if (options.projectFile.empty())
        return BuildDefaultTree(tree, {options.ip, options.port, options.mode}, error) ? 0 : 1;
    ReceiverOverrides overrides;
    if (options.given.ip) overrides.ip = options.ip;
    if (options.given.port) overrides.port = options.port;
    if (options.given.mode) overrides.mode = options.mode;
    if (!LoadProjectFile(options.projectFile, tree, error)) return 2;
    return ApplyReceiverOverrides(tree, overrides, error) ? 0 : 2;
}

std::optional<std::uint64_t> ReceiverDrops(const Tree& tree)
{
    std::optional<int> port = ReceiverPort(tree);
    return port ? SocketDrops(*port) : std::nullopt;
}

// One line per receiver: where it receives or why it cannot. Those that
// receive on a known port are handed to `drops`. False when one cannot.
bool ShowReceivers(const Tree& tree, DropWatch& drops)
{
    std::vector<ReceiverStatus> receivers = ReadReceivers(tree);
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

}  // namespace

int RunCommand(const RunOptions& options)
{
    // Declared before the tree: the receiver's destructor still writes lines.
    LogPrinter log(stderr, options.quiet);
    EventPrinter printer(stdout, options.json ? OutputStyle::Json : OutputStyle::Text);
    std::string error;
    int exitCode = 0;
    bool built = false;
    std::string statsLine;
    std::string summary;
    // The set-up lines (while the tree is made and in its first cycle) are
    // held: a tree that is then refused shows only the refusal, and --quiet
    // drops them.
    log.Hold();
    bool settingUp = true;
    auto endSetUp = [&] {
        if (!settingUp) return;
        settingUp = false;
        if (options.quiet)
            log.Discard();
        else
            log.Release();
    };
    {
        Tree tree(PluginDir(options));
        exitCode = BuildTree(tree, options, &error);
        // Only now: a stop signal during the load ends the program at once,
        // without waiting for a large project to finish loading.
        InstallStopHandlers();
        CycleWatcher* watcher = nullptr;
#if VANTREL_RECORDING
        std::optional<Recorder> recorder;  // stops before the tree goes
        if (exitCode == 0 && !options.recordFile.empty()) {
            exitCode = recorder.emplace().Start(tree, options.recordFile, &error);
            watcher = &*recorder;
        }
#endif
        built = exitCode == 0;
        if (built) {
            printer.Attach(tree);
            RunStats stats(tree);
            std::unique_ptr<WebFeed> feed;
#ifdef VANTREL_WEB
            std::unique_ptr<WebServer> web;
            if (options.web) {
                feed = std::make_unique<WebFeed>();
                // The page says where the receiver listens as its receiving line does.
                const std::vector<ReceiverStatus> receivers = ReadReceivers(tree);
                web = std::make_unique<WebServer>(
                    *feed, WebSettings{options.web->address, options.web->port,
                                       receivers.empty() ? "no receiver" : Where(receivers.front()),
                                       ReceiverPort(tree)});
                if (web->Start(&error)) {
                    std::fprintf(stderr, "web %s\n", web->Url().c_str());
                } else {
                    // Refused like a tree: the one line, no set-up lines.
                    built = false;
                    exitCode = 1;
                }
            }
#endif
            Watch watch(tree, {options.filters, options.time, options.summary, feed.get(), &stats});
            if (!options.filters.empty() || options.time || options.summary || feed) printer.SetWatch(&watch);
            DropWatch drops(stderr, options.rate);
            auto afterFirstCycle = [&] {
                endSetUp();
                if (ShowReceivers(tree, drops) || options.keepGoing) return true;
                exitCode = 1;
                return false;
            };
            if (built) {
                RunLoop(tree.TheCycle(), printer, {options.rate, options.cycles, options.seconds}, &stats,
                        watcher, afterFirstCycle);
                endSetUp();
            }
            drops.Stop();
#ifdef VANTREL_WEB
            web.reset();  // its last read of the drops is before the socket goes
#endif
            if (options.summary) summary = SummaryText(*watch.Table(), printer.Style());
            // Before the tree goes: the kernel's count goes with the socket.
            if (options.stats) statsLine = stats.Line(printer.LinesWritten(), ReceiverDrops(tree));
            if (options.stats && watch.Filtering())
                statsLine += " filtered=" + std::to_string(watch.Filtered());
            // The shut-down lines, written while the tree is destroyed.
            if (options.quiet) log.Hold();
        }
    }
    log.Discard();
    std::fflush(stdout);
    if (!built) {
        ShowError(error);
        return exitCode;
    }
    std::fputs(summary.c_str(), stderr);
    if (options.stats) std::fprintf(stderr, "%s\n", statsLine.c_str());
    return exitCode;
}

void ShowError(const std::string& reason)
{
    std::string line = "vantrel: ";
    for (unsigned char c : reason) {
        if (c >= 0x20 && c != 0x7F) {
            line += static_cast<char>(c);
            continue;
        }
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02X", c);
        line += escape;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::string PluginDir(const RunOptions& options)
{
    return options.pluginDir.empty() ? DefaultPluginDir() : options.pluginDir;
}

}  // namespace vantrel::app
