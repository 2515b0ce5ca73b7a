// What --summary prints at exit: the address table, most frequent first.
#pragma once

#include "address_table.h"
#include "output_format.h"

#include <string>

namespace vantrel::app {

// Text: a head line, then one row per address and one for the rest
// (when there was any), each ending in a line end:
//   summary addresses=2 rest=0
//     count first        last         rate/s address last arguments
//        12 10:15:08.123 10:15:09.223   10.0 /mixer/fader ,f 0.75
// JSON: one object on one line:
//   {"summary":[{"address":"/mixer/fader","count":12,"first":"...Z","last":"...Z",
//     "rate":10,"types":",f","args":[0.75]}],"rest":{"count":0}}
// The rate is the mean over the row's span: (count - 1) / (last - first),
// "-" (null) when the span is empty.
std::string SummaryText(const AddressTable& table, OutputStyle style);

}  // namespace vantrel::app
