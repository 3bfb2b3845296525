// What the tool does with an exchange file, as checks for the fuzzers and
// for the regression test that replays the inputs they found: load, write the
// whole store back, save, and load the answer again. Each check returns what
// went wrong, or an empty text when nothing did.
#pragma once

#include "exchange/jww_gaibu.h"

#include <string>

namespace fuzzing {

// A store whose counts lie within their arrays and whose order-list entries
// all point at records of their kind.
std::string StoreFault(const TJGdata& jg);

// Loads `input` into a fresh store.
std::string LoadFault(const std::u16string& input);

enum class Output { EntAll, EntAllp };

// Loads `input`, writes the store after "hd" with `output`, saves the answer
// to `answer` and loads that again; then answers the answer until the
// answers must have settled, and checks that they have.
std::string RoundTripFault(const std::u16string& input, const std::u16string& answer,
                           Output output);

}  // namespace fuzzing
