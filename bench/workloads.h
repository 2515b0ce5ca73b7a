// The bytes every row decodes, encoded by liblo.
#pragma once

#include <vector>

namespace vantrel::bench {

using Bytes = std::vector<unsigned char>;

// /synth/1/freq ,ifs 42 440.5 "sine": 40 bytes.
Bytes IfsMessage();
// /synth/1/freq with sixteen float arguments.
Bytes SixteenFloatMessage();
// A bundle of eight IfsMessage()s, to be handled immediately.
Bytes EightMessageBundle();

}  // namespace vantrel::bench
