// The language in which a program without a window speaks to its user.
#pragma once

#include <string_view>

namespace platform {

enum class Language { English, Japanese };

// On Windows the user's UI language; elsewhere the locale of messages
// (LC_ALL, LC_MESSAGES, then LANG). Japanese for Japanese, English for
// everything else.
Language UserLanguage();

// The language of a POSIX locale name such as "ja_JP.UTF-8".
Language LanguageOfLocale(std::string_view locale);

}  // namespace platform
