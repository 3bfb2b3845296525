#include "line_forms.h"

#include <array>
#include <vector>

namespace jww {

namespace {

bool Fits(const LineForm& form, const TokenList& tokens)
{
    if (tokens.size() < form.minCount || tokens.size() > form.maxCount) return false;
    const std::u16string_view keyword = tokens[0];
    switch (form.match) {
        case Match::Exact:
            return keyword == form.keyword;
        case Match::Prefix:
            return keyword.starts_with(form.keyword);
        case Match::Any:
            return true;
    }
    return false;
}

// A form fits only a token 0 that begins with the first two characters of
// its keyword (with "#", that is "#" alone), so the forms are looked up by
// them: a line meets the few forms of its own keyword, and coordinates, whose
// first characters begin no keyword, meet the four-token line alone. Tokens
// hold no control characters, so 0 stands for the end of a one-character
// token; bucket 0 serves every pair that begins no keyword.
const std::vector<const LineForm*>& Candidates(std::u16string_view keyword)
{
    struct Buckets {
        std::array<std::uint8_t, kAscii * kAscii> byPair{};
        std::vector<std::vector<const LineForm*>> forms;
    };
    static const Buckets buckets = [] {
        Buckets b;
        b.forms.resize(1);
        for (const LineForm& form : kLineForms) {
            if (form.keyword.empty()) continue;
            std::uint8_t& at = b.byPair[AsciiPair(form.keyword)];
            if (at == 0) {
                at = static_cast<std::uint8_t>(b.forms.size());
                b.forms.emplace_back();
            }
            b.forms[at].push_back(&form);
        }
        for (auto& forms : b.forms)
            for (const LineForm& form : kLineForms)
                if (form.keyword.empty()) forms.push_back(&form);
        return b;
    }();
    return buckets.forms[buckets.byPair[AsciiPair(keyword)]];
}

}  // namespace

const LineForm* FormOf(const TokenList& tokens)
{
    if (tokens.size() == 0) return nullptr;
    for (const LineForm* form : Candidates(tokens[0]))
        if (Fits(*form, tokens)) return form;
    return nullptr;
}

PairForms FormsOfPair(std::size_t pair)
{
    static const auto forms = [] {
        std::array<PairForms, kAscii * kAscii> table;
        table.fill(PairForms::kSegmentOnly);
        for (const LineForm& form : kLineForms) {
            if (form.keyword.empty()) continue;
            PairForms& of = table[AsciiPair(form.keyword)];
            if (form.adds == kKindRemoved)
                of = PairForms::kOthers;
            else if (of == PairForms::kSegmentOnly)
                of = PairForms::kEntities;
        }
        return table;
    }();
    return forms[pair];
}

}  // namespace jww
