// A selection loaded, written back whole and loaded again gives the same
// entities, in the same order, with everything that the answer carries; what
// it cannot carry is checked as such.
#include "support/scoped_state.h"
#include "support/temp_dir.h"
#include "support/text.h"

#include "exchange/jww_gaibu.h"
#include "platform/text_file.h"
#include "util/my_func.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <random>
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

// One line per entity that an answer can carry, in list order.
std::vector<std::string> CarriedEntities(const TJGdata& jg)
{
    std::vector<std::string> entities;
    for (int32_t i = 0; i < jg.EntN; ++i) {
        const TJwwEntNo& entry = jg.EntNo[static_cast<std::size_t>(i)];
        const auto n = static_cast<std::size_t>(entry.no);
        Carried c(jg.WidF);
        switch (entry.yn) {
            case kKindLine: {
                const TJwwEntLine& e = jg.EntLine[n];
                c.Add("line", 0).Place(e.att).Pen(e.att).Flags(e.att);
                c.Add(e.x1).Add(e.y1).Add(e.x2).Add(e.y2);
                break;
            }
            case kKindCircle: {
                const TJwwEntCircle& e = jg.EntCirc[n];
                c.Add("circle", 0)
                    .Place(e.att)
                    .Pen(e.att)
                    .Flags(e.att)
                    .Add(e.cx)
                    .Add(e.cy)
                    .Add(e.cr);
                break;
            }
            case kKindArc: {
                const TJwwEntArc& e = jg.EntArc[n];
                c.Add("arc", 0).Place(e.att).Pen(e.att).Flags(e.att).Add(e.cx).Add(e.cy).Add(e.cr);
                c.Add(e.sa).Add(e.ea).Add(e.he).Add(e.ka);
                break;
            }
            case kKindText: {
                const TJwwEntText& e = jg.EntText[n];
                c.Add("text", 0).Place(e.att).Flags(e.att).Text(e);
                break;
            }
            case kKindPoint: {
                const TJwwEntPnt& e = jg.EntPnt[n];
                c.Add("point", 0).Place(e.att).Add("pn", e.att.Col).Width(e.att).Flags(e.att);
                c.Add(e.px).Add(e.py);
                break;
            }
            case kKindMark: {
                const TJwwEntMark& e = jg.EntMark[n];
                c.Add("mark", 0).Place(e.att).Add("pn", e.att.Col).Width(e.att).Flags(e.att);
                c.Add(e.px).Add(e.py).Add(e.bai).Add(e.ang).Add("cod", e.cod);
                break;
            }
            case kKindDim: {
                const TJwwEntDim& e = jg.EntDim[n];
                c.Add("dim", 0).Place(e.att).Pen(e.lin.att).Text(e.txt);
                c.Add(e.lin.x1).Add(e.lin.y1).Add(e.lin.x2).Add(e.lin.y2);
                break;
            }
            case kKindSolid2: {
                const TJwwEntSld2& e = jg.EntSld2[n];
                c.Add("sl2", 0).Place(e.att).SolidColour(e.att, e.Color).Width(e.att).Flags(e.att);
                c.Add(e.x1).Add(e.y1).Add(e.x2).Add(e.y2);
                break;
            }
            case kKindSolid3: {
                const TJwwEntSld3& e = jg.EntSld3[n];
                c.Add("sl3", 0).Place(e.att).SolidColour(e.att, e.Color).Flags(e.att);
                c.Add(e.x1).Add(e.y1).Add(e.x2).Add(e.y2).Add(e.x3).Add(e.y3);
                break;
            }
            case kKindSolid4: {
                const TJwwEntSld4& e = jg.EntSld4[n];
                c.Add("sl4", 0).Place(e.att).SolidColour(e.att, e.Color).Flags(e.att);
                c.Add(e.x1).Add(e.y1).Add(e.x2).Add(e.y2).Add(e.x3).Add(e.y3).Add(e.x4).Add(e.y4);
                break;
            }
            case kKindSolidC:
            case kKindSolidE: {
                const bool e13 = entry.yn == kKindSolidE;
                const TJwwEntSldC& e = e13 ? jg.EntSldE[n] : jg.EntSldC[n];
                c.Add(e13 ? "se" : "sc", 0).Place(e.att).SolidColour(e.att, e.Color);
                if (e13) c.Width(e.att);
                c.Flags(e.att).Add(e.cx).Add(e.cy).Add(e.cr).Add(e.he).Add(e.ka).Add(e.sa).Add(
                    e.da);
                c.Add("fl", e.fl);
                break;
            }
            case kKindSolidO:
            case kKindSolidG: {
                const bool g = entry.yn == kKindSolidG;
                const TJwwEntSldD& e = g ? jg.EntSldG[n] : jg.EntSldO[n];
                c.Add(g ? "sg" : "so", 0).Place(e.att).SolidColour(e.att, e.Color).Flags(e.att);
                c.Add(e.cx).Add(e.cy).Add(e.cr).Add(e.he).Add(e.ka).Add(e.sa).Add(e.da).Add(e.ri);
                break;
            }
            default:
                continue;  // removed entries and block insertions
        }
        entities.push_back(c.Take());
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

// ---- Generated selections

class SelectionWriter {
public:
    explicit SelectionWriter(unsigned seed) : random_(seed) {}

    std::vector<std::u16string> Lines(int entities)
    {
        lines_.clear();
        for (int i = 0; i < entities; ++i) {
            ChangeAttributes();
            Entity();
        }
        return lines_;
    }

private:
    int32_t Pick(int32_t low, int32_t high)
    {
        return std::uniform_int_distribution<int32_t>(low, high)(random_);
    }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }
    // A coordinate of a drawing, to three decimals.
    double Coord() { return Pick(-2000000, 2000000) / 1000.0; }
    double Positive() { return Pick(100, 500000) / 1000.0; }

    void Line(std::u16string line) { lines_.push_back(std::move(line)); }
    void Line(const std::string& utf8) { lines_.push_back(U16(utf8)); }
    static std::string F(double v) { return U8(RealToText(v)); }
    static std::string Hex(int32_t d) { return std::string(1, "0123456789ABCDEF"[d]); }

    void ChangeAttributes()
    {
        if (Chance(20)) Line("lg" + Hex(Pick(0, 15)));
        if (Chance(30)) Line("ly" + Hex(Pick(0, 15)));
        if (Chance(30)) Line("lc" + std::to_string(Pick(1, 9)));
        if (Chance(10)) Line("lc10 " + std::to_string(Pick(0, 0xFFFFFF)));
        if (Chance(20)) Line("lt" + std::to_string(Pick(1, 9)));
        if (Chance(20)) Line("lw" + std::to_string(Pick(0, 30)));
        if (Chance(20)) Line("pn" + std::to_string(Pick(1, 9)));
        if (Chance(15)) Line("cn" + std::to_string(Pick(1, 10)));
        if (Chance(10))
            Line("cn0 " + F(Positive()) + " " + F(Positive()) + " " + F(Pick(0, 3) / 2.0) + " " +
                 std::to_string(Pick(1, 9)));
        if (Chance(10)) Line("cc" + std::to_string(Pick(0, 8)));
        if (Chance(10)) {
            const char* fonts[] = {"ＭＳ 明朝", "ＭＳ ゴシック", "Arial Narrow"};
            Line(std::string("cn\"$") + fonts[Pick(0, 2)]);
        }
        for (const char* flag : {"z1", "z2", "z3", "z4", "z5"}) {
            if (Chance(5)) Line(flag);
        }
    }

    std::string Segment()
    {
        const double x = Coord(), y = Coord();
        return F(x) + " " + F(y) + " " + F(x + Positive()) + " " + F(y - Positive());
    }

    std::string Text()
    {
        const char* texts[] = {"日本語 ｱｲｳ", "  two  blanks", "quote \" inside", "表示ソ能"};
        return std::string(texts[Pick(0, 3)]) + " " + std::to_string(Pick(0, 999));
    }

    std::string TextPlace()
    {
        return F(Coord()) + " " + F(Coord()) + " " + F(Pick(-1000, 1000) / 1000.0) + " " +
               F(Pick(1, 1000) / 1000.0);
    }

    std::string Ring(double r) { return F(r) + " " + F(Positive() / 100 + 0.5) + " " + F(Coord()); }

    void Entity()
    {
        const char* words[] = {"ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2"};
        const double x = Coord(), y = Coord(), r = Positive() + 1;
        const double w = Positive(), h = Positive();
        const std::string centre = F(x) + " " + F(y) + " " + F(r);
        const std::string angles = F(Pick(0, 359)) + " " + F(Pick(0, 359));
        switch (Pick(0, 13)) {
            case 0:
                return Line(Segment());
            case 1:
                Line("pl");
                for (int i = Pick(2, 4); i > 0; --i) Line(Segment());
                return Line("#");
            case 2:
                return Line("ci " + centre);
            case 3:
                return Line("ci " + centre + " " + angles + " " + F(Pick(1, 20) / 10.0) + " " +
                            F(Pick(0, 90)));
            case 4:
                return Line(std::string(words[Pick(0, 9)]) + " " + TextPlace() + " \"" + Text());
            case 5:
                return Line("pt " + F(x) + " " + F(y));
            case 6:
                return Line("pt " + F(x) + " " + F(y) + " " + F(Pick(1, 40) / 4.0) + " " +
                            F(Pick(-180, 180)) + " " + std::to_string(Pick(-7, 11)));
            case 7:
                Line("msg");
                Line(Segment());
                return Line("cs " + TextPlace() + " \"" + Text());
            case 8:
                return Line("sl " + F(x) + " " + F(y) + " " + F(x + w) + " " + F(y));
            case 9:
                return Line("sl " + F(x) + " " + F(y) + " " + F(x + w) + " " + F(y) + " " + F(x) +
                            " " + F(y + h));
            case 10:
                return Line("sl " + F(x) + " " + F(y) + " " + F(x + w) + " " + F(y) + " " +
                            F(x + w) + " " + F(y + h) + " " + F(x) + " " + F(y + h));
            case 11: {
                const int32_t codes[] = {0, 5, 100, -1};
                return Line("sc " + centre + " " + F(Pick(1, 20) / 10.0) + " 0 " + angles + " " +
                            std::to_string(codes[Pick(0, 3)]));
            }
            case 12:
                return Line("se " + centre + " " + F(Pick(1, 20) / 10.0) + " 0 " + angles + " " +
                            (Chance(50) ? "0" : "100"));
            default:
                return Line(std::string(Chance(50) ? "so " : "sg ") + centre + " 1 0 " + angles +
                            " " + F(r / 2));
        }
    }

    std::mt19937 random_;
    std::vector<std::u16string> lines_;
};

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
        const std::vector<std::u16string> lines = SelectionWriter(seed).Lines(400);
        TempDir dir;
        WriteBytes(dir.path() + "/selection.txt",
                   platform::EncodeLines(platform::LinesOf(lines), lines.size(), utf8));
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
