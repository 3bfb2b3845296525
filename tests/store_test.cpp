#include "exchange/jww_gaibu.h"
#include "exchange/visit.h"
#include "growth.h"
#include "support/store_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

const TJwwEntAttr kDefaultAttr{0, 0, 0, 1, 1, 0, 0};

// Every count of the store with its array's length, by name.
struct CountAndLength {
    std::string name;
    int32_t count;
    std::size_t length;
};

std::vector<CountAndLength> AllArrays(const TJGdata& jg)
{
    std::vector<CountAndLength> arrays{{"EntNo", jg.EntN, jg.EntNo.size()}};
    jww::VisitEveryKind(jg, [&](int32_t count, const auto& array, auto kind) {
        arrays.push_back({"kind " + std::to_string(kind), count, array.size()});
    });
    arrays.push_back({"t_Mem", jg.t_MemN, jg.t_Mem.size()});
    arrays.push_back({"t_PLine", jg.t_PLineN, jg.t_PLine.size()});
    return arrays;
}

// The working attributes and change flags of a fresh or reset store, as the
// appends, the reader and the writers hand them on. Each probe changes only
// what the later ones do not look at.
void ExpectInitialWorkingState(TJGdata& jg)
{
    EXPECT_EQ(AppendedLine(jg).att, kDefaultAttr);
    EXPECT_EQ(AppendedPoint(jg).att.Col, 1);
    EXPECT_EQ(AppendedSolid(jg).Color, 0);
    const TJwwEntText text = AppendedText(jg);
    EXPECT_EQ(text.cn, 1);
    EXPECT_EQ(text.cc, 0);
    EXPECT_EQ(text.fo, u"<ＭＳ ゴシック>");

    // The flags of what the reader does not take as current force a write
    // of the value already in force.
    jg.S_Mbs(0);
    jg.S_Font(u"<ＭＳ ゴシック>");
    jg.S_PCol(1, 0);
    EXPECT_EQ(BufferLines(jg), (std::vector<std::string>{"cc0", "cn\"$<ＭＳ ゴシック>", "pn1"}));

    // Neither polyline nor dimension mode, and no polyline numbered yet.
    ReadLines(jg, {"0 0 1 0", "pl", "0 0 2 0"});
    ASSERT_EQ(jg.EntLineN, 3);
    EXPECT_EQ(jg.EntLine[1].CrvNo, 0);
    EXPECT_EQ(jg.EntLine[2].CrvNo, 1);

    const TJwwEntText free = FreeSizeInForce(jg);
    EXPECT_EQ((std::array{free.mw, free.mh, free.md}), (std::array{2.0, 2.0, 0.0}));
    EXPECT_EQ(free.att.Col, 1);

    // The reader takes the first value of each attribute as current; "cn0"
    // above was the first text size.
    ReadLines(jg, {"lg3", "ly4", "lc10 0", "lt6", "lw7"});
    EXPECT_EQ((std::array{jg.CurLGrp, jg.CurLay, jg.CurCol, jg.CurLtp, jg.CurWid, jg.CurMjs}),
              (std::array{3, 4, 10, 6, 7, 0}));
    // Pen colour 10 is in force with solid colour 0, yet the solid colour
    // was never written.
    jg.StopJwwGaibu();
    jg.S_SCol(0);
    EXPECT_EQ(BufferLines(jg), std::vector<std::string>{"lc10 0"});
}

void ExpectInitialState(TJGdata& jg)
{
    for (const auto& array : AllArrays(jg)) {
        EXPECT_EQ(array.count, 0) << array.name;
        EXPECT_EQ(array.length, 0u) << array.name;
    }
    EXPECT_FALSE(jg.MojiCode);
    EXPECT_FALSE(jg.Zusun);
    EXPECT_FALSE(jg.WidF);
    EXPECT_EQ(jg.Jikukaku, 0);
    EXPECT_EQ(jg.ZumenFile, u"");
    EXPECT_TRUE(
        std::all_of(jg.LGrpScale.begin(), jg.LGrpScale.end(), [](double s) { return s == 1.0; }));
    EXPECT_EQ(jg.ZumenXsize, 1189.0);
    EXPECT_EQ(jg.ZumenYsize, 841.0);
    for (const TJwwMojisyu& kind : jg.Mojisyu) {
        EXPECT_EQ(kind.w, 3.0);
        EXPECT_EQ(kind.h, 3.0);
        EXPECT_EQ(kind.d, 0.0);
        EXPECT_EQ(kind.col, 2);
    }
    EXPECT_EQ(jg.AreaX1, 0);
    EXPECT_EQ(jg.AreaY2, 0);
    EXPECT_EQ(
        (std::array{jg.CurLGrp, jg.CurLay, jg.CurCol, jg.CurLtp, jg.CurWid, jg.CurMjs, jg.CurMjsC}),
        (std::array{0, 0, 1, 1, 0, 1, 1}));
    EXPECT_EQ((std::array{jg.CurMjsW, jg.CurMjsH, jg.CurMjsD}), (std::array{2.0, 2.0, 0.0}));
    EXPECT_EQ(jg.CurFont, u"");
    EXPECT_TRUE(
        std::all_of(jg.LGrpStat.begin(), jg.LGrpStat.end(), [](int32_t s) { return s == 0; }));
    EXPECT_TRUE(
        std::all_of(jg.LayStat.begin(), jg.LayStat.end(), [](int32_t s) { return s == 0; }));
    EXPECT_TRUE(
        std::all_of(jg.LGrpName.begin(), jg.LGrpName.end(), [](auto& n) { return n.empty(); }));
    EXPECT_TRUE(
        std::all_of(jg.LayName.begin(), jg.LayName.end(), [](auto& n) { return n.empty(); }));
    EXPECT_TRUE(std::all_of(jg.IPoints.begin(), jg.IPoints.end(), [](const TJwwIndPoint& p) {
        return !p.flg && p.x == 0 && p.y == 0 && p.sta == 0;
    }));
    EXPECT_EQ(jg.IPointN, 0);
    EXPECT_EQ(jg.EntSunLine.att, kDefaultAttr);
    EXPECT_EQ((std::array{jg.EntSunLine.x1, jg.EntSunLine.y1, jg.EntSunLine.x2, jg.EntSunLine.y2}),
              (std::array{0.0, 0.0, 1.0, 0.0}));
    EXPECT_EQ(jg.EntSunLine.CrvNo, 0);
    EXPECT_EQ(jg.aCol, 0);
    EXPECT_EQ(jg.aSCol, 0);

    ExpectInitialWorkingState(jg);
}

TEST(Store, StartsEmptyWithTheDefaultSettings)
{
    TJGdata jg;
    ExpectInitialState(jg);
    EXPECT_TRUE(std::all_of(jg.RGB.begin(), jg.RGB.end(), [](int32_t v) { return v == 0; }));
}

TEST(Store, DataInitResetsEverythingButTheColourTable)
{
    TJGdata jg;
    jg.A_Circle(0, 0, 1);
    jg.A_Ten(1, 2);
    jg.SendMem(u"hd");
    jg.ZumenFile = u"a.jww";
    jg.LGrpScale[3] = 50;
    jg.Mojisyu[9].col = 7;
    jg.LayName[255] = u"壁";
    jg.IPoints[1] = {true, 1, 2, 3};
    jg.IPointN = 1;
    jg.EntSunLine.x2 = 9;
    jg.CurFont = u"x";
    jg.RGB[0] = 0x123456;
    ReadLines(jg, {"lg2", "ly3", "lc5", "lt4", "lw6", "cn\"$y", "cn0 1 1 1 3", "cc4", "pn6",
                   "lc10 77", "z1", "hhp3", "pl", "msg"});
    jg.S_Mbs(3);
    jg.S_Font(u"z");
    jg.S_PCol(2, 0);
    jg.S_SCol(5);

    jg.DataInit();
    ExpectInitialState(jg);
    EXPECT_EQ(jg.RGB[0], 0x123456);
}

TEST(Store, DataFreeReleasesTheArraysAndKeepsTheCounts)
{
    TJGdata jg;
    jg.A_Circle(0, 0, 1);
    jg.SendMem(u"hd");
    jg.DataFree();
    EXPECT_EQ(jg.EntN, 1);
    EXPECT_EQ(jg.EntCircN, 1);
    EXPECT_EQ(jg.t_MemN, 1);
    for (const auto& array : AllArrays(jg)) EXPECT_EQ(array.length, 0u) << array.name;
    jg.DataInit();
    jg.A_Circle(0, 0, 1);
    EXPECT_EQ(jg.EntCircN, 1);
}

// Kinds

// Every table by kind derives from the range kKindLine to kKindLast, and
// VisitKind names every kind of Kind: a kind added with its case but
// without moving the range, or the other way round, fails here.
TEST(Kinds, TheRangeIsWhatVisitKindVisitsEachWithAnArrayOfItsOwn)
{
    TJGdata jg;
    std::vector<int32_t> visited;
    std::set<const void*> arrays;
    for (int32_t yn = jww::kKindRemoved - 1; yn <= jww::kKindLast + 2; ++yn) {
        jww::VisitKind(jg, yn, [&](const int32_t& count, const auto& array, auto kind) {
            EXPECT_EQ(kind, yn);
            visited.push_back(yn);
            arrays.insert(&array);
            arrays.insert(&count);
        });
    }
    std::vector<int32_t> range;
    jww::ForEachKind([&](jww::Kind kind) { range.push_back(kind); });
    EXPECT_EQ(visited, range);
    EXPECT_EQ(range.front(), jww::kKindLine);
    EXPECT_EQ(range.size() + 1, jww::kKindCodes);
    EXPECT_EQ(arrays.size(), 2 * range.size());
}

// Growth

// Room comes a block of 1000 at a time; elements are made only up to the
// count, so that a small store touches no memory for room it does not use.
TEST(GrowByOne, ReservesInBlocksOfAThousandAndMakesOnlyWhatItCounts)
{
    std::vector<int32_t> array;
    int32_t count = 0;
    GrowByOne(count, array) = 1;
    EXPECT_EQ(array.size(), 1u);
    EXPECT_GE(array.capacity(), 1000u);
    const int32_t* block = array.data();
    for (int32_t i = 2; i <= 1000; ++i) GrowByOne(count, array) = i;
    EXPECT_EQ(array.size(), 1000u);
    EXPECT_EQ(array.data(), block) << "the 1000th append must not reallocate";
    GrowByOne(count, array) = 1001;
    EXPECT_EQ(count, 1001);
    EXPECT_EQ(array.size(), 1001u);
    EXPECT_GE(array.capacity(), 2000u);
    for (int32_t i = 0; i < 1001; ++i) ASSERT_EQ(array[static_cast<std::size_t>(i)], i + 1);
}

TEST(GrowByOne, StaysInsideAnArrayCutToItsCount)
{
    std::vector<int32_t> array{1, 2, 3};
    int32_t count = 3;
    GrowByOne(count, array) = 4;
    EXPECT_EQ(count, 4);
    EXPECT_EQ(array, (std::vector<int32_t>{1, 2, 3, 4}));

    // Emptied under its count, as after DataFree.
    array.clear();
    GrowByOne(count, array) = 5;
    EXPECT_EQ(count, 5);
    EXPECT_GE(array.size(), 5u);
    EXPECT_EQ(array[4], 5);
}

// Order list and attributes

TEST(Store, OrderListKeepsArrivalOrderWithIndicesPerKind)
{
    TJGdata jg;
    jg.A_Circle(0, 0, 1);
    jg.A_Line(0, 0, 1, 1);
    jg.A_Circle(5, 5, 2);
    jg.A_Ten(3, 3);
    ASSERT_EQ(jg.EntN, 4);
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {jww::kKindCircle, 0}, {jww::kKindLine, 0}, {jww::kKindCircle, 1}, {jww::kKindPoint, 0}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(jg.EntNo[i].yn, expected[i].first) << i;
        EXPECT_EQ(jg.EntNo[i].no, expected[i].second) << i;
    }
    EXPECT_EQ(jg.EntCirc[1].cr, 2);
    EXPECT_GE(jg.EntNo.capacity(), 1000u);
    EXPECT_GE(jg.EntCirc.capacity(), 1000u);
}

TEST(Store, OrderListGrowsPastItsFirstBlock)
{
    TJGdata jg;
    for (int32_t i = 0; i < 1001; ++i) jg.A_Mark(i, 0, 1, 0, 0);
    EXPECT_EQ(jg.EntN, 1001);
    EXPECT_GE(jg.EntNo.capacity(), 2000u);
    EXPECT_EQ(jg.EntNo[1000].yn, jww::kKindMark);
    EXPECT_EQ(jg.EntNo[1000].no, 1000);
}

TEST(Store, AppendedEntitiesTakeTheWorkingAttributes)
{
    TJGdata jg;
    jg.A_Circle(0, 0, 1);
    EXPECT_EQ(jg.EntCirc[0].att, kDefaultAttr);

    ReadLines(jg, {"hhp7", "lgF", "lyE", "lc9", "lt5", "lw3", "z1", "z2", "z3", "z4", "z5"});
    const TJwwEntAttr working{7, 15, 14, 9, 5, 3, 31};
    jg.A_Circle(0, 0, 1);
    EXPECT_EQ(jg.EntCirc[1].att, working);
}

TEST(Store, CopyEntAttrCopiesAllSevenFields)
{
    TJGdata jg;
    const TJwwEntAttr source{12, 3, 4, 5, 6, 7, 16};
    TJwwEntAttr target;
    jg.CopyEntAttr(target, source);
    EXPECT_EQ(target, source);
    EXPECT_EQ(target.IPNo, 12);
}

}  // namespace
