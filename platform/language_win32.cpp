/*
 * Chooses by the user's Windows display language.
 */
#include "platform/language.h"

#include <windows.h>

namespace platform {

Language UserLanguage()
{
    // The sublanguage is dropped before comparing, so regional variants count alike.
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::Japanese
                                                                      : Language::English;
}

}  // namespace platform
