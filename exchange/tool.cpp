// The calls around a tool's own work, over the platform layer and the store.
#include "exchange/tool.h"

#include "format.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/key_state.h"
#include "platform/path.h"
#include "platform/text_file.h"

namespace jww {

namespace {

bool EscKeyIgnored()
{
    return false;
}

// Polylines go back as the blocks they came in, after the other entities.
void SendAnswer(TJGdata& jg)
{
    jg.SendMem(keyword::kDelete);
    jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
}

// A buffer with lines of its own, or a code page that does not keep ASCII
// as it is, cannot stream: the answer is composed whole, then written.
StreamedAnswer ComposeThenWrite(TJGdata& jg, const TextLines::Sink& put)
{
    if (!ComposeAnswer(jg)) return {StreamOutcome::Aborted, 0};
    const bool taken = jg.t_Mem.WriteTo(jg.t_Mem.size(), jg.MojiCode, put);
    const StreamedAnswer answer{taken ? StreamOutcome::Written : StreamOutcome::NotTaken,
                                jg.t_MemN};
    jg.StopJwwGaibu();
    return answer;
}

}  // namespace

std::u16string ProgramFolder()
{
    return platform::FolderOf(platform::ProgramPath());
}

std::u16string ExchangeFile()
{
    return ProgramFolder() + std::u16string(kExchangeFileName);
}

int AnsiCodePage()
{
    return platform::AnsiCodePage();
}

bool SetAnsiCodePage(int codePage)
{
    if (!platform::IsCodePageAvailable(codePage)) return false;
    platform::SetAnsiCodePage(codePage);
    return true;
}

bool SetEscAbort(bool enabled)
{
    // What the abort listened to before it was switched off (the keyboard,
    // or a test's probe), to listen to again when it is switched back on.
    static platform::KeyProbe listenedTo = nullptr;
    const platform::KeyProbe replaced = platform::SetEscKeyProbe(EscKeyIgnored);
    const bool wasEnabled = replaced != EscKeyIgnored;
    if (wasEnabled) listenedTo = replaced;
    if (enabled) platform::SetEscKeyProbe(listenedTo);
    return wasEnabled;
}

bool ComposeAnswer(TJGdata& jg)
{
    const int32_t first = jg.t_MemN;
    SendAnswer(jg);
    // Esc empties the buffer, "hd" and every line before it included.
    return jg.t_MemN > first && jg.t_Mem[static_cast<std::size_t>(first)] == keyword::kDelete;
}

StreamedAnswer ComposeAnswerInto(TJGdata& jg, const TextLines::Sink& put)
{
    if (!jg.t_Mem.StreamTo(put, jg.MojiCode)) return ComposeThenWrite(jg, put);
    SendAnswer(jg);
    // Esc empties the buffer, which drops the lines that went.
    const TextLines::StreamEnd end = jg.t_Mem.EndStream();
    jg.t_MemN = 0;
    if (end.dropped) return {StreamOutcome::Aborted, 0};
    if (end.unencodedCharacters > 0)
        platform::TallyLater(platform::TextLosses{.unencodedCharacters = end.unencodedCharacters});
    return {end.taken ? StreamOutcome::Written : StreamOutcome::NotTaken,
            static_cast<int32_t>(end.lines)};
}

AnswerReport WriteAnswer(TJGdata& jg, const std::u16string& fn)
{
    AnswerReport report;
    report.unwritten = CountUnwritten(jg);
    report.undecoded = jg.Undecoded;
    jg.StopJwwGaibu();
    jg.S_Init();
    if (!ComposeAnswer(jg)) {
        report.outcome = AnswerOutcome::Aborted;
        return report;
    }
    const platform::TextLossTally tally;
    if (!jg.SaveTempFile(fn)) report.outcome = AnswerOutcome::SaveFailed;
    report.unencodedCharacters = tally.losses().unencodedCharacters;
    return report;
}

}  // namespace jww
