// `vantrel replay FILE`: the UDP datagrams of a capture, sent again with the
// gaps they were recorded with.
#include "replay_command.h"

#include "capture_reader.h"
#include "stop_signal.h"
#include "user_error.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace vantrel::app {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kProgressInterval = std::chrono::seconds(10);
// Sleeping wakes late by tens of microseconds: the last stretch before a
// datagram is due is waited for by watching the clock.
constexpr auto kSpinBefore = std::chrono::microseconds(200);
constexpr auto kLongestSleep = std::chrono::milliseconds(50);
// Nanoseconds; a gap longer than thirty years at a tiny --speed is cut to it.
constexpr double kLongestWait = 1e18;

using SkipCounts = std::array<std::uint64_t, static_cast<std::size_t>(SkipReason::Count)>;

std::uint64_t& CountOf(SkipCounts& counts, SkipReason reason)
{
    return counts[static_cast<std::size_t>(reason)];
}

// "ADDR:PORT", or "PORT" for 127.0.0.1: other addresses only when given.
bool ParseDestination(const std::string& text, sockaddr_in& to, std::string* error)
{
    const std::size_t colon = text.rfind(':');
    const std::string host = colon == std::string::npos ? "127.0.0.1" : text.substr(0, colon);
    const std::string port = colon == std::string::npos ? text : text.substr(colon + 1);
    std::memset(&to, 0, sizeof to);
    to.sin_family = AF_INET;
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(port.c_str(), &end, 10);
    if (inet_pton(AF_INET, host.c_str(), &to.sin_addr) != 1 || port.empty() || *end != '\0' || errno != 0 ||
        number < 1 || number > 65535) {
        *error = "--to " + text + ": give an IPv4 address and a port, as 127.0.0.1:5000, or a port alone";
        return false;
    }
    to.sin_port = htons(static_cast<std::uint16_t>(number));
    return true;
}

std::string Destination(const sockaddr_in& to)
{
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &to.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(to.sin_port));
}

std::string Skipped(const SkipCounts& counts)
{
    static const char* const kNames[] = {"not UDP", "truncated", "incomplete IPv4 fragments", "filtered"};
    static_assert(std::size(kNames) == static_cast<std::size_t>(SkipReason::Count));
    std::uint64_t total = 0;
    std::string parts;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        total += counts[i];
        parts += (i ? ", " : "") + std::string(kNames[i]) + " " + std::to_string(counts[i]);
    }
    return "skipped " + std::to_string(total) + " (" + parts + ")";
}

// Capture time as h:mm:ss.mmm.
std::string CaptureTime(std::int64_t nanoseconds)
{
    const std::int64_t millis = nanoseconds / 1000000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", static_cast<long long>(millis / 3600000),
                  static_cast<long long>(millis / 60000 % 60), static_cast<long long>(millis / 1000 % 60),
                  static_cast<long long>(millis % 1000));
    return text;
}

// What a first read of the whole file finds: a file that is damaged, or that
// holds nothing to send, is refused before anything is sent.
struct Survey {
    std::uint64_t datagrams = 0;
    std::int64_t first = 0;
    std::int64_t last = 0;
    SkipCounts skipped{};
    std::string cut;  // where the file ends in the middle of a packet, if it does
};

bool SurveyCapture(const ReplayOptions& options, Survey& survey, std::string* error)
{
    const std::string& path = options.captureFile;
    CaptureReader reader;
    if (!reader.Open(path, options.filter, error)) return false;
    CaptureDatagram datagram;
    SkipReason reason{};
    for (;;) {
        const CaptureReader::Step step = reader.Next(datagram, reason, error);
        if (step == CaptureReader::Step::Cut) survey.cut = *error;
        if (step == CaptureReader::Step::End || step == CaptureReader::Step::Cut) {
            CountOf(survey.skipped, SkipReason::Fragment) += reader.AbandonedFragments();
            break;
        }
        if (step == CaptureReader::Step::Failed) {
            *error = "cannot replay " + path + ": " + *error;
            return false;
        }
        if (step == CaptureReader::Step::Skipped) {
            ++CountOf(survey.skipped, reason);
            continue;
        }
        if (survey.datagrams++ == 0) survey.first = survey.last = datagram.nanoseconds;
        survey.last = std::max(survey.last, datagram.nanoseconds);
    }
    if (survey.datagrams == 0) {
        *error = "nothing to replay in " + path + ": " + std::to_string(reader.Packets()) +
                 " packets, no UDP datagram to send among them; " + Skipped(survey.skipped);
        if (!survey.cut.empty()) *error += "; " + survey.cut;
        return false;
    }
    return true;
}

// Sends the datagrams of one or more passes over the capture and keeps the account.
class Player {
public:
    Player(const ReplayOptions& options, const Survey& survey, int socket, const sockaddr_in& to)
        : options(options), survey(survey), socket(socket), to(to)
    {
    }

    // False with the reason when the file cannot be read again.
    bool Play(std::string* error)
    {
        const Clock::time_point start = Clock::now();
        passStart = start;
        nextProgress = start + kProgressInterval;
        for (long long pass = 1; options.loops == 0 || pass <= options.loops; ++pass) {
            this->pass = pass;
            if (!PlayPass(error) || StopRequested()) break;
        }
        return error->empty();
    }

    std::string Account() const
    {
        std::string line = "replay: sent " + std::to_string(sent) + (sent == 1 ? " datagram" : " datagrams") +
                           " to " + Destination(to) + "; " + Skipped(skipped);
        if (unsent > 0) line += "; not sent " + std::to_string(unsent) + " (" + firstSendError + ")";
        if (options.speed > 0.0) {
            char error[64];
            std::snprintf(error, sizeof error, "; largest timing error %.3f ms", largestError * 1e3);
            line += error;
        }
        return line;
    }

    bool AllSent() const { return unsent == 0; }

private:
    bool PlayPass(std::string* error)
    {
        CaptureReader reader;
        if (!reader.Open(options.captureFile, options.filter, error)) return false;
        CaptureDatagram datagram;
        SkipReason reason{};
        Clock::time_point due = passStart;
        position = 0;
        while (!StopRequested()) {
            const CaptureReader::Step step = reader.Next(datagram, reason, error);
            if (step == CaptureReader::Step::End || step == CaptureReader::Step::Cut) {
                // The survey found the cut: what is before it is played, every pass.
                error->clear();
                CountOf(skipped, SkipReason::Fragment) += reader.AbandonedFragments();
                break;
            }
            if (step == CaptureReader::Step::Failed) return false;
            if (step == CaptureReader::Step::Skipped) {
                ++CountOf(skipped, reason);
                continue;
            }
            position = std::max<std::int64_t>(datagram.nanoseconds - survey.first, 0);
            if (options.speed > 0.0) {
                // Never earlier than the datagram before: a capture may hold times out of order.
                const double wait = std::min(static_cast<double>(position) / options.speed, kLongestWait);
                due = std::max(due, passStart + std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double, std::nano>(wait)));
                if (!WaitUntil(due)) break;
                largestError =
                    std::max(largestError, std::chrono::duration<double>(Clock::now() - due).count());
            }
            Send(datagram);
            ShowProgress();
        }
        passStart = std::max(due, Clock::now());
        return true;
    }

    // False when a stop was asked for first.
    bool WaitUntil(Clock::time_point due)
    {
        for (;;) {
            if (StopRequested()) return false;
            const Clock::time_point now = Clock::now();
            if (now >= due) return true;
            if (due - now > kSpinBefore) {
                ShowProgress();
                std::this_thread::sleep_for(
                    std::min<Clock::duration>(due - now - kSpinBefore, kLongestSleep));
            }
        }
    }

    void Send(const CaptureDatagram& datagram)
    {
        if (sendto(socket, datagram.payload, datagram.length, 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to) == static_cast<ssize_t>(datagram.length)) {
            ++sent;
            return;
        }
        if (unsent++ == 0) firstSendError = std::strerror(errno);
    }

    // Where the replay is in the capture: at a speed, the time played so far
    // (which moves on during a long gap too); else the last datagram's time.
    void ShowProgress()
    {
        const Clock::time_point now = Clock::now();
        if (now < nextProgress) return;
        nextProgress = now + kProgressInterval;
        const std::int64_t length = survey.last - survey.first;
        std::int64_t at = position;
        if (options.speed > 0.0) {
            const double played = std::chrono::duration<double, std::nano>(now - passStart).count();
            at = static_cast<std::int64_t>(
                std::clamp(played * options.speed, 0.0, static_cast<double>(length)));
        }
        std::string line = "replay: " + std::to_string(sent) + (sent == 1 ? " datagram" : " datagrams") +
                           " sent, at " + CaptureTime(at) + " of " + CaptureTime(length) + " of the capture";
        if (options.loops != 1)
            line += " (pass " + std::to_string(pass) +
                    (options.loops ? " of " + std::to_string(options.loops) : std::string()) + ")";
        ShowError(line);
    }

    const ReplayOptions& options;
    const Survey& survey;
    int socket;
    sockaddr_in to;
    long long pass = 0;
    std::int64_t position = 0;
    Clock::time_point passStart;
    Clock::time_point nextProgress;
    std::uint64_t sent = 0;
    std::uint64_t unsent = 0;
    std::string firstSendError;
    SkipCounts skipped{};
    double largestError = 0.0;  // seconds
};

}  // namespace

int ReplayCommand(const ReplayOptions& options)
{
    InstallStopHandlers();
    std::string error;
    sockaddr_in to;
    Survey survey;
    if (!ParseDestination(options.to, to, &error) || !SurveyCapture(options, survey, &error)) {
        ShowError(error);
        return 2;
    }
    const int sender = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const int yes = 1;
    // A broadcast address is sent to only when given, and then it works.
    if (sender < 0 || setsockopt(sender, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes) != 0) {
        ShowError(std::string("cannot make a UDP socket to send from: ") + std::strerror(errno));
        if (sender >= 0) close(sender);
        return 1;
    }
    Player player(options, survey, sender, to);
    const bool played = player.Play(&error);
    close(sender);
    std::printf("%s\n", player.Account().c_str());
    std::fflush(stdout);
    if (!played) {
        ShowError("cannot replay " + options.captureFile + ": " + error);
        return 2;
    }
    // As tcpdump reads such a file: what is whole is played, and the cut is said.
    if (!survey.cut.empty())
        ShowError("replay: " + options.captureFile + ": " + survey.cut + "; the packets before the cut (to " +
                  CaptureTime(survey.last - survey.first) + " of the capture) were played");
    return player.AllSent() ? 0 : 1;
}

}  // namespace vantrel::app
