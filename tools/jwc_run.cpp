// jwc-run: runs a tool on a selection as the host does, so that an author
// can try a tool without the host, and says what its answer would change in
// the drawing.
#include "exchange/jww_gaibu.h"
#include "exchange/tool.h"
#include "exchange/visit.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/save_file.h"
#include "platform/text_file.h"
#include "platform/utf8.h"

#include <array>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Plays the host's part for one run of a tool and reports the outcome. Run copies the selection's
// bytes to the exchange file beside the program, starts the program, and reads the same file back
// as the answer, so the write, the run and the read must keep that order. Report loads selection
// and answer into separate stores through Read and compares them by their counts per kind. Parse
// and Run both end in an exit status, which becomes that of the process.
constexpr std::string_view kUsage =
    "usage: jwc-run [--answer FILE] PROGRAM SELECTION\n"
    "Puts SELECTION beside PROGRAM as JWC_TEMP.TXT, runs PROGRAM as the host does\n"
    "(through Wine for a Windows program on Linux: the command in WINE, or wine),\n"
    "waits for it and says what its answer changes. The answer stays in\n"
    "JWC_TEMP.TXT beside PROGRAM, as the host leaves it; --answer FILE keeps a copy.\n"
    "Exit status: the program's own, 1 when it could not be run or left no answer,\n"
    "2 for refused arguments or a SELECTION that cannot be read.\n";

constexpr int kFailed = 1;
constexpr int kRefused = 2;

struct Arguments {
    std::u16string program;
    std::u16string selection;
    // Without a value no copy of the answer is kept.
    std::optional<std::u16string> answer;
};

// Kinds as the host's user knows them, by kind code.
constexpr std::array<std::string_view, jww::kKindCodes> kKindNames = {
    "removed",       "line",          "circle",
    "arc",           "text",          "point",
    "point marker",  "dimension",     "block insertion",
    "2-point solid", "3-point solid", "4-point solid",
    "sc solid",      "se solid",      "so solid",
    "sg solid",
};

using KindCounts = std::array<int32_t, jww::kKindCodes>;

// What Read gathers from one file. The counts are indexed by kind code, and entities is their sum.
struct Exchange {
    KindCounts counts{};
    int32_t entities = 0;
    std::string encoding;
    jww::UndecodedBytes undecoded;
};

std::string Utf8(std::u16string_view text)
{
    return platform::Utf16ToUtf8(text);
}

// Returns the exit status along with printing the message, so that callers can refuse in a single
// statement.
int Refuse(std::string_view message)
{
    std::cerr << "jwc-run: " << message << "\n" << kUsage;
    return kRefused;
}

std::optional<Arguments> Parse(const std::vector<std::u16string>& args, int& status)
{
    Arguments arguments;
    std::vector<std::u16string> operands;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == u"--help") {
            std::cout << kUsage;
            status = 0;
            return std::nullopt;
        }
        if (args[i] == u"--answer") {
            if (i + 1 == args.size()) {
                status = Refuse("--answer needs a FILE");
                return std::nullopt;
            }
            arguments.answer = args[++i];
        } else if (args[i].starts_with(u"--")) {
            status = Refuse("unknown option " + Utf8(args[i]));
            return std::nullopt;
        } else {
            // Options may stand before, between or after the operands. A word with a single dash,
            // such as "-x", counts as an operand.
            operands.push_back(args[i]);
        }
    }
    if (operands.size() != 2) {
        status = Refuse("needs a PROGRAM and a SELECTION");
        return std::nullopt;
    }
    // Run takes the exchange file's folder from this path, so a bare program name must gain its
    // folder first. The selection is only read and can stay relative.
    arguments.program = platform::AbsolutePath(operands[0]);
    arguments.selection = operands[1];
    return arguments;
}

platform::SaveResult SaveBytes(const std::u16string& path, std::string_view bytes)
{
    return platform::SaveFile(path, [bytes](const platform::ByteSink& put) { return put(bytes); });
}

std::string EncodingName(platform::TextEncoding encoding)
{
    switch (encoding) {
        case platform::TextEncoding::Utf8:
            return "UTF-8";
        case platform::TextEncoding::Utf16LE:
            return "UTF-16 LE";
        case platform::TextEncoding::Utf16BE:
            return "UTF-16 BE";
        case platform::TextEncoding::Ansi:
            break;
    }
    // Reached for Ansi, which names no particular code page; the number is the one in force at the
    // time of the call.
    return "code page " + std::to_string(jww::AnsiCodePage());
}

Exchange Read(std::string_view bytes)
{
    TJGdata jg;
    jg.OpenTempText(bytes);
    Exchange exchange;
    for (int32_t i = 0; i < jg.EntN; ++i) {
        const TJwwEntNo& entry = jg.EntNo[static_cast<std::size_t>(i)];
        // Both counters rise in the same call, which keeps the total equal to the sum of the
        // kinds. An entry for which VisitEntry makes no call is in neither.
        jww::VisitEntry(jg, entry, [&](const auto&, auto kind) {
            ++exchange.counts[static_cast<std::size_t>(kind)];
            ++exchange.entities;
        });
    }
    exchange.encoding = EncodingName(platform::EncodingByMark(bytes));
    exchange.undecoded = jg.Undecoded;
    return exchange;
}

// Whether the first line is "hd": the host then deletes the whole selection
// before it carries out the rest.
bool BeginsWithDelete(std::string_view bytes)
{
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
    // Without a line end, find_first_of gives npos and substr takes all the rest, so a file of
    // nothing but "hd" matches. The whole line must be equal: "hd 1" does not match.
    const std::string_view first = bytes.substr(0, bytes.find_first_of("\r\n"));
    return first == "hd";
}

std::string Entities(int32_t count)
{
    return std::to_string(count) + (count == 1 ? " entity" : " entities");
}

void PrintCounts(const Exchange& selection, const Exchange& answer)
{
    std::cout << std::left << std::setw(18) << "kind" << std::right << std::setw(10) << "selection"
              << std::setw(8) << "answer"
              << "\n";
    // A kind that neither side holds gets no row; one that only one side holds shows 0 for the
    // other. The widths repeat those of the heading, since setw lasts for one item only.
    jww::ForEachKind([&](jww::Kind kind) {
        if (selection.counts[kind] == 0 && answer.counts[kind] == 0) return;
        std::cout << std::left << std::setw(18) << kKindNames[kind] << std::right << std::setw(10)
                  << selection.counts[kind] << std::setw(8) << answer.counts[kind] << "\n";
    });
}

// What the user no longer has after the host has carried out an answer that
// begins with "hd": each kind of which the answer holds fewer than the
// selection did.
void PrintLost(const Exchange& selection, const Exchange& answer)
{
    std::ostringstream lost;
    jww::ForEachKind([&](jww::Kind kind) {
        // Compares numbers, not individual entities: 12 lines against 9 give "3 line", while a
        // line replaced by another line is no loss. A kind that grew gives a negative number and
        // is passed over.
        const int32_t fewer = selection.counts[kind] - answer.counts[kind];
        // A position above zero means that something is listed already; it decides on the comma
        // here and on the message below.
        if (fewer > 0) lost << (lost.tellp() > 0 ? ", " : "") << fewer << " " << kKindNames[kind];
    });
    if (lost.tellp() > 0)
        std::cout << "lost: fewer in the answer than in the selection: " << lost.str() << "\n";
    else
        std::cout << "lost: nothing; no kind has fewer entities in the answer\n";
}

void PrintUndecoded(std::string_view what, const Exchange& exchange)
{
    if (exchange.undecoded.count == 0) return;
    std::cout << "warning: " << exchange.undecoded.count << " bytes of the " << what
              << " did not decode in " << exchange.encoding << " (the first in line "
              << exchange.undecoded.firstLine << ")\n";
}

void Report(std::string_view selectionBytes, std::string_view answerBytes)
{
    const Exchange selection = Read(selectionBytes);
    std::cout << "selection: " << selection.encoding << ", " << Entities(selection.entities)
              << "\n";
    // Compared byte for byte before the answer is loaded, so a tool that writes back identical
    // bytes also counts as declining. The table and the warnings are then left out.
    if (answerBytes == selectionBytes) {
        std::cout << "answer: JWC_TEMP.TXT is as the host wrote it; the tool declined and the "
                     "drawing stays as it was\n";
        return;
    }
    const Exchange answer = Read(answerBytes);
    const bool deletes = BeginsWithDelete(answerBytes);
    std::cout << "answer: " << answer.encoding << ", "
              << (deletes ? "begins with \"hd\": the host deletes the " +
                                Entities(selection.entities) + " of the selection and draws the " +
                                Entities(answer.entities) + " of the answer"
                          : "no \"hd\": the host keeps the selection and adds the " +
                                Entities(answer.entities) + " of the answer")
              << "\n";
    PrintCounts(selection, answer);
    // Without "hd" the selection stays in the drawing, so fewer entities in the answer are no
    // loss.
    if (deletes) PrintLost(selection, answer);
    PrintUndecoded("selection", selection);
    PrintUndecoded("answer", answer);
}

int Run(const Arguments& arguments)
{
    // Read before anything is written, so an unreadable selection leaves the exchange file as it
    // was. The bytes are needed again after the run, for the comparison in Report.
    const std::optional<platform::FileBytes> selection =
        platform::ReadFileBytes(arguments.selection);
    if (!selection) return Refuse("cannot read " + Utf8(arguments.selection));
    // The name is appended directly, so FolderOf's result has to end in its separator.
    const std::u16string exchangeFile =
        platform::FolderOf(arguments.program) + std::u16string(jww::kExchangeFileName);
    if (const platform::SaveResult put = SaveBytes(exchangeFile, selection->view()); !put) {
        std::cerr << "jwc-run: cannot write " << Utf8(exchangeFile) << ": " << put.error << "\n";
        return kFailed;
    }

    const platform::ProgramEnd end = platform::RunProgram(arguments.program, {});
    const std::string name = Utf8(arguments.program);
    if (!end.started) {
        std::cerr << "jwc-run: cannot run " << name << ": " << end.cause << "\n";
        return kFailed;
    }
    // A status other than 0 does not end the run here: the answer is still read and reported.
    std::cout << "jwc-run: " << name << " ended with status " << end.exitCode
              << (end.cause.empty() ? "" : " (" + end.cause + ")") << "\n";

    const std::optional<platform::FileBytes> answer = platform::ReadFileBytes(exchangeFile);
    if (!answer) {
        std::cout << "answer: none; the tool left no " << Utf8(exchangeFile)
                  << " and the host would read nothing back\n";
        return kFailed;
    }
    Report(selection->view(), answer->view());
    // Copied after the report, so a failed copy does not suppress it, but the status is then 1
    // instead of the program's. An unchanged answer is copied as well.
    if (arguments.answer) {
        if (const platform::SaveResult kept = SaveBytes(*arguments.answer, answer->view()); !kept) {
            std::cerr << "jwc-run: cannot write " << Utf8(*arguments.answer) << ": " << kept.error
                      << "\n";
            return kFailed;
        }
    }
    return end.exitCode;
}

int RunJwc(const std::vector<std::u16string>& args)
{
    int status = 0;
    const std::optional<Arguments> arguments = Parse(args, status);
    // Parse sets the status on every path that returns nothing, so the initial 0 is never mistaken
    // for its result.
    return arguments ? Run(*arguments) : status;
}

}  // namespace

#ifdef _WIN32
// The wide entry point receives the arguments in UTF-16, which keeps file names that the ANSI code
// page cannot hold.
int wmain(int argc, wchar_t** argv)
#else
int main(int argc, char** argv)
#endif
{
    return RunJwc(platform::ProgramArguments(argc, argv));
}
