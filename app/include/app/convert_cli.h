// k318-convert: what the dialog's OK does, for scripts and batch work.
#pragma once

#include "platform/language.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

// Exit statuses.
inline constexpr int kConvertOk = 0;
inline constexpr int kConvertSaveFailed = 1;
inline constexpr int kConvertBadInput = 2;
// The selection holds entities that the answer cannot carry, and
// --refuse-losses was given: nothing is written.
inline constexpr int kConvertLosses = 3;

// Runs the converter with the arguments after the program name. The
// selection comes from `in` when FILE is "-", the answer goes to `out` when
// OUT is "-"; the usage goes to `out`, messages, warnings and the summary
// line to `err` in UTF-8, in `language`. The streams take bytes as they are.
int RunConvert(const std::vector<std::u16string>& args, std::istream& in, std::ostream& out,
               std::ostream& err, platform::Language language = platform::Language::English);
