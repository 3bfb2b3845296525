// A selection loaded, written back whole and loaded again gives the same
// entities, in the same order, with everything that the answer carries; what
// it cannot carry is checked as such.
#include "support/scoped_state.h"
#include "support/temp_dir.h"
#include "support/text.h"

#include "exchange/jww_gaibu.h"
#include "exchange/visit.h"
#include "tools/selection_generator.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <string>
#include <vector>

namespace {

// ---- What the answer carries of each entity, as comparable text

std::string Num(double v)
{
    std::array<char, 32> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v).ptr;
    return std::string(buffer.data(), end);
}

class Carried {
public:
    explicit Carried(bool widths) : widths_(widths) {}

    Carried& Add(const char* name, int32_t v)
    {
        text_ += std::string(" ") + name + "=" + std::to_string(v);
        return *this;
    }
    Carried& Add(double v)
    {
        text_ += " " + Num(v);
        return *this;
    }
    Carried& Add(std::u16string_view s)
    {
        text_ += " \"" + U8(s) + "\"";
        return *this;
    }
    Carried& Place(const TJwwEntAttr& att) { return Add("lg", att.LGrp).Add("ly", att.Lay); }
    Carried& Width(const TJwwEntAttr& att) { return widths_ ? Add("lw", att.Wid) : *this; }
    Carried& Pen(const TJwwEntAttr& att)
    {
        return Add("lc", att.Col).Add("lt", att.Ltp).Width(att);
    }
    // "z5" stands for "z4" as well.
    Carried& Flags(const TJwwEntAttr& att)
    {
        return Add("z", (att.Attr & 16) != 0 ? att.Attr & (1 | 2 | 4 | 16) : att.Attr & 15);
    }
    // Sizes and colour of the ten numbered kinds belong to the host's table.
    Carried& Text(const TJwwEntText& t)
    {
        Add("no", t.no).Add("cc", t.cc).Add("cn", t.cn).Add(t.fo);
        if (t.cn == 0) Add(t.mw).Add(t.mh).Add(t.md).Add("col", t.att.Col);
        return Add(t.x1).Add(t.y1).Add(t.x2).Add(t.y2).Add(t.st);
    }
    Carried& SolidColour(const TJwwEntAttr& att, int32_t color)
    {
        Add("lc", att.Col);
        return att.Col == 10 ? Add("rgb", color) : *this;
    }
    std::string Take() { return std::move(text_); }

private:
    bool widths_;
    std::string text_;
};

// What the answer carries of one entity; block insertions it does not carry.
struct CarriedEntity {
    Carried& c;

    void operator()(const TJwwEntLine& e, auto)
    {
        c.Add("line", 0).Place(e.att).Pen(e.att).Flags(e.att);
        c.Add(e.x1).Add(e.y1).Add(e.x2).Add(e.y2);
    }
    void operator()(const TJwwEntCircle& e, auto)
    {
        c.Add("circle", 0).Place(e.att).Pen(e.att).Flags(e.att).Add(e.cx).Add(e.cy).Add(e.cr);
    }
    void operator()(const TJwwEntArc& e, auto)
    {
        c.Add("arc", 0).Place(e.att).Pen(e.att).Flags(e.att).Add(e.cx).Add(e.cy).Add(e.cr);
        c.Add(e.sa).Add(e.ea).Add(e.he).Add(e.ka);
    }
    void operator()(const TJwwEntText& e, auto)
    {
        c.Add("text", 0).Place(e.att).Flags(e.att).Text(e);
    }
    void operator()(const TJwwEntPnt& e, auto)
    {
        c.Add("point", 0).Place(e.att).Add("pn", e.att.Col).Width(e.att).Flags(e.att);
        c.Add(e.px).Add(e.py);
    }
    void operator()(const TJwwEntMark& e, auto)
    {
        c.Add("mark", 0).Place(e.att).Add("pn", e.att.Col).Width(e.att).Flags(e.att);
        c.Add(e.px).Add(e.py).Add(e.bai).Add(e.ang).Add("cod", e.cod);
    }
    void operator()(const TJwwEntDim& e, auto)
    {
        c.Add("dim", 0).Place(e.att).Pen(e.lin.att).Text(e.txt);
        c.Add(e.lin.x1).Add(e.lin.y1).Add(e.lin.x2).Add(e.lin.y2);
    }
    void operator()(const TJwwEntBlk&, auto) {}
    void operator()(const TJwwEntSld2& e, auto)
    {
        c.Add("sl2", 0).Place(e.att).SolidColour(e.att, e.Color).Width(e.att).Flags(e.att);
        c.Add(e.x1).Add(e.y1).Add(e.x2).Add(e.y2);
    }
    void operator()(const TJwwEntSld3& e, auto)
    {
        c.Add("sl3", 0).Place(e.att).SolidColour(e.att, e.Color).Flags(e.att);
        c.Add(e.x1).Add(e.y1).Add(e.x2).Add(e.y2).Add(e.x3).Add(e.y3);
    }
    void operator()(const TJwwEntSld4& e, auto)
    {
        c.Add("sl4", 0).Place(e.att).SolidColour(e.att, e.Color).Flags(e.att);
        c.Add(e.x1).Add(e.y1).Add(e.x2).Add(e.y2).Add(e.x3).Add(e.y3).Add(e.x4).Add(e.y4);
    }
    void operator()(const TJwwEntSldC& e, auto kind)
    {
        const bool e13 = kind == jww::kKindSolidE;
        c.Add(e13 ? "se" : "sc", 0).Place(e.att).SolidColour(e.att, e.Color);
        if (e13) c.Width(e.att);
        c.Flags(e.att).Add(e.cx).Add(e.cy).Add(e.cr).Add(e.he).Add(e.ka).Add(e.sa).Add(e.da);
        c.Add("fl", e.fl);
    }
    void operator()(const TJwwEntSldD& e, auto kind)
    {
        const bool g = kind == jww::kKindSolidG;
        c.Add(g ? "sg" : "so", 0).Place(e.att).SolidColour(e.att, e.Color).Flags(e.att);
        c.Add(e.cx).Add(e.cy).Add(e.cr).Add(e.he).Add(e.ka).Add(e.sa).Add(e.da).Add(e.ri);
    }
};

// One line per entity that an answer can carry, in list order.
std::vector<std::string> CarriedEntities(const TJGdata& jg)
{
    std::vector<std::string> entities;
    for (int32_t i = 0; i < jg.EntN; ++i) {
        Carried c(jg.WidF);
        jww::VisitEntry(jg, jg.EntNo[static_cast<std::size_t>(i)], CarriedEntity{c});
        std::string carried = c.Take();
        if (!carried.empty()) entities.push_back(std::move(carried));
    }
    return entities;
}

// ---- The round trip

struct RoundTrip {
    TJGdata first;
    TJGdata second;
    std::string answer;
};

// Loads `path`, answers with the whole store as the tool does, and loads the
// answer again.
void RunRoundTrip(const std::u16string& path, const TempDir& dir, RoundTrip& trip)
{
    ASSERT_TRUE(trip.first.OpenTempFile(path));
    trip.first.S_Init();
    trip.first.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    const std::u16string answer = dir.File("answer.txt");
    ASSERT_TRUE(trip.first.SaveTempFile(answer));
    trip.answer = ReadBytes(dir.path() + "/answer.txt");
    ASSERT_TRUE(trip.second.OpenTempFile(answer));
}

void ExpectSameEntities(const std::u16string& path, const char* name)
{
    TempDir dir;
    RoundTrip trip;
    RunRoundTrip(path, dir, trip);
    EXPECT_EQ(trip.second.MojiCode, trip.first.MojiCode) << name;
    EXPECT_EQ(trip.second.Zusun, trip.first.Zusun) << name;
    const std::vector<std::string> before = CarriedEntities(trip.first);
    const std::vector<std::string> after = CarriedEntities(trip.second);
    EXPECT_FALSE(before.empty()) << name;
    ASSERT_EQ(after.size(), before.size()) << name;
    // The first entity that differs says more than two long lists.
    for (std::size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(after[i], before[i]) << name << ", entity " << i;
}

TEST(RoundTrip, HandMadeSelections)
{
    ExpectSameEntities(U16(FixturePath("selection-utf8.txt")), "UTF-8");
    const CodePageScope japanese(932);
    ExpectSameEntities(U16(FixturePath("selection-cp932.txt")), "CP932");
}

TEST(RoundTrip, GeneratedSelections)
{
    const CodePageScope japanese(932);
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const bool utf8 = seed % 2 == 1;
        generator::SelectionOptions options;
        options.entities = 400;
        options.seed = seed;
        options.supplementary = utf8;
        TempDir dir;
        WriteBytes(dir.path() + "/selection.txt",
                   generator::EncodeSelection(generator::GenerateSelection(options), utf8));
        ExpectSameEntities(dir.File("selection.txt"), utf8 ? "generated UTF-8" : "generated CP932");
    }
}

// Everything that the format reference lists as beyond an answer, each in a
// small hand-made selection.
TEST(RoundTrip, WhatAnAnswerCannotCarry)
{
    TempDir dir;
    RoundTrip trip;
    RunRoundTrip(U16(FixturePath("answer-losses.txt")), dir, trip);
    const TJGdata& a = trip.first;
    const TJGdata& b = trip.second;

    // Block insertions.
    EXPECT_EQ(a.EntBlkN, 1);
    EXPECT_EQ(b.EntBlkN, 0);

    // Polyline numbers, ties to indexed points and the indexed points.
    EXPECT_EQ(a.EntLine[0].CrvNo, 1);
    EXPECT_EQ(a.EntLine[1].CrvNo, 1);
    for (int32_t i = 0; i < b.EntLineN; ++i)
        EXPECT_EQ(b.EntLine[static_cast<std::size_t>(i)].CrvNo, 0) << i;
    EXPECT_EQ(a.EntCirc[0].att.IPNo, 1);
    EXPECT_EQ(b.EntCirc[0].att.IPNo, 0);
    EXPECT_EQ(a.IPointN, 1);
    EXPECT_EQ(b.IPointN, 0);
    EXPECT_FALSE(b.IPoints[1].flg);

    // Header values but "bz", and the status and names of groups and layers.
    EXPECT_TRUE(b.Zusun);
    EXPECT_EQ(U8(a.ZumenFile), "C:\\drawings\\a.jww");
    EXPECT_TRUE(b.ZumenFile.empty());
    EXPECT_EQ(b.Jikukaku, 0);
    EXPECT_EQ(a.LGrpScale[0], 2);
    EXPECT_EQ(b.LGrpScale[0], 1);
    EXPECT_EQ(b.ZumenXsize, 1189);
    EXPECT_EQ(a.AreaX2, 410);
    EXPECT_EQ(b.AreaX2, 0);
    EXPECT_EQ(a.RGB[0], 255);
    EXPECT_EQ(b.RGB[0], 0);
    EXPECT_EQ(a.LGrpStat[3], 1);
    EXPECT_EQ(b.LGrpStat[3], 0);
    EXPECT_EQ(U8(a.LGrpName[3]), "Plan");
    EXPECT_TRUE(b.LGrpName[3].empty());
    EXPECT_EQ(U8(a.LayName[3 * 16 + 2]), "Axes");
    EXPECT_TRUE(b.LayName[3 * 16 + 2].empty());

    // Texts of a numbered size kind take their size and colour from the
    // host's table, which the answer does not carry.
    ASSERT_EQ(b.EntTextN, 2);
    EXPECT_EQ(U8(b.EntText[0].st), "sized by the table");
    EXPECT_EQ(a.EntText[0].cn, 3);
    EXPECT_EQ(b.EntText[0].cn, 3);
    EXPECT_EQ(a.EntText[0].md, 0.5);
    EXPECT_EQ(a.EntText[0].att.Col, 3);
    EXPECT_EQ(b.EntText[0].md, 0);
    EXPECT_EQ(b.EntText[0].att.Col, 2);

    // Geometry that the writers leave out: a segment and a circle of no
    // size, a text of blanks.
    EXPECT_EQ(a.EntLineN, 4);
    EXPECT_EQ(b.EntLineN, 3);
    EXPECT_EQ(a.EntCircN, 2);
    EXPECT_EQ(b.EntCircN, 1);
    EXPECT_EQ(a.EntTextN, 3);

    // Values that the writers replace: a size kind beyond 0..10 and an empty
    // font become the file's first ones, a marker's zero scale 1 and its
    // unknown code -3, a width beyond 0..30000 0, and "z4" with "z5" "z5".
    EXPECT_EQ(a.EntText[2].cn, 11);
    EXPECT_EQ(b.EntText[1].cn, 3);
    EXPECT_TRUE(a.EntText[2].fo.empty());
    EXPECT_EQ(U8(b.EntText[1].fo), "F1");
    EXPECT_EQ(b.EntMark[0].bai, 1);
    EXPECT_EQ(b.EntMark[0].cod, -3);
    EXPECT_EQ(a.EntCirc[0].att.Wid, 50000);
    EXPECT_EQ(b.EntCirc[0].att.Wid, 0);
    EXPECT_EQ(a.EntPnt[0].att.Attr, 24);
    EXPECT_EQ(b.EntPnt[0].att.Attr, 16);

    // A solid's RGB value goes out only with pen colour 10.
    EXPECT_EQ(a.EntSld3[0].att.Col, 5);
    EXPECT_EQ(a.EntSld3[0].Color, 255);
    EXPECT_EQ(b.EntSld3[0].att.Col, 5);
    EXPECT_EQ(b.EntSld3[0].Color, 0);

    // A dimension's attribute flags: the file gives them to its line, the
    // answer writes the dimension's own.
    EXPECT_EQ(a.EntDim[0].lin.att.Attr, 1);
    EXPECT_EQ(a.EntDim[0].att.Attr, 0);
    EXPECT_EQ(b.EntDim[0].lin.att.Attr, 0);

    // Reals keep 15 significant digits.
    EXPECT_EQ(b.EntLine[2].x1, 0.123456789012346);
    EXPECT_NE(a.EntLine[3].x1, b.EntLine[2].x1);
}

}  // namespace
