// What the answer cannot carry: each entity that the whole-store output
// leaves out is counted under its kind, and nothing else is.
#include "exchange/unwritten.h"

#include "support/store_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Each case is read into a fresh store and checked two ways: the count of losses taken from the
// store, and the lines the output then writes. Both must agree with the table, so the counter and
// the output cannot drift apart in what they leave out. Two further tests cover entities made of
// several lines, and entries whose kind was changed after reading.
struct Case {
    std::vector<std::string_view> lines;  // one entity, as the host writes it
    jww::Kind kind;
    bool written;  // whether the last line comes back in the answer
};

// Many kinds appear both written and lost, often one value apart. Size is judged with a tolerance:
// from 3 to 3.00000000001 is 1e-11 long and counts as no length. A text of only an ideographic
// space (E3 80 80) and a blank is lost too.
const Case kCases[] = {
    {{"0 0 10 0"}, jww::kKindLine, true},
    {{"0 0 0 0"}, jww::kKindLine, false},
    {{"3 4 3.00000000001 4"}, jww::kKindLine, false},
    {{"ci 5 5 1"}, jww::kKindCircle, true},
    {{"ci 5 5 0"}, jww::kKindCircle, false},
    {{"ci 5 5 1 0 90 1 0"}, jww::kKindArc, true},
    {{"ci 5 5 0 0 90 1 0"}, jww::kKindArc, false},
    {{"ci 5 5 1 0 90 0 0"}, jww::kKindArc, false},
    {{"ch 0 0 5 0 \"abc"}, jww::kKindText, true},
    {{"ch 0 0 5 0 \"\xE3\x80\x80 "}, jww::kKindText, false},
    {{"ch 0 0 0 0 \"abc"}, jww::kKindText, false},
    {{"BL 5 5 part"}, jww::kKindBlock, false},
    {{"sl 0 0 10 0"}, jww::kKindSolid2, true},
    {{"sl 1 1 1 1"}, jww::kKindSolid2, false},
    {{"sl 0 0 10 0 10 10"}, jww::kKindSolid3, true},
    {{"sl 0 0 10 0 0 0"}, jww::kKindSolid3, false},
    {{"sl 0 0 10 0 10 10 0 10"}, jww::kKindSolid4, true},
    {{"sl 0 0 10 0 0.00000000005 0 10 10"}, jww::kKindSolid4, false},
    {{"sc 0 0 5 1 0 0 90 0"}, jww::kKindSolidC, true},
    {{"sc 0 0 5 1 0 0 90 7"}, jww::kKindSolidC, false},
    {{"se 0 0 5 1 0 0 90 5"}, jww::kKindSolidE, false},
    {{"so 0 0 5 1 0 0 90 2"}, jww::kKindSolidO, true},
    {{"so 0 0 5 1 0 0 90 5"}, jww::kKindSolidO, false},
    {{"sg 0 0 5 1 0 0 90 0"}, jww::kKindSolidG, false},
};

std::vector<std::string> Answer(TJGdata& jg)
{
    jg.S_Init();
    jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    return BufferLines(jg);
}

TEST(Unwritten, EachEntityThatTheAnswerLeavesOutCountsUnderItsKind)
{
    for (const Case& c : kCases) {
        const std::string name(c.lines.back());
        TJGdata jg;
        ReadLines(jg, c.lines);
        // A lost entity is still stored as one entry, so the loss below comes from the output and
        // not from the reading.
        ASSERT_EQ(jg.EntN, 1) << name;
        ASSERT_EQ(jg.EntNo[0].yn, c.kind) << name;

        jww::UnwrittenEntities expected;
        if (!c.written) expected.byKind[c.kind] = 1;
        // The whole tally is compared, so a count under a wrong kind fails as well.
        EXPECT_EQ(jww::CountUnwritten(jg), expected) << name;

        const std::vector<std::string> answer = Answer(jg);
        EXPECT_EQ(std::ranges::count(answer, name) == 1, c.written) << name;
    }
}

// A dimension is written as "msg", its segment and its text.
TEST(Unwritten, ADimensionWithoutLengthIsLost)
{
    for (const bool degenerate : {false, true}) {
        TJGdata jg;
        ReadLines(jg, {"msg", degenerate ? "0 -5 0 -5" : "0 -5 100 -5", "cs 40 -4 1 0 \"100"});
        ASSERT_EQ(jg.EntDimN, 1);
        // With both ends at 0 -5 the segment has no length, and the whole dimension counts once
        // under its own kind.
        EXPECT_EQ(jww::CountUnwritten(jg).byKind[jww::kKindDim], degenerate ? 1 : 0);
        EXPECT_EQ(std::ranges::count(Answer(jg), "msg") == 0, degenerate);
    }
}

// Polyline members go out in a second pass, and withdrawn entries not at all.
TEST(Unwritten, CountsOverTheWholeOrderListWithPolylinesAndWithdrawnEntries)
{
    TJGdata jg;
    ReadLines(jg, {"BL 0 0 a", "pl", "0 0 10 0", "10 0 10 0", "10 0 10 10", "#", "pt 1 1",
                   "BL 1 1 b", "ci 0 0 0"});
    // The last entry is the circle of radius 0, which would count as lost if it were not
    // withdrawn.
    jg.EntNo[static_cast<std::size_t>(jg.EntN - 1)].yn = jww::kKindRemoved;

    const jww::UnwrittenEntities unwritten = jww::CountUnwritten(jg);

    jww::UnwrittenEntities expected;
    expected.byKind[jww::kKindBlock] = 2;
    // The two insertions stand on either side of the polyline, whose middle segment, 10 0 to 10 0,
    // is the one lost line: 2 + 1 = 3.
    expected.byKind[jww::kKindLine] = 1;
    EXPECT_EQ(unwritten, expected);
    EXPECT_EQ(unwritten.Total(), 3);
    EXPECT_FALSE(unwritten.Empty());
    EXPECT_TRUE(jww::CountUnwritten(TJGdata{}).Empty());
}

}  // namespace
