#include "app/convert_cli.h"

#include "app/conversion.h"
#include "app/version.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "util/my_func.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "usage: k318-convert [--kind I] [--scale TEXT] [--restyle | --no-restyle]\n"
    "                    [--ansi-codepage N] [-o OUT] [FILE]\n"
    "\n"
    "Turns every point of the selection in FILE (default: JWC_TEMP.TXT in the\n"
    "current folder) into a point marker and writes the answer for the host to\n"
    "OUT (default: FILE), in the encoding in which FILE arrived.\n"
    "\n"
    "  --kind I            marker kind: 0 * 1 o 2 . 3 + 4 square 5 triangle 6 x,\n"
    "                      -1 for none (marker code 0); default 2\n"
    "  --scale TEXT        marker scale, a number above 1e-10; default 1\n"
    "  --restyle           also give the selected point markers the kind and\n"
    "                      scale (default)\n"
    "  --no-restyle        leave the selected point markers as they are\n"
    "  --ansi-codepage N   code page of files without a byte-order mark;\n"
    "                      default: the system's\n"
    "  -o OUT              where to write the answer\n"
    "  --help              show this text\n"
    "  --version           show the program's name and version\n"
    "\n"
    "Exit status: 0 done, 1 the answer could not be written, 2 bad arguments or\n"
    "an unreadable FILE; nothing is written unless the status is 0 or 1.\n";

struct Options {
    int32_t kindIndex = 2;
    std::u16string scaleText = u"1";
    bool restyle = true;
    std::optional<int> codePage;
    std::u16string file = u"JWC_TEMP.TXT";
    std::optional<std::u16string> output;
    bool help = false;
    bool version = false;
};

std::string Utf8(std::u16string_view text)
{
    return platform::Utf16ToUtf8(text);
}

// An ASCII argument as a whole decimal integer within [low, high].
std::optional<int> ParseInteger(std::u16string_view text, int low, int high)
{
    std::string ascii;
    for (const char16_t c : text) {
        if (c > 0x7F) return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    int value = 0;
    const char* end = ascii.data() + ascii.size();
    const auto [last, error] = std::from_chars(ascii.data(), end, value);
    if (error != std::errc() || last != end || ascii.empty() || value < low || value > high)
        return std::nullopt;
    return value;
}

// Input that the converter refuses: nothing is written.
struct BadInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Arguments that do not fit the usage.
struct UsageError : BadInput {
    using BadInput::BadInput;
};

Options ParseArguments(const std::vector<std::u16string>& args)
{
    Options options;
    bool fileGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::u16string& arg = args[i];
        const auto value = [&]() -> const std::u16string& {
            if (i + 1 == args.size()) throw UsageError("option " + Utf8(arg) + " needs a value");
            return args[++i];
        };
        if (!optionsEnded && arg.size() > 1 && arg[0] == u'-') {
            if (arg == u"--") {
                optionsEnded = true;
            } else if (arg == u"--help" || arg == u"-h") {
                options.help = true;
            } else if (arg == u"--version") {
                options.version = true;
            } else if (arg == u"--kind") {
                const std::u16string& text = value();
                const std::optional<int> kind = ParseInteger(text, -1, 6);
                if (!kind) throw UsageError("kind \"" + Utf8(text) + "\" is not -1 to 6");
                options.kindIndex = *kind;
            } else if (arg == u"--scale") {
                options.scaleText = value();
            } else if (arg == u"--restyle" || arg == u"--no-restyle") {
                options.restyle = arg == u"--restyle";
            } else if (arg == u"--ansi-codepage") {
                const std::u16string& text = value();
                options.codePage = ParseInteger(text, 1, 65535);
                if (!options.codePage)
                    throw UsageError("code page \"" + Utf8(text) + "\" is not 1 to 65535");
            } else if (arg == u"-o") {
                options.output = value();
            } else {
                throw UsageError("unknown option " + Utf8(arg));
            }
        } else {
            if (fileGiven) throw UsageError("more than one FILE: " + Utf8(arg));
            options.file = arg;
            fileGiven = true;
        }
    }
    return options;
}

// The scale that the dialog's OK would give the markers.
double AcceptedScale(const std::u16string& text)
{
    const std::string refused = "scale \"" + Utf8(text) + "\" ";
    try {
        const std::optional<std::u16string> normalized = NormalizeScale(text);
        if (!normalized) throw BadInput(refused + "is not a number above 1e-10");
        return TextToReal(*normalized);
    } catch (const RealOverflow&) {
        throw BadInput(refused + "is too large");
    }
}

std::string EncodingName(const TJGdata& jg)
{
    return jg.MojiCode ? "UTF-8" : "ANSI code page " + std::to_string(platform::AnsiCodePage());
}

int Convert(const Options& options, std::ostream& err)
{
    const MarkerChoice choice{MarkerCode(options.kindIndex), AcceptedScale(options.scaleText),
                              options.restyle};
    if (options.codePage) {
        if (!platform::IsCodePageAvailable(*options.codePage))
            throw BadInput("code page " + std::to_string(*options.codePage) +
                           " is not available on this system");
        platform::SetAnsiCodePage(*options.codePage);
    }
    if (!platform::IsRegularFile(options.file))
        throw BadInput("no such file: " + Utf8(options.file));
    TJGdata jg;
    if (!jg.OpenTempFile(options.file)) throw BadInput("cannot read " + Utf8(options.file));
    jg.S_Init();
    const std::u16string& output = options.output ? *options.output : options.file;
    const ConversionReport report =
        ConvertPointsToMarkers(jg, choice, output, [](std::u16string_view) {});
    if (report.linesWritten == 0) {
        err << "k318-convert: cannot write " << Utf8(output) << "\n";
        return kConvertSaveFailed;
    }
    err << "k318-convert: " << report.pointsConverted << " points converted, "
        << report.markersRestyled << " markers restyled, " << report.linesWritten
        << " lines written to " << Utf8(output) << " (" << EncodingName(jg) << ")\n";
    return kConvertOk;
}

}  // namespace

int RunConvert(const std::vector<std::u16string>& args, std::ostream& out, std::ostream& err)
{
    try {
        const Options options = ParseArguments(args);
        if (options.help) {
            out << kUsage;
            return kConvertOk;
        }
        if (options.version) {
            out << "k318-convert " K318_VERSION "\n";
            return kConvertOk;
        }
        return Convert(options, err);
    } catch (const BadInput& e) {
        err << "k318-convert: " << e.what() << "\n";
        if (dynamic_cast<const UsageError*>(&e)) err << "try k318-convert --help\n";
        return kConvertBadInput;
    }
}
