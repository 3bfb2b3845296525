#include "line_forms.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace jww {

namespace {

// A keyword is ASCII, and so is a byte that is equal to one of its
// characters.
template <class Char>
bool StartsWith(std::basic_string_view<Char> word, std::u16string_view keyword)
{
    return word.size() >= keyword.size() &&
           std::equal(keyword.begin(), keyword.end(), word.begin(),
                      [](char16_t k, Char c) { return static_cast<char16_t>(c) == k; });
}

template <class Char>
bool Fits(const LineForm& form, const BasicTokenList<Char>& tokens)
{
    if (tokens.size() < form.minCount || tokens.size() > form.maxCount) return false;
    const std::basic_string_view<Char> keyword = tokens[0];
    switch (form.match) {
        case Match::Exact:
            return keyword.size() == form.keyword.size() && StartsWith(keyword, form.keyword);
        case Match::Prefix:
            return StartsWith(keyword, form.keyword);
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
// token; bucket 0 serves every pair that begins no keyword. The tables are
// made by the compiler: the reader looks a line up without a guard or an
// indirection.
constexpr std::size_t kForms = std::size(kLineForms);
static_assert(kForms < 256, "a form's place fits a byte");

constexpr std::size_t FormsWithPair(std::size_t pair)
{
    return static_cast<std::size_t>(
        std::count_if(std::begin(kLineForms), std::end(kLineForms), [pair](const LineForm& form) {
            return !form.keyword.empty() && AsciiPair(form.keyword) == pair;
        }));
}

constexpr std::size_t kKeywordlessForms = static_cast<std::size_t>(
    std::count_if(std::begin(kLineForms), std::end(kLineForms),
                  [](const LineForm& form) { return form.keyword.empty(); }));

constexpr std::size_t kMostCandidates = [] {
    std::size_t most = 0;
    for (const LineForm& form : kLineForms)
        if (!form.keyword.empty()) most = std::max(most, FormsWithPair(AsciiPair(form.keyword)));
    return most + kKeywordlessForms;
}();

struct Bucket {
    std::array<std::uint8_t, kMostCandidates> forms{};  // places in kLineForms, in order
    std::uint8_t count = 0;
};

struct Buckets {
    std::array<std::uint8_t, kAscii * kAscii> byPair{};
    std::array<Bucket, kForms + 1> bucket{};
};

constexpr Buckets kBuckets = [] {
    Buckets b;
    std::size_t buckets = 1;
    for (std::size_t i = 0; i < kForms; ++i) {
        const LineForm& form = kLineForms[i];
        if (form.keyword.empty()) continue;
        std::uint8_t& at = b.byPair[AsciiPair(form.keyword)];
        if (at == 0) at = static_cast<std::uint8_t>(buckets++);
        Bucket& bucket = b.bucket[at];
        bucket.forms[bucket.count++] = static_cast<std::uint8_t>(i);
    }
    for (Bucket& bucket : b.bucket)
        for (std::size_t i = 0; i < kForms; ++i)
            if (kLineForms[i].keyword.empty())
                bucket.forms[bucket.count++] = static_cast<std::uint8_t>(i);
    return b;
}();

constexpr auto kFormsOfPair = [] {
    std::array<PairForms, kAscii * kAscii> table{};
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

template <class Char>
const LineForm* FirstFittingForm(const BasicTokenList<Char>& tokens)
{
    if (tokens.size() == 0) return nullptr;
    const Bucket& candidates = kBuckets.bucket[kBuckets.byPair[AsciiPair(tokens[0])]];
    for (std::size_t i = 0; i < candidates.count; ++i)
        if (const LineForm& form = kLineForms[candidates.forms[i]]; Fits(form, tokens))
            return &form;
    return nullptr;
}

}  // namespace

// Overloads rather than instances of a template: the Windows linker warns of
// an explicit instance that it optimises across files.
const LineForm* FormOf(const TokenList& tokens)
{
    return FirstFittingForm(tokens);
}

const LineForm* FormOf(const ByteTokenList& tokens)
{
    return FirstFittingForm(tokens);
}

PairForms FormsOfPair(std::size_t pair)
{
    return kFormsOfPair[pair];
}

}  // namespace jww
