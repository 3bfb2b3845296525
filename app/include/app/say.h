// Texts of the converter said in the user's language, with their values.
#pragma once

#include "app/messages.h"
#include "platform/language.h"

#include <initializer_list>
#include <string>
#include <string_view>

std::string_view In(const CliText& text, platform::Language language);

// `pattern` with each "{}" replaced by the next of `values`; a "{}" beyond
// the values stays as it is.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values);

inline std::string Say(const CliText& text, platform::Language language,
                       std::initializer_list<std::string_view> values = {})
{
    return Fill(In(text, language), values);
}
