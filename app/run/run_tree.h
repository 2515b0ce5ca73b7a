// What `vantrel run` and `vantrel tap` share: a tree run until bounded or
// stopped, with its lines, watching, recording, live page and account.
// What differs is told by a source: how the tree is made, what is said after
// its first cycle, and whose drops are counted.
#pragma once

#include "drop_watch.h"
#include "event_printer.h"
#include "run_options.h"
#include "tree.h"
#include "web_server.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel::app {

class TreeSource {
public:
    // Makes the tree: 0, or the exit code with the reason.
    virtual int Build(Tree& tree, std::string* error) = 0;
    // Sends what the source itself has to show to `printer`, which the
    // tree's monitors already report to.
    virtual void Attach(EventPrinter&) {}
    // After the first cycle: says where the tree receives and starts `drops`
    // on what it should watch. False when it cannot receive (exit 1 unless
    // --keep-going).
    virtual bool Started(const Tree& tree, DropWatch& drops) = 0;
    // What the live page says it watches and the drops it shows.
    virtual WebSettings Page(const Tree& tree) = 0;
    // The drops of --stats, read before the tree goes.
    virtual std::optional<std::uint64_t> Dropped(const Tree& tree) = 0;
    // What the --stats line adds at its end (" name=N"); empty for nothing.
    virtual std::string MoreStats() { return {}; }

protected:
    ~TreeSource() = default;
};

// Runs the tree of `source` with what `options` ask for; the exit code.
int RunTree(const RunOptions& options, TreeSource& source);

}  // namespace vantrel::app
