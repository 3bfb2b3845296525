#include "app/convert_cli.h"

#include "app/conversion.h"
#include "app/settings.h"
#include "app/version.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/key_state.h"
#include "platform/save_file.h"
#include "platform/standard_input.h"
#include "platform/text_file.h"
#include "platform/utf8.h"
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
    "  -o OUT              where to write the answer; a pipe, a device or an\n"
    "                      open descriptor (/dev/stdout, /dev/fd/N) is written\n"
    "                      into, a file replaced in one step\n"
    "  --help              show this text\n"
    "  --version           show the program's name and version\n"
    "\n"
    "FILE - reads the selection from standard input, OUT - writes the answer\n"
    "to standard output. Bytes that do not decode in the code page and\n"
    "characters that it cannot hold are counted in warnings.\n"
    "\n"
    "Exit status: 0 done, 1 the answer could not be written (a file that was\n"
    "to be replaced is left as it was), 2 bad arguments or an unreadable FILE\n"
    "or standard input (nothing is written).\n";

constexpr std::string_view kVersion = "k318-convert " K318_VERSION "\n";

constexpr std::u16string_view kStandardStream = u"-";

struct Options {
    MarkerSettings marker;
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
                const std::optional<int> kind = ParseInteger(text, kNoKind, kLastKind);
                if (!kind)
                    throw UsageError("kind \"" + Utf8(text) + "\" is not " +
                                     std::to_string(kNoKind) + " to " + std::to_string(kLastKind));
                options.marker.kindIndex = *kind;
            } else if (arg == u"--scale") {
                options.marker.scaleText = value();
            } else if (arg == u"--restyle" || arg == u"--no-restyle") {
                options.marker.restyle = arg == u"--restyle";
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

std::string AnsiCodePageName()
{
    return "ANSI code page " + std::to_string(platform::AnsiCodePage());
}

std::string EncodingName(const TJGdata& jg)
{
    return jg.MojiCode ? "UTF-8" : AnsiCodePageName();
}

std::string OutputName(const std::u16string& output)
{
    return output == kStandardStream ? "standard output" : Utf8(output);
}

void UseCodePage(int codePage)
{
    if (!platform::IsCodePageAvailable(codePage))
        throw BadInput("code page " + std::to_string(codePage) +
                       " is not available on this system for exchange files");
    platform::SetAnsiCodePage(codePage);
}

// Pipes and devices are refused as FILE: a read from them may wait for a
// writer or never end, and the answer would go back into them.
std::string NotAFile(const std::u16string& file, platform::FileKind kind)
{
    switch (kind) {
        case platform::FileKind::Missing:
            return "no such file: " + Utf8(file);
        case platform::FileKind::Folder:
            return Utf8(file) + " is a folder, not a file";
        case platform::FileKind::Fifo:
            return Utf8(file) + " is a FIFO, not a file (- reads standard input)";
        case platform::FileKind::Device:
            return Utf8(file) + " is a device, not a file";
        default:
            return Utf8(file) + " is not a file";
    }
}

// A read that fails part way is no end of the selection: half a selection
// would give half an answer, and the host would delete the rest.
std::string ReadStandardInput(std::istream& in)
{
    std::string bytes;
    std::streambuf& input = *in.rdbuf();
    constexpr std::streamsize kChunk = 1 << 20;
    try {
        for (;;) {
            const std::size_t at = bytes.size();
            bytes.resize(at + kChunk);
            const std::streamsize got = input.sgetn(bytes.data() + at, kChunk);
            bytes.resize(at + static_cast<std::size_t>(got));
            if (got == 0) return bytes;
        }
    } catch (const platform::ReadError& e) {
        throw BadInput(std::string("cannot read standard input: ") + e.what());
    }
}

platform::FileBytes ReadSelection(const std::u16string& file, std::istream& in)
{
    if (file == kStandardStream) return platform::FileBytes(ReadStandardInput(in));
    const platform::FileKind kind = platform::KindOfFile(file);
    if (kind != platform::FileKind::Regular) throw BadInput(NotAFile(file, kind));
    std::optional<platform::FileBytes> bytes = platform::ReadFileBytes(file);
    if (!bytes) throw BadInput("cannot read " + Utf8(file));
    return std::move(*bytes);
}

// Why the answer could not be written, or nothing when it was.
using WriteFailure = std::optional<std::string>;

WriteFailure WriteToStream(const TJGdata& jg, std::ostream& out)
{
    const bool written = platform::EncodeLinesTo(
                             AnswerLineSource(jg), jg.t_Mem.size(), jg.MojiCode,
                             [&out](std::string_view part) {
                                 out.write(part.data(), static_cast<std::streamsize>(part.size()));
                                 return out.good();
                             }) &&
                         out.flush().good();
    if (written) return std::nullopt;
    return "cannot write the answer to standard output";
}

// What became of the file that a failed save was to write: "unchanged" is
// said only when nobody changed it meanwhile, another run included.
std::string Aftermath(const std::u16string& output, platform::FileKind kindBefore,
                      const std::optional<platform::FileStamp>& stampBefore,
                      const platform::SaveResult& saved)
{
    if (saved.writtenInto) return "";
    if (platform::StampOf(output) != stampBefore)
        return "; " + Utf8(output) + " was changed by another program meanwhile";
    switch (kindBefore) {
        case platform::FileKind::Regular:
            return "; " + Utf8(output) + " is unchanged";
        case platform::FileKind::Missing:
            return "; " + Utf8(output) + " was not created";
        default:
            return "";
    }
}

WriteFailure SaveToFile(const TJGdata& jg, const std::u16string& output, std::ostream& err)
{
    const platform::FileKind kindBefore = platform::KindOfFile(output);
    const std::optional<platform::FileStamp> stampBefore = platform::StampOf(output);
    const platform::SaveResult saved = SaveAnswer(jg, output);
    if (!saved.warning.empty()) err << "k318-convert: warning: " << saved.warning << "\n";
    if (saved) return std::nullopt;
    return "cannot write " + Utf8(output) + ": " + saved.error +
           Aftermath(output, kindBefore, stampBefore, saved);
}

void WarnOfLosses(const platform::TextLosses& losses, std::ostream& err)
{
    const std::string codePage = AnsiCodePageName();
    if (losses.undecodedBytes > 0)
        err << "k318-convert: warning: " << losses.undecodedBytes << " bytes did not decode in "
            << codePage << " (the first in line " << losses.firstUndecodedLine
            << "); --ansi-codepage names the file's code page\n";
    if (losses.unencodedCharacters > 0)
        err << "k318-convert: warning: " << losses.unencodedCharacters
            << " characters of the answer are not in " << codePage << " and became \"?\"\n";
}

int Convert(const Options& options, std::istream& in, std::ostream& out, std::ostream& err)
{
    const MarkerChoice choice{MarkerCode(options.marker.kindIndex),
                              AcceptedScale(options.marker.scaleText), options.marker.restyle};
    if (options.codePage) UseCodePage(*options.codePage);
    const platform::TextLossTally tally;
    TJGdata jg;
    jg.OpenTempText(ReadSelection(options.file, in).view());
    jg.S_Init();
    const std::u16string& output = options.output ? *options.output : options.file;
    const ConversionReport report =
        ReplacePointsWithMarkers(jg, choice, [](std::u16string_view) {});
    if (!ComposeAnswer(jg)) {
        err << "k318-convert: the answer was cut short; nothing was written to "
            << OutputName(output) << "\n";
        return kConvertSaveFailed;
    }
    const WriteFailure failure =
        output == kStandardStream ? WriteToStream(jg, out) : SaveToFile(jg, output, err);
    WarnOfLosses(tally.losses(), err);
    if (failure) {
        err << "k318-convert: " << *failure << "\n";
        return kConvertSaveFailed;
    }
    err << "k318-convert: " << report.pointsConverted << " points converted, "
        << report.markersRestyled << " markers restyled, " << jg.t_MemN << " lines written to "
        << OutputName(output) << " (" << EncodingName(jg) << ")\n";
    return kConvertOk;
}

int PrintText(std::string_view text, std::string_view what, std::ostream& out, std::ostream& err)
{
    if (out << text << std::flush) return kConvertOk;
    err << "k318-convert: cannot write the " << what << " to standard output\n";
    return kConvertSaveFailed;
}

// On Windows the key state is the whole system's: Esc held in any window
// would cut the answer short. The converter has no window of its own, so
// the key counts as up while it runs.
class EscKeyIgnored {
public:
    EscKeyIgnored() : saved_(platform::SetEscKeyProbe([] { return false; })) {}
    ~EscKeyIgnored() { platform::SetEscKeyProbe(saved_); }
    EscKeyIgnored(const EscKeyIgnored&) = delete;
    EscKeyIgnored& operator=(const EscKeyIgnored&) = delete;

private:
    platform::KeyProbe saved_;
};

}  // namespace

int RunConvert(const std::vector<std::u16string>& args, std::istream& in, std::ostream& out,
               std::ostream& err)
{
    try {
        const Options options = ParseArguments(args);
        if (options.help) return PrintText(kUsage, "usage", out, err);
        if (options.version) return PrintText(kVersion, "version", out, err);
        const EscKeyIgnored escKeyIgnored;
        return Convert(options, in, out, err);
    } catch (const BadInput& e) {
        err << "k318-convert: " << e.what() << "\n";
        if (dynamic_cast<const UsageError*>(&e)) err << "try k318-convert --help\n";
        return kConvertBadInput;
    }
}
