// The user's one-line errors.
#pragma once

#include <string>

namespace vantrel::app {

// "vantrel: <reason>" on stderr as one line: a reason may quote ids or
// paths with any bytes in them, so control bytes are written as \xNN.
void ShowError(const std::string& reason);

}  // namespace vantrel::app
