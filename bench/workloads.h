// The bytes every row decodes, encoded by liblo.
#pragma once

#include <vector>

namespace vantrel::bench {

using Bytes = std::vector<unsigned char>;

// /synth/1/freq ,ifs 42 440.5 "sine": 40 bytes.
Bytes IfsMessage();
// /synth/1/freq with `count` float arguments.
Bytes FloatMessage(int count);
// /text/long with one string argument of `length` characters.
Bytes StringMessage(int length);
// A bundle of `count` IfsMessage()s, to be handled immediately.
Bytes IfsBundle(int count);

}  // namespace vantrel::bench
