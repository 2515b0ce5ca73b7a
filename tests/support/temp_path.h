// Files and folders of a test in the system's temporary folder, named after
// the test's process, so that parallel cases and builds keep apart.
#pragma once

#include <string>

namespace vantrel::test {

// <temp>/vantrel-<process id>-<name>; nothing is made there.
std::string TempPath(const std::string& name);

// A file's name of its own in the temporary folder, each object's another;
// the file, when there is one, is removed with the object.
class TempFile {
public:
    // <temp>/vantrel-<process id>-<n>-<name>.
    explicit TempFile(const std::string& name);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Makes the file hold `content`, byte for byte.
    void Write(const std::string& content) const;

    const std::string path;
};

}  // namespace vantrel::test
