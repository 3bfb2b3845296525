#include "tools/exchange_pipeline.h"

#include <array>
#include <cstddef>

namespace fuzzing {

namespace {

struct KindExtent {
    int32_t count = 0;
    std::size_t length = 0;
};

template <class Record>
KindExtent ExtentOf(int32_t count, const std::vector<Record>& array)
{
    return {count, array.size()};
}

// Count and array length of every kind code; kind 0 has no array.
std::array<KindExtent, 16> Extents(const TJGdata& jg)
{
    return {KindExtent{},
            ExtentOf(jg.EntLineN, jg.EntLine),
            ExtentOf(jg.EntCircN, jg.EntCirc),
            ExtentOf(jg.EntArcN, jg.EntArc),
            ExtentOf(jg.EntTextN, jg.EntText),
            ExtentOf(jg.EntPntN, jg.EntPnt),
            ExtentOf(jg.EntMarkN, jg.EntMark),
            ExtentOf(jg.EntDimN, jg.EntDim),
            ExtentOf(jg.EntBlkN, jg.EntBlk),
            ExtentOf(jg.EntSld2N, jg.EntSld2),
            ExtentOf(jg.EntSld3N, jg.EntSld3),
            ExtentOf(jg.EntSld4N, jg.EntSld4),
            ExtentOf(jg.EntSldCN, jg.EntSldC),
            ExtentOf(jg.EntSldEN, jg.EntSldE),
            ExtentOf(jg.EntSldON, jg.EntSldO),
            ExtentOf(jg.EntSldGN, jg.EntSldG)};
}

bool Within(int32_t count, std::size_t length)
{
    return count >= 0 && static_cast<std::size_t>(count) <= length;
}

// Entities that the whole-store output writes: all but removed entries and
// block insertions.
int32_t WrittenKinds(const TJGdata& jg)
{
    int32_t written = 0;
    for (int32_t i = 0; i < jg.EntN; ++i) {
        const int32_t yn = jg.EntNo[static_cast<std::size_t>(i)].yn;
        written += yn != kKindRemoved && yn != kKindBlock;
    }
    return written;
}

void WriteStore(TJGdata& jg, Output output)
{
    if (output == Output::EntAll)
        jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    else
        jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
}

// Loads `input` and saves to `answer` what the tool would answer without
// converting anything; the store is left for a look.
void Answer(TJGdata& jg, const std::u16string& input, const std::u16string& answer, Output output)
{
    jg.OpenTempFile(input);
    jg.S_Init();
    jg.SendMem(u"hd");
    WriteStore(jg, output);
    jg.SaveTempFile(answer);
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
    const std::array<KindExtent, 16> extents = Extents(jg);
    for (std::size_t kind = 1; kind < extents.size(); ++kind) {
        if (!Within(extents[kind].count, extents[kind].length))
            return "count of kind " + std::to_string(kind) + " beyond its array";
    }
    for (int32_t i = 0; i < jg.EntN; ++i) {
        const TJwwEntNo& entry = jg.EntNo[static_cast<std::size_t>(i)];
        if (entry.yn < 0 || entry.yn >= static_cast<int32_t>(extents.size()))
            return "order list entry " + std::to_string(i) + " of unknown kind";
        if (entry.yn != kKindRemoved &&
            (entry.no < 0 || entry.no >= extents[static_cast<std::size_t>(entry.yn)].count))
            return "order list entry " + std::to_string(i) + " points past its kind";
    }
    return {};
}

std::string LoadFault(const std::u16string& input)
{
    TJGdata jg;
    jg.OpenTempFile(input);
    return StoreFault(jg);
}

std::string RoundTripFault(const std::u16string& input, const std::u16string& answer, Output output)
{
    TJGdata first;
    Answer(first, input, answer, output);
    if (std::string fault = StoreFault(first); !fault.empty()) return "after output: " + fault;

    TJGdata second;
    Answer(second, answer, answer, output);
    if (std::string fault = StoreFault(second); !fault.empty()) return "answer: " + fault;
    // Each entity is written as one entity line or not at all.
    if (second.EntN > WrittenKinds(first)) return "the answer holds more entities than the store";

    // What the reader and the writers agree on settles after one round: the
    // first answer may still drop degenerate entities, and with them the
    // layer that the next answer names as current; after that every answer
    // is the one before it.
    TJGdata third;
    Answer(third, answer, answer, output);
    TJGdata fourth;
    Answer(fourth, answer, answer, output);
    if (Lines(fourth) != Lines(third)) return "the answer changes from one round trip to the next";
    return {};
}

}  // namespace fuzzing
