// SIGINT and SIGTERM ask the run loop to stop; it ends at its next check.
#pragma once

namespace vantrel::app {

void InstallStopHandlers();
bool StopRequested();

}  // namespace vantrel::app
