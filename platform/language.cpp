/*
 * Reduces a locale name to a language.
 */
#include "platform/language.h"

namespace platform {

Language LanguageOfLocale(std::string_view locale)
{
    // ja_JP.UTF-8 gives ja; npos keeps a bare ja whole.
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    return language == "ja" ? Language::Japanese : Language::English;
}

}  // namespace platform
