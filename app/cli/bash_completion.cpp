#include "bash_completion.h"

#include <CLI/CLI.hpp>

#include <sstream>

namespace vantrel::app {
namespace {

// What a value of the option is completed from: "-f" files, "-d" folders,
// "" nothing (a number, an address, a pattern).
std::string ValueKind(const CLI::Option& option)
{
    const std::string type = option.get_type_name();
    const std::string kind = type.substr(0, type.find(':'));
    if (kind == "DIR") return "-d";
    if (kind == "FILE" || kind == "PROJECT") return "-f";
    return "";
}

}  // namespace

std::string BashCompletion(const CLI::App& program)
{
    const auto commands = program.get_subcommands([](const CLI::App*) { return true; });
    std::string names;
    for (const CLI::App* command : commands) names += command->get_name() + " ";

    std::ostringstream out;
    out << "# bash completion for vantrel: its commands and each command's options.\n"
           "_vantrel()\n{\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    local words= kind=\n"
           "    COMPREPLY=()\n"
           "    if ((COMP_CWORD == 1)); then\n"
           "        COMPREPLY=($(compgen -W \""
        << names
        << "help --help --version\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    case ${COMP_WORDS[1]} in\n"
           "    help)\n"
           "        ((COMP_CWORD == 2)) && COMPREPLY=($(compgen -W \""
        << names
        << "\" -- \"$cur\"))\n"
           "        return ;;\n";
    for (const CLI::App* command : commands) {
        std::string options;
        std::string positional;
        out << "    " << command->get_name() << ")\n        case $prev in\n";
        for (const CLI::Option* option : command->get_options()) {
            if (option->get_positional()) {
                positional = ValueKind(*option);
                continue;
            }
            for (const std::string& name : option->get_lnames()) {
                options += "--" + name + " ";
                if (option->get_expected_min() > 0)
                    out << "        --" << name << ") kind=\"" << ValueKind(*option) << "\" ;;\n";
            }
        }
        out << "        *) words=\"" << options << "\" kind=\"" << positional << "\" ;;\n"
            << "        esac ;;\n";
    }
    out << "    *) return ;;\n"
           "    esac\n"
           "    if [[ -n $words && ( $cur == -* || -z $kind ) ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
           "    elif [[ -n $kind ]]; then\n"
           "        COMPREPLY=($(compgen $kind -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "complete -o filenames -F _vantrel vantrel\n";
    return out.str();
}

}  // namespace vantrel::app
