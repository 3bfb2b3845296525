// k318-convert: what the dialog's OK does, for scripts and batch work.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit statuses.
inline constexpr int kConvertOk = 0;
inline constexpr int kConvertSaveFailed = 1;
inline constexpr int kConvertBadInput = 2;

// Runs the converter with the arguments after the program name; the usage
// goes to `out`, messages and the summary line to `err`, both in UTF-8.
int RunConvert(const std::vector<std::u16string>& args, std::ostream& out, std::ostream& err);
