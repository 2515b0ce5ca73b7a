// `vantrel tap`: the datagrams sent to a port that another program owns,
// taken from a live capture instead of a socket of our own, through the
// same tree, lines and watching as `vantrel run`.
#include "tap_command.h"

#include "default_tree.h"
#include "live_capture.h"
#include "privilege_drop.h"
#include "run_tree.h"
#include "socket_drops.h"
#include "tap_channel.h"
#include "user_error.h"

#include <algorithm>
#include <filesystem>

namespace vantrel::app {
namespace {

// The owner's drops since the tap started: its count before is not ours to tell.
class OwnerDropsSince {
public:
    // The baseline is read once, at construction, so the object must be made when the counting
    // should begin.
    explicit OwnerDropsSince(int port) : port(port), start(Read(port)) {}
    std::optional<std::uint64_t> operator()() const
    {
        const std::optional<std::uint64_t> now = Read(port);
        // If the first read gave nothing, the count is returned whole, which agrees with Start()
        // reporting 0 as the baseline.
        if (!now || !start) return now;
        // The owner's count can fall, for instance when its socket is closed and opened again; the
        // unsigned difference would then wrap. From a start of 120, a count of 125 gives 5 and a
        // count of 3 gives 0.
        return *now > *start ? *now - *start : 0;
    }
    // The count when the tap began.
    std::uint64_t Start() const { return start.value_or(0); }

private:
    static std::optional<std::uint64_t> Read(int port)
    {
        const std::optional<PortOwners> owners = OwnerDrops(port);
        return owners ? std::optional<std::uint64_t>(owners->drops) : std::nullopt;
    }

    int port;
    std::optional<std::uint64_t> start;
};

// What RunTree works with for a tap. Build sets `tap`, which Attach and Page use, so it has to
// come first. The options and the capture are held by reference and must outlive this object.
class TapSource final : public TreeSource {
public:
    TapSource(const TapOptions& options, LiveCapture& capture)
        : options(options), capture(capture), ownerDrops(options.port)
    {
    }

    int Build(Tree& tree, std::string* error) override
    {
        auto made = std::make_unique<TapChannel>(capture, stderr, options.rate);
        // The tree takes ownership, with its own deleter; the plain pointer kept here is good only
        // while the tree holds the channel.
        tap = made.get();
        ChannelPtr channel(made.release(), ChannelDeleter{});
        return BuildStandInTree(tree, std::move(channel), kTapKind, {"0.0.0.0", options.port}, error) ? 0 : 1;
    }

    void Attach(EventPrinter& printer) override
    {
        // The sink is a bare function pointer, so the lambda captures nothing and gets the printer
        // through the context. The printer must live as long as the channel can refuse datagrams.
        tap->SetRefusalSink(
            [](const TapRefusal& refusal, void* context) {
                static_cast<EventPrinter*>(context)->ReceiverRefused(refusal.senderAddress,
                                                                     refusal.senderPort, refusal.length);
            },
            &printer);
    }

    bool Started(const Tree&, DropWatch& drops) override
    {
        const std::optional<PortOwners> owners = OwnerDrops(options.port);
        std::string line = "tapping OSC to " + Watched();
        // A failed lookup is not the same as zero sockets: the remark is added only when the
        // lookup worked and found none.
        if (owners && owners->sockets == 0)
            line += "; nothing is listening on port " + std::to_string(options.port) +
                    " (the system refuses what comes; the tap still shows it)";
        ShowError(line + "; Ctrl-C stops");
        drops.Start({{Watched(), options.port, DropWatch::Whose::Owner, ownerDrops.Start()}});
        return true;
    }

    WebSettings Page(const Tree&) override
    {
        WebSettings page;
        page.listening = Watched();
        page.drops = ownerDrops;
        // Captures the channel pointer, not `this`. Missed() reads an atomic, so the callback may
        // run on another thread than the cycle's.
        page.tapDrops = [tap = tap] { return std::optional<std::uint64_t>(tap->Missed()); };
        return page;
    }

    std::optional<std::uint64_t> Dropped(const Tree&) override { return ownerDrops(); }

    // Asks the capture itself instead of Missed(), which can be up to a second old or older;
    // losses after the last reading are thus included.
    std::string MoreStats() override { return " tapDropped=" + std::to_string(capture.Dropped()); }

private:
    // "UDP port 5000 on any"
    std::string Watched() const
    {
        return "UDP port " + std::to_string(options.port) + " on " + options.interface;
    }

    const TapOptions& options;
    LiveCapture& capture;
    OwnerDropsSince ownerDrops;
    TapChannel* tap = nullptr;
};

std::string Joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// The line for a capture that cannot be opened; the exit code.
int CannotTap(const TapOptions& options, const LiveCapture& capture, const std::string& reason)
{
    if (capture.Failed() == LiveCapture::Failure::NoPermission) {
        std::error_code failed;
        // setcap needs the path of the binary that is running. With the error_code overload a
        // failed lookup throws nothing and leaves an empty path, for which the plain name is
        // printed.
        const std::string program = std::filesystem::read_symlink("/proc/self/exe", failed).string();
        ShowError(
            "tap needs the right to capture packets (root or CAP_NET_RAW), which it was not given: "
            "grant it once with sudo setcap cap_net_raw+ep " +
            (program.empty() ? std::string("vantrel") : program) + ", or run it with sudo (" + reason + ")");
        return 1;
    }
    ShowError("cannot tap UDP port " + std::to_string(options.port) + " on " + options.interface + ": " +
              reason);
    return 1;
}

}  // namespace

int TapCommand(const TapOptions& options)
{
    const std::vector<std::string> interfaces = LiveCapture::Interfaces();
    // An empty list does not count as "no such interface": the check is skipped, and Open gives
    // the reason if the name is wrong.
    if (!interfaces.empty() &&
        std::find(interfaces.begin(), interfaces.end(), options.interface) == interfaces.end()) {
        ShowError("there is no interface " + options.interface +
                  " to tap; the interfaces are: " + Joined(interfaces));
        return 2;
    }
    LiveCapture capture;
    std::string error;
    if (!capture.Open(options.interface, options.port, &error)) return CannotTap(options, capture, error);
    // The capture is open: nothing after it needs a privilege.
    if (!DropPrivileges(&error)) {
        ShowError(error);
        return 1;
    }
    // Made after the privileges are gone, so the baseline read in its constructor and all of
    // RunTree go without them. Being declared after the capture, it is also destroyed before it.
    TapSource source(options, capture);
    return RunTree(options, source);
}

}  // namespace vantrel::app
