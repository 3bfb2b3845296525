/*
 * Picks a text's wording by language and fills its "{}" slots left to right.
 */
#include "app/say.h"

std::string_view In(const CliText& text, platform::Language language)
{
    return language == platform::Language::Japanese ? text.japanese : text.english;
}

std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values)
{
    constexpr std::string_view kSlot = "{}";
    std::string filled;
    const std::string_view* value = values.begin();
    for (std::size_t slot;
         value != values.end() && (slot = pattern.find(kSlot)) != std::string_view::npos; ++value) {
        filled.append(pattern.substr(0, slot)).append(*value);
        // The search goes on behind the slot, so a "{}" within a value stays literal.
        pattern.remove_prefix(slot + kSlot.size());
    }
    // With one value "3", "{}/{}" ends as "3/{}".
    return filled.append(pattern);
}
