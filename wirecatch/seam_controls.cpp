// Controls of the sockets test seam, exported by the test build of the
// plug-in only (bin/seam/), so that a test that loads it can steer the very
// sockets layer compiled into it.
#include "module_entry.h"
#include "wsock_seam.h"

VANTREL_ENTRY int WirecatchSeamFailNext(int call, int code)
{
    return wsock::seam::FailNext(static_cast<wsock::seam::Call>(call), code) ? 1 : 0;
}

VANTREL_ENTRY int WirecatchSeamCalls(int call)
{
    return wsock::seam::Calls(static_cast<wsock::seam::Call>(call));
}

VANTREL_ENTRY int WirecatchSeamSleptMs() { return wsock::seam::SleptMs(); }

VANTREL_ENTRY void WirecatchSeamReset() { wsock::seam::Reset(); }
