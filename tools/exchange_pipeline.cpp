#include "tools/exchange_pipeline.h"

#include "exchange/threads.h"
#include "exchange/tool.h"
#include "exchange/unwritten.h"
#include "exchange/visit.h"
#include "format.h"
#include "platform/text_file.h"

#include <array>
#include <cstddef>

namespace fuzzing {

namespace {

struct KindExtent {
    int32_t count = 0;
    std::size_t length = 0;
};

// Count and array length of every kind code; kind 0 has no array.
std::array<KindExtent, jww::kKindCodes> Extents(const TJGdata& jg)
{
    std::array<KindExtent, jww::kKindCodes> extents{};
    jww::VisitEveryKind(jg, [&](int32_t count, const auto& array, auto kind) {
        extents[kind] = {count, array.size()};
    });
    return extents;
}

bool Within(int32_t count, std::size_t length)
{
    return count >= 0 && static_cast<std::size_t>(count) <= length;
}

// Entities that the whole-store output writes: every entry of the order list
// but the removed ones and those that the answer cannot carry, which the
// dialog asks about before it answers.
int32_t WrittenEntities(const TJGdata& jg)
{
    int32_t entries = 0;
    for (int32_t i = 0; i < jg.EntN; ++i)
        entries += jg.EntNo[static_cast<std::size_t>(i)].yn != jww::kKindRemoved;
    return entries - jww::CountUnwritten(jg).Total();
}

void WriteStore(TJGdata& jg, Output output)
{
    if (output == Output::EntAll)
        jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    else
        jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
}

// Loads `input` into `jg` and returns the bytes that the tool would save as
// its answer without converting anything; the store is left for a look. The
// save's own file handling does not depend on the content, so the answer
// stays in memory.
std::string Answer(TJGdata& jg, std::string_view input, Output output)
{
    jg.OpenTempText(input);
    jg.S_Init();
    jg.SendMem(keyword::kDelete);
    WriteStore(jg, output);
    return platform::EncodeLines(jww::TextLines::InOrder(jg.t_Mem), jg.t_Mem.size(), jg.MojiCode);
}

// The bytes that the save writes from the buffer as its lines are kept,
// which must be those of the lines encoded anew.
std::string Saved(const TJGdata& jg)
{
    std::string bytes;
    jg.t_Mem.WriteTo(jg.t_Mem.size(), jg.MojiCode, [&bytes](std::string_view part) {
        bytes += part;
        return true;
    });
    return bytes;
}

// The answer of the polylines' output as the converter writes it: streamed
// while it is composed.
std::string Streamed(std::string_view input)
{
    TJGdata jg;
    jg.OpenTempText(input);
    jg.S_Init();
    std::string bytes;
    jww::ComposeAnswerInto(jg, [&bytes](std::string_view part) {
        bytes += part;
        return true;
    });
    return bytes;
}

std::vector<std::u16string> Lines(const TJGdata& jg)
{
    std::vector<std::u16string> lines;
    for (std::size_t i = 0; i < jg.t_Mem.size(); ++i) lines.emplace_back(jg.t_Mem[i]);
    return lines;
}

}  // namespace

std::string StoreFault(const TJGdata& jg)
{
    if (!Within(jg.EntN, jg.EntNo.size())) return "order list count beyond its array";
    if (!Within(jg.t_MemN, jg.t_Mem.size())) return "output buffer count beyond its array";
    if (!Within(jg.t_PLineN, jg.t_PLine.size())) return "polyline buffer count beyond its array";
    const std::array<KindExtent, jww::kKindCodes> extents = Extents(jg);
    for (std::size_t kind = jww::kKindLine; kind < extents.size(); ++kind) {
        if (!Within(extents[kind].count, extents[kind].length))
            return "count of kind " + std::to_string(kind) + " beyond its array";
    }
    for (int32_t i = 0; i < jg.EntN; ++i) {
        const TJwwEntNo& entry = jg.EntNo[static_cast<std::size_t>(i)];
        if (entry.yn < 0 || entry.yn >= static_cast<int32_t>(extents.size()))
            return "order list entry " + std::to_string(i) + " of unknown kind";
        if (entry.yn != jww::kKindRemoved &&
            (entry.no < 0 || entry.no >= extents[static_cast<std::size_t>(entry.yn)].count))
            return "order list entry " + std::to_string(i) + " points past its kind";
    }
    return {};
}

std::string LoadFault(std::string_view input)
{
    TJGdata jg;
    jg.OpenTempText(input);
    return StoreFault(jg);
}

std::string RoundTripFault(std::string_view input, Output output)
{
    // One thread and two read and write alike; a build that shares even the
    // smallest file between threads puts the second to work here.
    jww::SetThreadCount(1);
    TJGdata alone;
    const std::string aloneAnswer = Answer(alone, input, output);
    jww::SetThreadCount(2);
    TJGdata first;
    const std::string firstAnswer = Answer(first, input, output);
    if (std::string fault = StoreFault(first); !fault.empty()) return "after output: " + fault;
    if (firstAnswer != aloneAnswer) return "two threads answer otherwise than one";
    if (Saved(first) != firstAnswer) return "the buffer saves otherwise than its lines";
    if (output == Output::EntAllp && Streamed(input) != firstAnswer)
        return "the streamed answer differs from the buffer's";

    TJGdata second;
    const std::string secondAnswer = Answer(second, firstAnswer, output);
    if (std::string fault = StoreFault(second); !fault.empty()) return "answer: " + fault;
    // Each entity is written as one entity line, or counted as one that the
    // answer cannot carry: nothing disappears uncounted.
    if (second.EntN != WrittenEntities(first))
        return "the answer holds other entities than the store less those it cannot carry";

    // What the reader and the writers agree on settles after one round: the
    // first answer may still drop degenerate entities, and with them the
    // layer that the next answer names as current; after that every answer
    // is the one before it.
    TJGdata third;
    const std::string thirdAnswer = Answer(third, secondAnswer, output);
    TJGdata fourth;
    Answer(fourth, thirdAnswer, output);
    if (Lines(fourth) != Lines(third)) return "the answer changes from one round trip to the next";
    return {};
}

}  // namespace fuzzing
