/*
 * Drives a store and copies out what the tests compare. The Appended functions and FreeSizeInForce
 * add to the store and take its newest entity through Last, which goes by the store's own counter.
 * FreeSizeInForce reaches the store through ReadLines, the route of an exchange file.
 */
#include "support/store_view.h"

#include "exchange/visit.h"
#include "support/text.h"

#include <gtest/gtest.h>

std::vector<std::string> BufferLines(const TJGdata& jg)
{
    std::vector<std::string> lines;
    for (int32_t i = 0; i < jg.t_MemN; ++i)
        lines.push_back(U8(jg.t_Mem[static_cast<std::size_t>(i)]));
    return lines;
}

void WriteStartingAttributes(TJGdata& jg)
{
    jg.S_LGrp(0);
    jg.S_Lay(0);
    jg.S_Col(1, 0);
    jg.S_Ltp(1, 0);
    jg.S_Wid(0);
    jg.S_Mjs(1, 2, 2, 0, 1, 0);
    jg.S_Mbs(0);
    jg.S_Font(u"<ＭＳ ゴシック>");
    jg.S_PCol(1, 0);
}

const TJwwEntAttr& AttOf(const TJGdata& jg, const TJwwEntNo& entry)
{
    const TJwwEntAttr* att = nullptr;
    jww::VisitEntry(jg, entry, [&att](const auto& record, auto) { att = &record.att; });
    if (att != nullptr) return *att;
    ADD_FAILURE() << "no entity behind kind " << entry.yn << ", index " << entry.no;
    return jg.EntSunLine.att;
}

void ReadLines(TJGdata& jg, const std::vector<std::string_view>& lines)
{
    std::string file = "\xEF\xBB\xBF";
    for (std::string_view line : lines) file.append(line).append("\r\n");
    // MojiCode is put back after the read, so a value that the read sets does not outlast this
    // call.
    const bool utf8 = jg.MojiCode;
    jg.OpenTempText(file);
    jg.MojiCode = utf8;
}

namespace {

template <class Record>
Record Last(int32_t count, const std::vector<Record>& array)
{
    // With a count of 0 the subtraction wraps to the largest index, and at() throws instead of
    // reading outside the array.
    return array.at(static_cast<std::size_t>(count) - 1);
}

}  // namespace

TJwwEntLine AppendedLine(TJGdata& jg)
{
    jg.A_Line(0, 0, 1, 0);
    return Last(jg.EntLineN, jg.EntLine);
}

TJwwEntPnt AppendedPoint(TJGdata& jg)
{
    jg.A_Ten(0, 0);
    return Last(jg.EntPntN, jg.EntPnt);
}

TJwwEntSld2 AppendedSolid(TJGdata& jg)
{
    jg.A_Solid2(0, 0, 1, 0);
    return Last(jg.EntSld2N, jg.EntSld2);
}

TJwwEntText AppendedText(TJGdata& jg)
{
    jg.A_Text(0, 0, 0, 1, 0, u"t");
    return Last(jg.EntTextN, jg.EntText);
}

TJwwEntText FreeSizeInForce(TJGdata& jg)
{
    ReadLines(jg, {"cn0", "ch 0 0 1 0 \"t"});
    return Last(jg.EntTextN, jg.EntText);
}
