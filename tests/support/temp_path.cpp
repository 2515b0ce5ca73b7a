/*
 * Joins process id and name: in process 42, "log" becomes vantrel-42-log, and repeating the name
 * gives the same path again.
 */
#include "temp_path.h"

#include <filesystem>

#if defined(_WIN32)
#include <process.h>
#define VANTREL_PROCESS_ID _getpid
#else
#include <unistd.h>
#define VANTREL_PROCESS_ID getpid
#endif

namespace vantrel::test {

std::string TempPath(const std::string& name)
{
    const std::string own = "vantrel-" + std::to_string(VANTREL_PROCESS_ID()) + "-" + name;
    return (std::filesystem::temp_directory_path() / own).string();
}

}  // namespace vantrel::test
