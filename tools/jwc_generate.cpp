// jwc-generate: writes a generated selection as an exchange file, in UTF-8
// with the byte-order mark or in code page 932, as the host would.
#include "platform/code_page.h"
#include "platform/utf8.h"
#include "tools/selection_generator.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Turns the command line into generator options, generates and encodes the selection in memory,
// and writes the bytes in one piece to a file or to standard output. Parse gives main either the
// arguments or nothing with an exit status, which main returns unchanged. The status is 0 for
// success and for help, 1 when the output fails and 2 for refused arguments.
constexpr std::string_view kUsage =
    "usage: jwc-generate [--entities N] [--seed S] [--curves C] [--encoding utf8|cp932]\n"
    "                    [-o FILE]\n"
    "Writes a selection of exactly N entities (default 10000), made from the seed S\n"
    "(default 1), with C polylines (default N / 100), to FILE or to standard output.\n";

template <class Number>
std::optional<Number> ParseNumber(std::string_view text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so "12x" parses as 12 with the
    // end short of the text and is refused here. Empty text, a leading space or plus sign, a
    // number out of range, and a minus sign for an unsigned type are refused too.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

struct Arguments {
    generator::SelectionOptions options;
    bool utf8 = true;
    std::string output;
};

int Refuse(std::string_view message)
{
    std::cerr << "jwc-generate: " << message << "\n" << kUsage;
    return 2;
}

// The value after an option, or nothing when the option is the last word.
std::optional<std::string_view> ValueAfter(int& i, int argc, char** argv)
{
    if (i + 1 >= argc) return std::nullopt;
    // Moves the caller's index onto the value, so that the loop in Parse does not take it for the
    // next option.
    return std::string_view(argv[++i]);
}

std::optional<Arguments> Parse(int argc, char** argv, int& status)
{
    Arguments arguments;
    // Set ahead for the refusals below, which only return nothing; help alone changes it to 0.
    status = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help") {
            std::cout << kUsage;
            status = 0;
            return std::nullopt;
        }
        // The value is fetched before the option is recognised, so an unknown option as the last
        // word is reported as lacking its value. Help takes none and is therefore handled above.
        const std::optional<std::string_view> value = ValueAfter(i, argc, argv);
        if (!value) {
            Refuse("missing value after " + std::string(option));
            return std::nullopt;
        }
        bool valid = true;
        if (option == "--entities") {
            const auto n = ParseNumber<std::int64_t>(*value);
            valid = n && *n >= 0;
            if (valid) arguments.options.entities = *n;
        } else if (option == "--seed") {
            const auto n = ParseNumber<std::uint64_t>(*value);
            valid = n.has_value();
            if (valid) arguments.options.seed = *n;
        } else if (option == "--curves") {
            const auto n = ParseNumber<std::int64_t>(*value);
            valid = n && *n >= 0;
            if (valid) arguments.options.curves = *n;
        } else if (option == "--encoding") {
            valid = *value == "utf8" || *value == "cp932";
            arguments.utf8 = *value == "utf8";
        } else if (option == "-o") {
            arguments.output = std::string(*value);
        } else {
            Refuse("unknown option " + std::string(option));
            return std::nullopt;
        }
        if (!valid) {
            Refuse("bad value for " + std::string(option) + ": " + std::string(*value));
            return std::nullopt;
        }
    }
    // Code page 932 cannot hold characters beyond the Basic Multilingual Plane.
    arguments.options.supplementary = arguments.utf8;
    return arguments;
}

}  // namespace

int main(int argc, char** argv)
{
    int status = 0;
    const std::optional<Arguments> arguments = Parse(argc, argv, status);
    if (!arguments) return status;

    // The ANSI files are those of the host's Japanese users.
    if (!arguments->utf8) platform::SetAnsiCodePage(932);
    const std::string bytes = generator::EncodeSelection(
        generator::GenerateSelection(arguments->options), arguments->utf8);
    if (arguments->output.empty()) {
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing first brings a failed write to light while it can still set the exit status.
        return std::cout.flush() ? 0 : 1;
    }
    // Binary mode keeps the encoded line ends as they are; text mode on Windows would expand each
    // line feed.
    std::ofstream file(arguments->output, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
        std::cerr << "jwc-generate: cannot write " << arguments->output << "\n";
        return 1;
    }
    return 0;
}
