/*
 * Short names for the platform's conversions between UTF-8 and UTF-16.
 */
#include "support/text.h"

#include "platform/utf8.h"

std::u16string U16(std::string_view utf8)
{
    return platform::Utf8ToUtf16(utf8);
}

std::string U8(std::u16string_view text)
{
    return platform::Utf16ToUtf8(text);
}
