// Writes vantrel(1) and vantrel's bash completion from the program's own
// command line, so that both say what `vantrel help` says.
#include "bash_completion.h"
#include "command_line.h"
#include "manual_page.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>

namespace {

bool Write(const char* path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    file.close();
    if (file) return true;
    std::fprintf(stderr, "vantrel-manual: cannot write %s\n", path);
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vantrel-manual MANUAL_PAGE BASH_COMPLETION\n");
        return 2;
    }
    CLI::App program;
    vantrel::app::CommandLine line;
    vantrel::app::DefineCommandLine(program, line);
    const bool written =
        Write(argv[1], vantrel::app::ManualPage(program, VANTREL_VERSION, VANTREL_BUILD_DATE)) &&
        Write(argv[2], vantrel::app::BashCompletion(program));
    return written ? 0 : 1;
}
