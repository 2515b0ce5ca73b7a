#include "temp_path.h"

#include <atomic>
#include <filesystem>
#include <fstream>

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

namespace {
std::atomic<int> madeFiles{0};
}

TempFile::TempFile(const std::string& name) : path(TempPath(std::to_string(++madeFiles) + "-" + name)) {}

TempFile::~TempFile()
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

void TempFile::Write(const std::string& content) const { std::ofstream(path, std::ios::binary) << content; }

}  // namespace vantrel::test
