// Test text in UTF-8, the library's text in UTF-16.
#pragma once

#include <string>
#include <string_view>

// UTF-8 test text to the library's UTF-16.
std::u16string U16(std::string_view utf8);
// The library's UTF-16 to UTF-8, for readable failure messages.
std::string U8(std::u16string_view text);
