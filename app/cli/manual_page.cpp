#include "manual_page.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <sstream>

namespace vantrel::app {
namespace {

// Text as roff reads it literally: backslashes and dashes escaped, and a
// line that would start with a request made plain.
std::string Roff(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// A help footer: blank lines part paragraphs, indented lines are examples
// kept as they are.
void WriteFooter(std::ostream& out, const std::string& footer)
{
    std::istringstream lines(footer);
    std::string line;
    bool example = false;
    bool paragraph = false;
    while (std::getline(lines, line)) {
        const bool indented = line.rfind("  ", 0) == 0;
        if (example && !indented) {
            out << ".fi\n.RE\n";
            example = false;
        }
        if (line.empty()) {
            paragraph = false;
            continue;
        }
        if (!paragraph) {
            out << ".PP\n";
            paragraph = true;
        }
        if (indented && !example) {
            out << ".RS\n.nf\n";
            example = true;
        }
        out << Roff(indented ? line.substr(2) : line) << '\n';
    }
    if (example) out << ".fi\n.RE\n";
}

// "--port N" in bold and italics, as a tagged paragraph's tag.
void WriteOption(std::ostream& out, const CLI::Option& option)
{
    out << ".TP\n";
    if (option.get_positional()) {
        out << "\\fI" << Roff(option.get_type_name()) << "\\fR\n";
    } else {
        std::string names = option.get_name(false, true);  // "-h,--help"
        for (std::size_t comma = names.find(','); comma != std::string::npos;
             comma = names.find(',', comma + 2))
            names.insert(comma + 1, " ");
        out << "\\fB" << Roff(names) << "\\fR";
        if (option.get_expected_min() > 0) out << " \\fI" << Roff(option.get_type_name()) << "\\fR";
        out << '\n';
    }
    out << Roff(option.get_description()) << '\n';
}

void WriteOptions(std::ostream& out, const CLI::App& command, bool positional)
{
    for (const CLI::Option* option : command.get_options())
        if (option->get_positional() == positional && !option->get_group().empty()) WriteOption(out, *option);
}

std::string Synopsis(const CLI::App& command)
{
    std::string line = "\\fBvantrel " + command.get_name() + "\\fR [\\fIOPTIONS\\fR]";
    for (const CLI::Option* option : command.get_options()) {
        if (!option->get_positional()) continue;
        const std::string name = "\\fI" + Roff(option->get_type_name()) + "\\fR";
        line += option->get_required() ? " " + name : " [" + name + "]";
    }
    return line;
}

}  // namespace

std::string ManualPage(const CLI::App& program, const std::string& version, const std::string& date)
{
    std::ostringstream out;
    std::string summary = program.get_description();
    if (!summary.empty())
        summary[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(summary[0])));
    if (!summary.empty() && summary.back() == '.') summary.pop_back();
    const auto commands = program.get_subcommands([](const CLI::App*) { return true; });

    out << ".TH VANTREL 1 \"" << Roff(date) << "\" \"vantrel " << Roff(version) << "\" \"User Commands\"\n";
    out << ".SH NAME\nvantrel \\- " << Roff(summary) << '\n';
    out << ".SH SYNOPSIS\n";
    for (const CLI::App* command : commands) out << Synopsis(*command) << "\n.br\n";
    out << "\\fBvantrel help\\fR [\\fICOMMAND\\fR]\n.br\n\\fBvantrel \\-\\-version\\fR\n";
    out << ".SH DESCRIPTION\n" << Roff(program.get_description()) << '\n';
    WriteFooter(out, program.get_footer());
    out << ".SH OPTIONS\n";
    WriteOptions(out, program, false);
    out << ".SH COMMANDS\n";
    for (const CLI::App* command : commands) {
        out << ".SS " << Roff(command->get_name()) << '\n' << Roff(command->get_description()) << ".\n";
        out << ".PP\n" << Synopsis(*command) << '\n';
        WriteOptions(out, *command, true);
        WriteOptions(out, *command, false);
        if (command->get_footer() != program.get_footer()) WriteFooter(out, command->get_footer());
    }
    out << ".SH SEE ALSO\n\\fBoscsend\\fR(1), \\fBtcpdump\\fR(8), \\fBpcap\\-filter\\fR(7)\n";
    return out.str();
}

}  // namespace vantrel::app
