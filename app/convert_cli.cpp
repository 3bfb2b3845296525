/*
 * Turns a list of command-line arguments into one conversion run and an exit status. RunConvert
 * has the arguments parsed into Options; Convert then reads the selection into a TJGdata store,
 * counts what the answer cannot carry, edits the store and streams the answer out. Refused input
 * travels up as a BadInput exception, whereas a failed write comes back as a value, so that the
 * loss warnings can still be told before it. The code page and the thread count are set through
 * free functions and have to be in place before the selection is read.
 */
#include "app/convert_cli.h"

#include "app/conversion.h"
#include "app/losses.h"
#include "app/messages.h"
#include "app/say.h"
#include "app/settings.h"
#include "app/version.h"
#include "exchange/threads.h"
#include "exchange/tool.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/language.h"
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

// K318_VERSION has to be a string literal: the compiler joins the three pieces into one text.
constexpr std::string_view kVersion = "k318-convert " K318_VERSION "\n";

// Compared with the whole name, so "./-" still reaches a file that is called "-".
constexpr std::u16string_view kStandardStream = u"-";

// The usage and kCliBadThreads spell this bound out as 64 and have to change with it.
constexpr int kMostThreads = 64;

struct Options {
    MarkerSettings marker;
    std::optional<int> codePage;
    unsigned threads = 0;  // 0: the processor's cores
    std::u16string file{jww::kExchangeFileName};
    // Empty means that the answer goes where the selection came from: over FILE, or to standard
    // output when FILE is "-".
    std::optional<std::u16string> output;
    bool refuseLosses = false;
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
        // Refused before the cast, which would keep the low eight bits: U+0131 would pass as 0x31,
        // the digit 1.
        if (c > 0x7F) return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    int value = 0;
    const char* end = ascii.data() + ascii.size();
    const auto [last, error] = std::from_chars(ascii.data(), end, value);
    // A parse that stops early, as at the x of "3x", leaves `last` short of `end`. from_chars
    // takes a minus sign but neither a plus nor leading blanks, so "+3" and " 3" are refused, and
    // a number beyond int arrives here as an error.
    if (error != std::errc() || last != end || ascii.empty() || value < low || value > high)
        return std::nullopt;
    return value;
}

// The converter's texts in the user's language; messages go to standard
// error after the program's name.
class Voice {
public:
    // Keeps a reference to the stream, which therefore has to outlive the Voice.
    Voice(std::ostream& err, platform::Language language) : err_(err), language_(language) {}

    std::string Text(const CliText& text, std::initializer_list<std::string_view> values = {}) const
    {
        return Say(text, language_, values);
    }
    void Tell(std::string_view message) const { err_ << "k318-convert: " << message << "\n"; }
    void Tell(const CliText& text, std::initializer_list<std::string_view> values = {}) const
    {
        Tell(Text(text, values));
    }
    platform::Language Language() const { return language_; }

private:
    std::ostream& err_;
    platform::Language language_;
};

// Input that the converter refuses: nothing is written.
struct BadInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Arguments that do not fit the usage.
struct UsageError : BadInput {
    using BadInput::BadInput;
};

// One pass from left to right, in which a later option overrides an earlier one: "--restyle
// --no-restyle" leaves the markers alone. A second FILE is refused instead. An argument that does
// not fit throws even after --help. The scale is stored as text here and read by AcceptedScale.
Options ParseArguments(const std::vector<std::u16string>& args, const Voice& voice)
{
    Options options;
    bool fileGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::u16string& arg = args[i];
        // Moves the loop's own index on, so that the value is not parsed again as an argument. It
        // is taken whatever it looks like, which is what lets "--kind -1" work; `arg` stays bound
        // to the option for the message.
        const auto value = [&]() -> const std::u16string& {
            if (i + 1 == args.size()) throw UsageError(voice.Text(kCliNeedsValue, {Utf8(arg)}));
            return args[++i];
        };
        // A lone "-" is too short to be an option and falls through to FILE, as does an empty
        // argument. After "--" the names that begin with a dash do too: "-- -x" reads the file
        // "-x".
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
                    throw UsageError(voice.Text(kCliBadKind, {Utf8(text), std::to_string(kNoKind),
                                                              std::to_string(kLastKind)}));
                options.marker.kindIndex = *kind;
            } else if (arg == u"--scale") {
                options.marker.scaleText = value();
            } else if (arg == u"--restyle" || arg == u"--no-restyle") {
                options.marker.restyle = arg == u"--restyle";
            } else if (arg == u"--refuse-losses") {
                options.refuseLosses = true;
            } else if (arg == u"--ansi-codepage") {
                const std::u16string& text = value();
                // Checks the range alone; whether the system has the page is asked later, in
                // UseCodePage.
                options.codePage = ParseInteger(text, 1, 65535);
                if (!options.codePage)
                    throw UsageError(voice.Text(kCliBadCodePageNumber, {Utf8(text)}));
            } else if (arg == u"--threads") {
                const std::u16string& text = value();
                const std::optional<int> threads = ParseInteger(text, 1, kMostThreads);
                if (!threads) throw UsageError(voice.Text(kCliBadThreads, {Utf8(text)}));
                // The accepted range starts at 1, so 0 keeps its meaning of no --threads given.
                options.threads = static_cast<unsigned>(*threads);
            } else if (arg == u"-o") {
                options.output = value();
            } else {
                throw UsageError(voice.Text(kCliUnknownOption, {Utf8(arg)}));
            }
        } else {
            if (fileGiven) throw UsageError(voice.Text(kCliSecondFile, {Utf8(arg)}));
            options.file = arg;
            fileGiven = true;
        }
    }
    return options;
}

// The scale that the dialog's OK would give the markers.
double AcceptedScale(const std::u16string& text, const Voice& voice)
{
    // The value comes from the normalised text, not from the one typed, so digits lost in rounding
    // to 15 are lost here as in the dialog. Both readings can throw RealOverflow, hence both stand
    // inside the try.
    try {
        const std::optional<std::u16string> normalized = NormalizeScale(text);
        if (!normalized) throw BadInput(voice.Text(kCliBadScale, {Utf8(text)}));
        return TextToReal(*normalized);
    } catch (const RealOverflow&) {
        throw BadInput(voice.Text(kCliScaleTooLarge, {Utf8(text)}));
    }
}

std::string AnsiCodePageName(const Voice& voice)
{
    return voice.Text(kCliAnsiCodePage, {std::to_string(platform::AnsiCodePage())});
}

std::string EncodingName(const TJGdata& jg, const Voice& voice)
{
    // A file without the mark in code page 65001 is named by its page number here, although
    // ReadAsUtf8 counts it as UTF-8.
    return jg.MojiCode ? "UTF-8" : AnsiCodePageName(voice);
}

std::string OutputName(const std::u16string& output, const Voice& voice)
{
    return output == kStandardStream ? voice.Text(kCliStandardOutput) : Utf8(output);
}

void UseCodePage(int codePage, const Voice& voice)
{
    // Asked first, so that a refused page leaves the current setting as it was.
    if (!platform::IsCodePageAvailable(codePage))
        throw BadInput(voice.Text(kCliCodePageUnavailable, {std::to_string(codePage)}));
    platform::SetAnsiCodePage(codePage);
}

// Pipes and devices are refused as FILE: a read from them may wait for a
// writer or never end, and the answer would go back into them.
const CliText& NotAFile(platform::FileKind kind)
{
    switch (kind) {
        case platform::FileKind::Missing:
            return kCliNoSuchFile;
        case platform::FileKind::Folder:
            return kCliFolder;
        case platform::FileKind::Fifo:
            return kCliFifo;
        case platform::FileKind::Device:
            return kCliDevice;
        default:
            return kCliNotAFile;
    }
}

// A read that fails part way is no end of the selection: half a selection
// would give half an answer, and the host would delete the rest.
std::string ReadStandardInput(std::istream& in, const Voice& voice)
{
    std::string bytes;
    // Read through the buffer itself: the stream's own read functions would by default catch a
    // ReadError and merely set badbit, and the failure would look like the end of the input.
    std::streambuf& input = *in.rdbuf();
    constexpr std::streamsize kChunk = 1 << 20;
    try {
        for (;;) {
            const std::size_t at = bytes.size();
            // Grows by 1 MiB, then trims to what came. For 1,500,000 bytes read in full chunks the
            // rounds give 1,048,576, then 451,424, then 0. A short count does not end the loop; a
            // count of 0 does.
            bytes.resize(at + kChunk);
            const std::streamsize got = input.sgetn(bytes.data() + at, kChunk);
            bytes.resize(at + static_cast<std::size_t>(got));
            if (got == 0) return bytes;
        }
    } catch (const platform::ReadError& e) {
        throw BadInput(voice.Text(kCliCannotReadInput, {e.what()}));
    }
}

platform::FileBytes ReadSelection(const std::u16string& file, std::istream& in, const Voice& voice)
{
    if (file == kStandardStream) return platform::FileBytes(ReadStandardInput(in, voice));
    // The kind is asked before the file is opened, since opening a FIFO can already wait for a
    // writer.
    const platform::FileKind kind = platform::KindOfFile(file);
    if (kind != platform::FileKind::Regular)
        throw BadInput(voice.Text(NotAFile(kind), {Utf8(file)}));
    std::optional<platform::FileBytes> bytes = platform::ReadFileBytes(file);
    if (!bytes) throw BadInput(voice.Text(kCliCannotRead, {Utf8(file)}));
    // The dereferenced optional is an lvalue, so without the move the return would ask for a copy
    // of the whole file's bytes.
    return std::move(*bytes);
}

// Why the answer could not be written, or nothing when it was.
using WriteFailure = std::optional<std::string>;

WriteFailure WriteToStream(const platform::ByteWriter& write, std::ostream& out, const Voice& voice)
{
    // A false from the sink tells the writer that the stream has failed. The flush belongs to the
    // test because buffered bytes may meet a full disk only there; it is skipped when the writer
    // itself gave false.
    const bool written = write([&out](std::string_view part) {
                             out.write(part.data(), static_cast<std::streamsize>(part.size()));
                             return out.good();
                         }) &&
                         out.flush().good();
    if (written) return std::nullopt;
    return voice.Text(kCliCannotWriteOutput);
}

// Why a save failed, and what became of the file that it was to write:
// "unchanged" is said only when nobody changed it meanwhile, another run
// included.
const CliText& SaveFailure(platform::FileKind kindBefore, bool changedMeanwhile,
                           const platform::SaveResult& saved)
{
    // Comes first: once bytes have gone straight into the destination, neither "unchanged" nor
    // "not created" can be claimed, whatever the kind or the stamps say.
    if (saved.writtenInto) return kCliCannotWrite;
    if (changedMeanwhile) return kCliCannotWriteChanged;
    switch (kindBefore) {
        case platform::FileKind::Regular:
            return kCliCannotWriteUnchanged;
        case platform::FileKind::Missing:
            return kCliCannotWriteNotCreated;
        default:
            return kCliCannotWrite;
    }
}

void WarnOfUnkept(const platform::UnkeptAttributes& unkept, const std::string& name,
                  const Voice& voice)
{
    if (!unkept.owner.empty()) voice.Tell(kCliOwnerNotKept, {name, unkept.owner});
    // The values follow the order of the places in each text: here the attribute stands before the
    // file, in the owner's message the file comes first.
    for (const auto& attribute : unkept.extended)
        voice.Tell(kCliAttributeNotKept, {attribute.name, name, attribute.cause});
}

WriteFailure SaveToFile(const platform::ByteWriter& write, const std::u16string& output,
                        const Voice& voice)
{
    // Kind and stamp have to be taken before the save, because they describe what a failed save is
    // measured against.
    const platform::FileKind kindBefore = platform::KindOfFile(output);
    const std::optional<platform::FileStamp> stampBefore = platform::StampOf(output);
    const platform::SaveResult saved = platform::SaveFile(output, write);
    const std::string name = Utf8(output);
    // Told before the result is looked at, so these warnings precede a failure message as well.
    WarnOfUnkept(saved.unkept, name, voice);
    if (saved) return std::nullopt;
    // Two empty stamps compare equal, and an empty one differs from any real one. A file that had
    // no stamp before and has one now therefore counts as changed.
    const bool changedMeanwhile = platform::StampOf(output) != stampBefore;
    // The name is given twice for the texts that end with what became of the file; kCliCannotWrite
    // has places for the first two values alone.
    return voice.Text(SaveFailure(kindBefore, changedMeanwhile, saved), {name, saved.error, name});
}

// A selection with the mark, or in code page 65001, was read as UTF-8.
bool ReadAsUtf8(const TJGdata& jg)
{
    return jg.MojiCode || platform::AnsiCodePage() == platform::kUtf8CodePage;
}

void WarnOfLosses(const platform::TextLosses& losses, bool utf8, const Voice& voice)
{
    const std::string codePage = AnsiCodePageName(voice);
    const std::string bytes = std::to_string(losses.undecodedBytes);
    const std::string line = std::to_string(losses.firstUndecodedLine);
    // Undecoded bytes give one of two messages: under UTF-8 it would not help to suggest another
    // code page, so that text leaves --ansi-codepage out.
    if (losses.undecodedBytes > 0 && utf8) voice.Tell(kCliInvalidUtf8, {bytes, line});
    if (losses.undecodedBytes > 0 && !utf8) voice.Tell(kCliUndecoded, {bytes, codePage, line});
    if (losses.unencodedCharacters > 0)
        voice.Tell(kCliUnencoded, {std::to_string(losses.unencodedCharacters), codePage});
}

int Convert(const Options& options, std::istream& in, std::ostream& out, const Voice& voice)
{
    // Stands before any reading or setting, so a bad scale is refused with nothing touched. Kind 2
    // gives code ~2 = -3, and no kind, -1, gives 0.
    const MarkerChoice choice{MarkerCode(options.marker.kindIndex),
                              AcceptedScale(options.marker.scaleText, voice),
                              options.marker.restyle};
    if (options.codePage) UseCodePage(*options.codePage, voice);
    jww::SetThreadCount(options.threads);
    // Has to exist before the selection is decoded and last until the answer is encoded, since
    // WarnOfLosses tells of both.
    const platform::TextLossTally tally;
    TJGdata jg;
    // The bytes are a temporary that ends with this statement, so OpenTempText has to be done with
    // the view when it returns.
    jg.OpenTempText(ReadSelection(options.file, in, voice).view());
    jg.S_Init();
    const std::u16string& output = options.output ? *options.output : options.file;
    // Counted before the destination is opened, which is what lets --refuse-losses promise that
    // nothing was written.
    const jww::UnwrittenEntities unwritten = jww::CountUnwritten(jg);
    if (!unwritten.Empty()) {
        const std::string losses = LossList(unwritten, voice.Language());
        if (options.refuseLosses) {
            voice.Tell(kCliLossRefused, {losses});
            return kConvertLosses;
        }
        voice.Tell(kCliLossWarning, {losses});
    }
    // The phases are for a status line, which this program lacks. The sink still has to be
    // callable: an empty StatusSink would throw at the first phase.
    const ConversionReport report =
        ReplacePointsWithMarkers(jg, choice, [](std::u16string_view) {});
    // The answer goes to its destination while it is composed: the save's
    // temporary file takes it back whole on any failure.
    // Nothing, when the destination could not be opened.
    std::optional<jww::StreamedAnswer> answer;
    // Runs inside the save and leaves its outcome in `answer`. Any outcome but Written returns
    // false, so a partial answer is reported as a failed write.
    const platform::ByteWriter compose = [&jg, &answer](const platform::ByteSink& put) {
        answer = jww::ComposeAnswerInto(jg, put);
        return answer->outcome == jww::StreamOutcome::Written;
    };
    const WriteFailure failure = output == kStandardStream ? WriteToStream(compose, out, voice)
                                                           : SaveToFile(compose, output, voice);
    // Looked at before `failure`, which an abort sets as well: the message there would blame the
    // destination for an answer that was cut short.
    if (answer && answer->outcome == jww::StreamOutcome::Aborted) {
        voice.Tell(kCliCutShort, {OutputName(output, voice)});
        return kConvertSaveFailed;
    }
    WarnOfLosses(tally.losses(), ReadAsUtf8(jg), voice);
    if (failure) {
        voice.Tell(*failure);
        return kConvertSaveFailed;
    }
    // Reading answer->lines relies on the absence of a failure: the writer has then run and filled
    // `answer`.
    voice.Tell(kCliSummary,
               {std::to_string(report.pointsConverted), std::to_string(report.markersRestyled),
                std::to_string(answer->lines), OutputName(output, voice), EncodingName(jg, voice)});
    return kConvertOk;
}

int PrintText(std::string_view text, const CliText& what, std::ostream& out, const Voice& voice)
{
    // The flush is part of the test; without it a full disk could go unnoticed behind exit status
    // 0.
    if (out << text << std::flush) return kConvertOk;
    voice.Tell(kCliCannotWriteText, {voice.Text(what)});
    return kConvertSaveFailed;
}

// On Windows the key state is the whole system's: Esc held in any window
// would cut the answer short. The converter has no window of its own, so
// the key counts as up while it runs.
class EscKeyIgnored {
public:
    // SetEscAbort hands back the setting it replaces, which the destructor restores, also when a
    // BadInput unwinds Convert.
    EscKeyIgnored() : saved_(jww::SetEscAbort(false)) {}
    ~EscKeyIgnored() { jww::SetEscAbort(saved_); }
    // A copy would restore the setting a second time, at the end of its own life.
    EscKeyIgnored(const EscKeyIgnored&) = delete;
    EscKeyIgnored& operator=(const EscKeyIgnored&) = delete;

private:
    bool saved_;
};

}  // namespace

// Help wins over the version when both are asked for, and neither reads a selection. An exception
// that is no BadInput passes through to the caller.
int RunConvert(const std::vector<std::u16string>& args, std::istream& in, std::ostream& out,
               std::ostream& err, platform::Language language)
{
    const Voice voice(err, language);
    try {
        const Options options = ParseArguments(args, voice);
        if (options.help) return PrintText(In(kCliUsage, language), kCliUsageName, out, voice);
        if (options.version) return PrintText(kVersion, kCliVersionName, out, voice);
        // Needs its name: an unnamed object would end with this statement, and the key would count
        // again during the conversion.
        const EscKeyIgnored escKeyIgnored;
        return Convert(options, in, out, voice);
    } catch (const BadInput& e) {
        voice.Tell(e.what());
        // Catching by reference keeps the thrown type, so the hint about --help follows wrong
        // arguments but not, say, a missing file.
        if (dynamic_cast<const UsageError*>(&e)) err << voice.Text(kCliTryHelp) << "\n";
        return kConvertBadInput;
    }
}
