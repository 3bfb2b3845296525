// Numbers read and written one by one, as the reader and the writers of the
// exchange file meet them: the number texts of a generated selection, values
// with all their digits as computations leave them, and values of every
// magnitude.
#include "tools/selection_generator.h"
#include "util/number_text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Every number text of a selection of 10,000 entities, in order.
const std::vector<std::string>& NumberTexts()
{
    static const std::vector<std::string> texts = [] {
        generator::SelectionOptions options;
        options.supplementary = false;
        const std::string selection = generator::GenerateSelection(options);
        std::vector<std::string> found;
        std::size_t begin = 0;
        while (begin < selection.size()) {
            const std::size_t end =
                std::min(selection.find_first_of(" \r\n", begin), selection.size());
            const std::string_view token(selection.data() + begin, end - begin);
            const bool number =
                !token.empty() && token.find_first_not_of("-.0123456789") == std::string_view::npos;
            if (number && TextToReal(token) != 0) found.emplace_back(token);
            begin = end + 1;
        }
        return found;
    }();
    return texts;
}

// The number texts side by side in one text, as the reader finds them in
// its lines, and a view of each.
template <class Char>
struct NumberLine {
    std::basic_string<Char> line;
    std::vector<std::basic_string_view<Char>> numbers;

    NumberLine()
    {
        for (const std::string& text : NumberTexts()) {
            line.append(text.begin(), text.end());
            line += Char(' ');
        }
        std::size_t at = 0;
        for (const std::string& text : NumberTexts()) {
            numbers.emplace_back(line.data() + at, text.size());
            at += text.size() + 1;
        }
    }
};

std::vector<double> SelectionValues()
{
    std::vector<double> values;
    for (const std::string& text : NumberTexts()) values.push_back(TextToReal(text));
    return values;
}

// Values of every magnitude with all their digits: none is a short decimal.
std::vector<double> ArbitraryValues()
{
    std::mt19937_64 random(23);
    std::vector<double> values(NumberTexts().size());
    for (double& x : values) {
        x = std::bit_cast<double>(random());
        if (!std::isfinite(x)) x = 1.0 / 3;
    }
    return values;
}

// Coordinates as computations leave them, with all their digits.
std::vector<double> ComputedValues()
{
    std::mt19937_64 random(318);
    std::uniform_real_distribution<double> coordinate(-100000.0, 100000.0);
    std::vector<double> values(NumberTexts().size());
    for (double& x : values) x = coordinate(random);
    return values;
}

void CountNumbers(benchmark::State& state, std::size_t numbers)
{
    const auto total = static_cast<double>(state.iterations() * numbers);
    state.counters["per_number"] =
        benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Char>
void BM_TextToReal(benchmark::State& state)
{
    const NumberLine<Char> texts;
    for (auto _ : state)
        for (const auto text : texts.numbers) benchmark::DoNotOptimize(TextToReal(text));
    CountNumbers(state, texts.numbers.size());
}
BENCHMARK(BM_TextToReal<char>)->Name("BM_TextToReal/bytes");
BENCHMARK(BM_TextToReal<char16_t>)->Name("BM_TextToReal/utf16");

template <class Char, std::vector<double> (*kValues)()>
void BM_WriteRealText(benchmark::State& state)
{
    const std::vector<double> numbers = kValues();
    std::array<Char, kLongestNumberText> room;
    for (auto _ : state)
        for (const double x : numbers) {
            benchmark::DoNotOptimize(WriteRealText(room.data(), x));
            benchmark::ClobberMemory();
        }
    CountNumbers(state, numbers.size());
}
BENCHMARK(BM_WriteRealText<char, SelectionValues>)->Name("BM_WriteRealText/bytes");
BENCHMARK(BM_WriteRealText<char16_t, SelectionValues>)->Name("BM_WriteRealText/utf16");
BENCHMARK(BM_WriteRealText<char, ComputedValues>)->Name("BM_WriteRealText/computed");
BENCHMARK(BM_WriteRealText<char, ArbitraryValues>)->Name("BM_WriteRealText/arbitrary");

}  // namespace
