#include "help_text.h"

namespace vantrel::app {

const char kProgramHelpFooter[] =
    "\n"
    "vantrel help COMMAND (or vantrel COMMAND --help) shows the options of one command.\n"
    "\n"
    "Exit codes: 0 the command did its work (a run stopped or reached its bound);\n"
    "1 a receiver cannot receive (without --keep-going), the plug-ins cannot be loaded,\n"
    "a file cannot be written, or modules finds nothing; 2 a bad command line or a\n"
    "refused project file.";

const char kRunHelpFooter[] =
    "\n"
    "Ctrl-C (or SIGTERM, SIGHUP) stops the run; so does closing what reads its output.\n"
    "\n"
    "One line per message on stdout, in order of arrival:\n"
    "  127.0.0.1:50123 /mixer/fader ,ifs 3 0.75 \"strings\"\n"
    "  the sender (address:port), the OSC address, the type tags, the i, f and s arguments.\n"
    "In the other modes the mode's name and the receiver's output take the place of the\n"
    "address: 127.0.0.1:50123 text \"hello\". With --json one object per line.\n"
    "On stderr: where each receiver listens, datagrams dropped, and the plug-ins' lines.\n"
    "\n"
    "Exit codes: 0 the run stopped or reached --cycles or --seconds; 1 a receiver cannot\n"
    "receive (a port in use, an address this machine does not have) and --keep-going was\n"
    "not given, or the plug-ins cannot be loaded; 2 a bad option or a refused project file.";

const char kTapHelpFooter[] =
    "\n"
    "Shows what is sent to the port from a live capture, through the same tree and lines\n"
    "as run, without binding the port: the program that owns it receives all it did.\n"
    "Use run when nothing else holds the port. Linux only.\n"
    "\n"
    "It needs root or CAP_NET_RAW: run it with sudo, or grant the program the one right\n"
    "once with sudo setcap cap_net_raw+ep PROGRAM. Once capturing it gives them up.\n"
    "On stderr: what it taps, the owner's drops, what the capture missed.\n"
    "\n"
    "Exit codes: 0 the tap stopped or reached --cycles or --seconds; 1 no right to\n"
    "capture, the capture cannot be opened, or the plug-ins cannot be loaded; 2 a bad\n"
    "option or an interface that does not exist.";

}  // namespace vantrel::app
