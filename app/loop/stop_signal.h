// SIGINT, SIGTERM and SIGHUP (a closed terminal) ask the run loop to stop; it
// ends at its next check. SIGPIPE is ignored: a closed stdout shows as a
// failed write, which stops the run too (EventPrinter::Closed).
#pragma once

namespace vantrel::app {

void InstallStopHandlers();
bool StopRequested();

}  // namespace vantrel::app
