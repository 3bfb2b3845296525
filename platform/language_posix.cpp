#include "platform/language.h"

#include <cstdlib>

namespace platform {

// The locale that governs messages, by the precedence POSIX gives the
// variables.
Language UserLanguage()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return LanguageOfLocale(value);
    }
    return Language::English;
}

}  // namespace platform
