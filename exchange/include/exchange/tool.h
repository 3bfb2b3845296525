// What nearly every tool does around its own work: find the exchange file
// beside the program, choose how it is decoded and whether Esc may abort the
// output, and write the whole answer in one call that says what the answer
// could not carry.
#pragma once

#include "exchange/jww_gaibu.h"
#include "exchange/unwritten.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace jww {

// The name of the exchange file, in the folder of the tool's program file.
inline constexpr std::u16string_view kExchangeFileName = u"JWC_TEMP.TXT";

// The folder of the running program file, with its final separator
// ("C:\tools\" for "C:\tools\frame.exe"), from the system in full Unicode
// (argv[0] on Windows is in the ANSI code page).
std::u16string ProgramFolder();
// The exchange file that the host leaves beside the program:
// ProgramFolder() + kExchangeFileName.
std::u16string ExchangeFile();

// The ANSI code page that files without a byte-order mark are read and
// written in: the system's on Windows; on Linux the one that Windows uses for
// the locale's language (932 for Japanese), 1252 without one.
int AnsiCodePage();
// Reads and writes such files in `codePage` from now on (932 for a host in
// Japanese whatever the locale); false, with nothing changed, when the system
// has no conversion for it that keeps the file's ASCII commands as they are.
bool SetAnsiCodePage(int codePage);

// Whether holding Esc while S_EntAll or S_EntAllp runs aborts the output (on
// by default). On Windows the key state is the whole system's: a tool without
// a window of its own, or one run by a test, switches it off so that Esc
// pressed in another program cannot cut its answer short. Returns the setting
// it replaces; switched back on, the abort listens to what it listened to
// before.
bool SetEscAbort(bool enabled);

// "hd", then every entity of the store with its own attributes, polylines as
// the blocks they came in, added to the output buffer. False when Esc aborted
// the output, which empties the buffer, "hd" and every line before it
// included: saved, the empty buffer is the single line "hq", which has no
// "hd", so the host deletes nothing.
bool ComposeAnswer(TJGdata& jg);

// How ComposeAnswerInto ended.
enum class StreamOutcome {
    Written,   // the sink took the whole answer
    Aborted,   // Esc cut the output short: what the sink took is no answer
    NotTaken,  // the sink refused a part
};

struct StreamedAnswer {
    StreamOutcome outcome;
    int32_t lines;  // of the answer, as t_MemN would count them
};

// ComposeAnswer with the answer handed to `put` part by part while it is
// composed, the bytes that SaveTempFile would save, instead of kept: a large
// answer never waits in memory whole, and the buffer is left empty. Only a
// whole answer is one, so `put` goes to a place that can be taken back, such
// as the temporary file of platform::SaveFile. Characters that the ANSI
// code page cannot hold count in this thread's losses, as in a save.
StreamedAnswer ComposeAnswerInto(TJGdata& jg, const TextLines::Sink& put);

enum class AnswerOutcome {
    Saved,       // fn holds the whole answer
    Aborted,     // Esc cut the output short; fn is as it was
    SaveFailed,  // the answer could not be saved; fn is as a failed SaveTempFile leaves it
};

// What an answer could not carry back, besides its outcome. The host deletes
// the whole selection on "hd", so every count here is something that the
// user loses from the drawing, or a text that comes back changed.
struct AnswerReport {
    AnswerOutcome outcome = AnswerOutcome::Saved;
    // Entities of the store that no command writes: block insertions, and
    // shapes that the writers refuse as degenerate, by kind.
    UnwrittenEntities unwritten;
    // Bytes of the selection that did not decode (TJGdata::Undecoded).
    UndecodedBytes undecoded;
    // Characters of the answer that the ANSI code page cannot hold, saved as "?".
    std::size_t unencodedCharacters = 0;

    // Saved, and nothing lost or changed on the way.
    bool Whole() const
    {
        return outcome == AnswerOutcome::Saved && unwritten.Empty() && undecoded.count == 0 &&
               unencodedCharacters == 0;
    }
};

// The whole answer in one call, after the tool's own work (appends
// included): empties the output buffer, resets the change tracking
// (S_Init), composes the answer (ComposeAnswer) and saves it over `fn` in
// the encoding in which the selection arrived (SaveTempFile).
AnswerReport WriteAnswer(TJGdata& jg, const std::u16string& fn);

}  // namespace jww
