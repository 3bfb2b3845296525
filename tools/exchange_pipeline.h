// What the tool does with an exchange file, as checks for the fuzzers and
// for the regression test that replays the inputs they found: load, write the
// whole store back, save, and load the answer again. Each check returns what
// went wrong, or an empty text when nothing did.
#pragma once

#include "exchange/jww_gaibu.h"

#include <string>
#include <string_view>

namespace fuzzing {

// A store whose counts lie within their arrays and whose order-list entries
// all point at records of their kind.
std::string StoreFault(const TJGdata& jg);

// Loads the bytes of an exchange file into a fresh store.
std::string LoadFault(std::string_view input);

enum class Output { EntAll, EntAllp };

// Loads the bytes `input`, writes the store after "hd" with `output`, encodes
// the answer as the save does and loads that again; then answers the answer
// until the answers must have settled, and checks that they have.
std::string RoundTripFault(std::string_view input, Output output);

}  // namespace fuzzing
