// Reading exchange files: tokens, the order in which line forms are tried,
// header, attribute and entity lines, the modes that span lines, loading in
// each encoding, and damaged input.
#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <random>
#include <sstream>

#include "exchange/jww_gaibu.h"
#include "exchange/visit.h"
#include "format.h"
#include "platform/code_page.h"
#include "platform/utf8.h"
#include "support/scoped_state.h"
#include "support/store_view.h"
#include "support/temp_dir.h"
#include "support/text.h"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// ---- Describing a store ------------------------------------------------------

template <class... T>
std::string Join(const T&... values)
{
    // The parameter pack is folded over the comma operator, which runs from left to right, so the
    // values print in the order they are passed. Because the separator changes only after the
    // first value, Join("point", 1, 2) gives "point 1 2" with no leading blank.
    std::ostringstream out;
    // Fifteen significant digits print a decimal from a file as it was written: 0.4 stays "0.4",
    // where seventeen would show 0.40000000000000002. The stream's default of six would make
    // values that differ further on look equal.
    out << std::setprecision(15);
    const char* separator = "";
    ((out << separator << values, separator = " "), ...);
    return out.str();
}

// The brackets make empty text and blanks at the edges show up in a failed comparison: an empty
// string prints as [] and a name with a leading blank as [ Site].
std::string Quoted(std::u16string_view text)
{
    std::string quoted = "[";
    return quoted.append(U8(text)).append("]");
}

// The labels, their order and the blanks are part of the expected strings throughout these tests,
// kSelection among them, so a change here has to be carried into those as well.
std::string DescribeAttr(const TJwwEntAttr& a)
{
    return Join("ip", a.IPNo, "lg", a.LGrp, "ly", a.Lay, "col", a.Col, "ltp", a.Ltp, "wid", a.Wid,
                "attr", a.Attr);
}

// Serves plain segments and the segment inside a dimension alike. Attributes are left out, so a
// caller that wants them appends DescribeAttr.
std::string DescribeLine(const TJwwEntLine& r)
{
    return Join("line", r.x1, r.y1, r.x2, r.y2, "crv", r.CrvNo);
}

// Shared by plain texts and the text inside a dimension. Both the size kind and the resolved
// width, height and gap are printed, so a test sees which kind was chosen and what size came of
// it.
std::string DescribeText(const TJwwEntText& r)
{
    return Join("text", r.no, "cc", r.cc, "cn", r.cn, "size", r.mw, r.mh, r.md, "at", r.x1, r.y1,
                r.x2, r.y2, "font", Quoted(r.fo), Quoted(r.st));
}

template <class T>
const T& At(const std::vector<T>& array, int32_t i)
{
    // A bad index throws instead of reading out of bounds. A negative one is caught too, because
    // the cast turns it into a huge unsigned value.
    return array.at(static_cast<std::size_t>(i));
}

// One entity of the order list without its attributes.
std::string DescribeEntity(const TJGdata& jg, const TJwwEntNo& e)
{
    // This value survives only if no handler below runs, so an entry that leads to no record shows
    // up as "kind N" instead of as an empty string.
    std::string out = Join("kind", e.yn);
    // Overload resolution on the record's type picks the handler. There is no catch-all handler,
    // so a new record type needs one of its own here.
    jww::VisitEntry(
        jg, e,
        jww::Overloaded{
            [&](const TJwwEntLine& r, auto) { out = DescribeLine(r); },
            [&](const TJwwEntCircle& r, auto) { out = Join("circle", r.cx, r.cy, r.cr); },
            [&](const TJwwEntArc& r, auto) {
                // The order follows the values on the "ci" line: "ci 1 2 3 4 5 6 7" prints as "arc
                // 1 2 3 4 5 6 7". The circular solids further down print he and ka before the
                // angles, again as their own lines have them.
                out = Join("arc", r.cx, r.cy, r.cr, r.sa, r.ea, r.he, r.ka);
            },
            [&](const TJwwEntText& r, auto) { out = DescribeText(r); },
            [&](const TJwwEntPnt& r, auto) { out = Join("point", r.px, r.py); },
            [&](const TJwwEntMark& r, auto) {
                out = Join("mark", r.px, r.py, r.bai, r.ang, r.cod);
            },
            [&](const TJwwEntDim& r, auto) {
                // A dimension carries three sets of attributes. Those of its segment and its text
                // are printed here, and EntitiesWithAttr adds the dimension's own after the slash.
                out = Join("dim", DescribeLine(r.lin), DescribeAttr(r.lin.att), "|",
                           DescribeText(r.txt), DescribeAttr(r.txt.att));
            },
            [&](const TJwwEntBlk& r, auto) { out = Join("block", r.px, r.py, Quoted(r.nam)); },
            [&](const TJwwEntSld2& r, auto) {
                // Color is the solid's own fill value and is separate from the pen colour in its
                // attributes, which DescribeAttr prints as "col". A solid can show 255 here and 10
                // there.
                out = Join("solid2 col", r.Color, r.x1, r.y1, r.x2, r.y2);
            },
            [&](const TJwwEntSld3& r, auto) {
                out = Join("solid3 col", r.Color, r.x1, r.y1, r.x2, r.y2, r.x3, r.y3);
            },
            [&](const TJwwEntSld4& r, auto) {
                out = Join("solid4 col", r.Color, r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4);
            },
            [&](const TJwwEntSldC& r, auto kind) {
                // Two kinds share this record type, so the record alone cannot tell "sc" from
                // "se"; the kind passed as the second argument decides.
                out = Join(kind == jww::kKindSolidC ? "sc col" : "se col", r.Color, r.cx, r.cy,
                           r.cr, r.he, r.ka, r.sa, r.da, "fl", r.fl);
            },
            [&](const TJwwEntSldD& r, auto kind) {
                // As with the pair above, "so" and "sg" differ only by kind. Their last value
                // lands in ri, where that of "sc" and "se" lands in fl.
                out = Join(kind == jww::kKindSolidO ? "so col" : "sg col", r.Color, r.cx, r.cy,
                           r.cr, r.he, r.ka, r.sa, r.da, "ri", r.ri);
            },
        });
    return out;
}

std::vector<std::string> Entities(const TJGdata& jg)
{
    std::vector<std::string> out;
    // The loop is bounded by the store's count and not by the vector's size, because the array may
    // be longer than the number of entries in use.
    for (int32_t i = 0; i < jg.EntN; ++i) out.push_back(DescribeEntity(jg, At(jg.EntNo, i)));
    return out;
}

std::vector<std::string> EntitiesWithAttr(const TJGdata& jg)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < jg.EntN; ++i) {
        const TJwwEntNo& e = At(jg.EntNo, i);
        // For a dimension the part after the slash is the dimension's own attributes, since those
        // of its segment and text are already inside the description.
        out.push_back(DescribeEntity(jg, e) + " / " + DescribeAttr(AttOf(jg, e)));
    }
    return out;
}

// Flattens the header into one string, so that a test can compare it whole before and after a
// read. Layer and group status, the current values and MojiCode are not included; tests that care
// about those check them separately.
std::string DescribeHeader(const TJGdata& jg)
{
    std::ostringstream out;
    out << std::setprecision(15) << "file " << Quoted(jg.ZumenFile) << " hk " << jg.Jikukaku
        << " size " << jg.ZumenXsize << ' ' << jg.ZumenYsize << " bz " << jg.Zusun << " area "
        << jg.AreaX1 << ' ' << jg.AreaY1 << ' ' << jg.AreaX2 << ' ' << jg.AreaY2 << "\nhs";
    for (double s : jg.LGrpScale) out << ' ' << s;
    out << "\nmojisyu";
    for (const TJwwMojisyu& m : jg.Mojisyu)
        out << ' ' << m.w << '/' << m.h << '/' << m.d << '/' << m.col;
    out << "\nrgb";
    for (int32_t v : jg.RGB) out << ' ' << v;
    out << "\npoints " << jg.IPointN;
    // The whole table is walked, not the first IPointN slots, because a point is stored under the
    // number in its keyword: "hp5" and "hp99" leave gaps between them. The slot number is printed,
    // so a point stored in the wrong place shows.
    for (std::size_t k = 0; k < jg.IPoints.size(); ++k) {
        const TJwwIndPoint& p = jg.IPoints[k];
        if (p.flg) out << ' ' << k << ':' << p.x << ',' << p.y << ',' << p.sta;
    }
    out << "\nnames";
    for (std::size_t k = 0; k < jg.LGrpName.size(); ++k)
        if (!jg.LGrpName[k].empty()) out << " g" << k << Quoted(jg.LGrpName[k]);
    // Layers of all groups share one table indexed by group * 16 + layer, so layer 2 of group 3
    // prints as l50.
    for (std::size_t k = 0; k < jg.LayName.size(); ++k)
        if (!jg.LayName[k].empty()) out << " l" << k << Quoted(jg.LayName[k]);
    return out.str();
}

// Every entry of the order list names a record that exists, and the counts
// add up to the list's length.
void ExpectConsistent(const TJGdata& jg)
{
    int32_t total = 0;
    // Sums the counts of the separate kinds. A record added without an entry in the order list, or
    // an entry without its record, makes the sum differ from EntN.
    jww::VisitEveryKind(jg, [&](int32_t count, const auto&, auto) { total += count; });
    EXPECT_EQ(total, jg.EntN);
    // Has to pass before the loop: the assertion leaves this function on failure, so the loop
    // never indexes past the end of the list.
    ASSERT_LE(static_cast<std::size_t>(jg.EntN), jg.EntNo.size());
    for (int32_t i = 0; i < jg.EntN; ++i) {
        bool found = false;
        // The generic handler accepts whatever record type arrives. The flag stays false if the
        // visit calls nothing, which is how an entry without a record is noticed.
        jww::VisitEntry(jg, At(jg.EntNo, i), [&](const auto&, auto) { found = true; });
        ASSERT_TRUE(found) << "entry " << i;
    }
}

// ---- Fixture -----------------------------------------------------------------

class Reader : public ::testing::Test {
protected:
    // The same store takes every call within a test, so modes, attributes and counts carry over
    // from one Read to the next. Tests that need a clean start per case use a local store instead.
    void Read(const std::vector<std::string_view>& lines) { ReadLines(jg, lines); }
    // The attributes that the next segment of the file takes.
    TJwwEntAttr NextSegmentAttr()
    {
        // Reads a real segment, so it adds an entity and uses up attributes that wait for the next
        // one. It must not be called in dimension mode, where a segment is held back and the last
        // line in the array would be an older one or none.
        Read({"0 0 1 0"});
        return jg.EntLine.at(static_cast<std::size_t>(jg.EntLineN) - 1).att;
    }
    // The text that the next text line of the file makes.
    const TJwwEntText& NextText()
    {
        // The result refers into the text array, which may move when another text is added, so it
        // should be used before the next read. Like NextSegmentAttr, this adds an entity and
        // spends waiting attributes.
        Read({"ch 0 0 1 0 \"t"});
        return jg.EntText.at(static_cast<std::size_t>(jg.EntTextN) - 1);
    }

    TJGdata jg;
};

using Lines = std::vector<std::string_view>;

// ---- Order of the line forms -------------------------------------------------

TEST_F(Reader, TriesTheLineFormsInOrder)
{
    struct Case {
        std::string_view line;
        std::vector<std::string> entities;
    };
    // An empty list means that the line makes nothing. As a segment, a line's first word counts as
    // a coordinate, and a word that is no number reads as 0, hence "hs 1 2 3" gives 0 1 2 3. The
    // trailing blank in "pt 1 2 " adds an empty fourth token, so that line is a segment ending in
    // 0, while "pt 1 2" is a point.
    const Case cases[] = {
        // Keyword lines of four tokens that no earlier form takes are segments.
        {"hs 1 2 3", {"line 0 1 2 3 crv 0"}},
        {"hn 1 2 3", {"line 0 1 2 3 crv 0"}},
        {"pt 1 2 3", {"line 0 1 2 3 crv 0"}},
        {"pt 1 2 ", {"line 0 1 2 0 crv 0"}},
        {"ch 1 2 3", {"line 0 1 2 3 crv 0"}},
        {"sl 1 2 3", {"line 0 1 2 3 crv 0"}},
        {"xyz 1 2 3", {"line 0 1 2 3 crv 0"}},
        {"#x 1 2 3", {"line 0 1 2 3 crv 0"}},
        {"p 1 2 3", {"line 0 1 2 3 crv 0"}},
        {"h 1 2 3", {"line 0 1 2 3 crv 0"}},
        {"図面 1 2 3", {"line 0 1 2 3 crv 0"}},
        {"c図 1 2 3", {"line 0 1 2 3 crv 0"}},
        {"1.5 -2 3e2 4E-1", {"line 1.5 -2 300 0.4 crv 0"}},
        // ... and those of any other count are ignored.
        {"ch 1 2 3 4", {}},
        {"ci 1 2 3 4", {}},
        {"ci 1 2 3 4 5 6", {}},
        {"pt 1 2 3 4", {}},
        {"BL 1 2", {}},
        {"sl 1 2 3 4 5", {}},
        {"sl 1 2 3 4 5 6 7", {}},
        {"sc 1 2 3 4 5 6 7", {}},
        {"1 2 3", {}},
        {"1 2 3 4 5", {}},
        // Forms that take any count never become segments.
        {"z1 1 2 3", {}},
        {"pl 1 2 3", {}},
        {"# 1 2 3", {}},
        {"lc1 2 3 4", {}},
        {"bz 1 2 3", {}},
        {"hhp1 2 3 4", {}},
        {"pnx 1 2 3", {}},
        {"hpx 1 2 3", {}},
        {"ptx 1 2", {}},
        // Keywords are case-sensitive.
        {"PT 1 2", {}},
        {"Ci 1 2 3", {"line 0 1 2 3 crv 0"}},
        // Counts that fit.
        {"ci 1 2 3", {"circle 1 2 3"}},
        {"ci 1 2 3 4 5 6 7", {"arc 1 2 3 4 5 6 7"}},
        {"ci 1 2 3 4 5 6 7 8 9", {"arc 1 2 3 4 5 6 7"}},
        {"pt 1 2", {"point 1 2"}},
        {"pt 1 2 1 0 -3", {"mark 1 2 1 0 -3"}},
        {"pt 1 2 1 0 -3 9", {"mark 1 2 1 0 -3"}},
        {"BL 1 2 3", {"block 1 2 [3]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new store for each line keeps a mode or attribute set by one case from changing the
        // next.
        TJGdata fresh;
        ReadLines(fresh, {c.line});
        EXPECT_EQ(Entities(fresh), c.entities);
        ExpectConsistent(fresh);
    }
}

TEST_F(Reader, LongerKeywordsWinOverTheirPrefixes)
{
    // If "lgnPlan" were taken as "lg" with the digit n, it would select group 0 and name nothing.
    // Likewise "cn" with a quote must set the font and leave the size kind at 1. Group 3 and layer
    // 2 give layer name 3 * 16 + 2 = 50.
    Read({"lg3", "lgnPlan", "ly2", "lynWalls", "cn\"$Gothic", "hhp7", "hp5 1 2"});
    EXPECT_EQ(U8(jg.LGrpName[3]), "Plan");
    EXPECT_EQ(U8(jg.LayName[50]), "Walls");
    EXPECT_EQ(jg.IPointN, 1);
    EXPECT_TRUE(jg.IPoints[5].flg);
    // "hhp7" gives the next entity the tie number 7 and must not be taken for point 7 of the "hp"
    // lines.
    EXPECT_FALSE(jg.IPoints[7].flg);
    const TJwwEntText& text = NextText();
    EXPECT_EQ(text.att.LGrp, 3);
    EXPECT_EQ(text.att.Lay, 2);
    EXPECT_EQ(text.cn, 1);
    EXPECT_EQ(U8(text.fo), "Gothic");
    EXPECT_EQ(text.att.IPNo, 7);
}

// ---- Header lines ------------------------------------------------------------

TEST_F(Reader, ReadsHeaderLines)
{
    // Several lines carry more than is used: the seventeenth "hs" value is dropped and "bz"
    // ignores its extra word. Colours may be hexadecimal after a dollar sign, so $A is 10 and $FF
    // is 255. "hp0" and "hp100" lie outside the range of points and must leave no trace.
    Read({"file=C:\\My Drawings\\plan 1.jww", "hk 30",
          "hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17", "hzs 420 297 ",
          "hcw 1 2 3 4 5 6 7 8 9 10", "hch 1.5 2 3 4 5 6 7 8 9 11", "hcd 0 0 0 0 0 0 0 0 0 0.5",
          "hcc 1 2 3 4 5 6 7 8 9 $A", "bz extra", "hn -1 -2 3 4", "hrgb 1 2 3 4 5 6 7 $FF",
          "hp5ln 10 20", "hp6 1 2", "hp7- 3 4", "hp8ci 5 6", "hp9ch 7 8", "hp0 1 1", "hp100 1 1",
          "hp99 9 9"});
    EXPECT_EQ(U8(jg.ZumenFile), "C:\\My Drawings\\plan 1.jww");
    EXPECT_EQ(jg.Jikukaku, 30);
    EXPECT_EQ(jg.LGrpScale[0], 1);
    EXPECT_EQ(jg.LGrpScale[15], 16);
    EXPECT_EQ(jg.ZumenXsize, 420);
    EXPECT_EQ(jg.ZumenYsize, 297);
    EXPECT_EQ(jg.Mojisyu[0].w, 1);
    EXPECT_EQ(jg.Mojisyu[0].h, 1.5);
    EXPECT_EQ(jg.Mojisyu[9].h, 11);
    EXPECT_EQ(jg.Mojisyu[9].d, 0.5);
    EXPECT_EQ(jg.Mojisyu[8].col, 9);
    EXPECT_EQ(jg.Mojisyu[9].col, 10);
    EXPECT_TRUE(jg.Zusun);
    EXPECT_EQ(jg.AreaX1, -1);
    EXPECT_EQ(jg.AreaY2, 4);
    EXPECT_EQ(jg.RGB[0], 1);
    EXPECT_EQ(jg.RGB[7], 255);
    // Eight values were given, so slots 0 to 7 are filled and the ninth keeps its initial 0.
    EXPECT_EQ(jg.RGB[8], 0);
    // The last member is the expected sta, which comes from what follows the number: nothing gives
    // 0, "-" 1, "ln" 2, "ci" 3 and "ch" 4.
    const std::pair<std::size_t, TJwwIndPoint> points[] = {
        {5, {true, 10, 20, 2}}, {6, {true, 1, 2, 0}}, {7, {true, 3, 4, 1}},
        {8, {true, 5, 6, 3}},   {9, {true, 7, 8, 4}}, {99, {true, 9, 9, 0}}};
    for (const auto& [k, p] : points) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(jg.IPoints[k].flg);
        EXPECT_EQ(jg.IPoints[k].x, p.x);
        EXPECT_EQ(jg.IPoints[k].y, p.y);
        EXPECT_EQ(jg.IPoints[k].sta, p.sta);
    }
    EXPECT_FALSE(jg.IPoints[0].flg);
    // Six points count: 5 to 9 and 99.
    EXPECT_EQ(jg.IPointN, 6);
    EXPECT_EQ(jg.EntN, 0);
}

TEST_F(Reader, LeavesHeaderAloneWhenValuesAreMissing)
{
    // Taken before the read, because the defaults of a new store are not all zero.
    const std::string initial = DescribeHeader(jg);
    // The lower-case lines are short of values and are dropped whole, not applied in part: fifteen
    // scales where sixteen are needed, nine widths for ten sizes, seven colours for eight. "HK 5"
    // and "Hzs 1 2" fail on case, and with fewer than four tokens they do not become segments
    // either.
    Read({"hk", "hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", "hzs 1", "hcw 1 2 3 4 5 6 7 8 9",
          "hcc 1 2 3 4 5 6 7 8 9", "hn", "hrgb 1 2 3 4 5 6 7", "hp5 1", "HK 5", "Hzs 1 2"});
    EXPECT_EQ(DescribeHeader(jg), initial);
    EXPECT_EQ(jg.EntN, 0);
}

TEST_F(Reader, ReadsWhatIsNotANumberAsZero)
{
    // The blank after "hk" makes an empty value, which reads as 0, whereas a bare "hk" has no
    // value and is ignored. "1,5" is rejected as a whole and does not become 1, and 1e999 becomes
    // 0, not infinity. "$10" is no number in an "hn" line, although colour lines accept that
    // notation.
    Read({"hk ", "hzs 1,5 abc", "hn 1e999 -1e999 1e-999 $10"});
    EXPECT_EQ(jg.Jikukaku, 0);
    EXPECT_EQ(jg.ZumenXsize, 0);
    EXPECT_EQ(jg.ZumenYsize, 0);
    EXPECT_EQ(jg.AreaX1, 0);
    EXPECT_EQ(jg.AreaY1, 0);
    EXPECT_EQ(jg.AreaY2, 0);
}

TEST_F(Reader, FillsTheRgbTableNoFurtherThanItsEnd)
{
    std::string line = "hrgb";
    for (int i = 1; i <= 399; ++i) {
        line += ' ';
        line += std::to_string(i);
    }
    Read({line});
    // Slot j must hold j + 1, so the first value lands in slot 0 and surplus values are dropped
    // instead of wrapping round to the start. The two fields checked afterwards must keep their
    // initial values.
    for (std::size_t j = 0; j < jg.RGB.size(); ++j)
        ASSERT_EQ(jg.RGB[j], static_cast<int32_t>(j) + 1);
    EXPECT_FALSE(jg.Zusun);
    EXPECT_EQ(jg.AreaX1, 0);
}

TEST_F(Reader, NamesTheSelectedGroupAndLayer)
{
    // Without a quote, a run of blanks inside a name shrinks to one, so "Plan   A" becomes "Plan
    // A", while a quoted name keeps its blanks. A single blank right after "lgn" belongs to the
    // name.
    Read({"lg3", "lgnPlan   A", "ly2", "lyn\"Wall  North", "lgB", "lgn Site"});
    EXPECT_EQ(U8(jg.LGrpName[3]), "Plan A");
    EXPECT_EQ(U8(jg.LayName[3 * 16 + 2]), "Wall  North");
    EXPECT_EQ(U8(jg.LGrpName[11]), " Site");
    // A keyword with nothing after it clears the name and does not leave the old one.
    Read({"lgn"});
    EXPECT_EQ(U8(jg.LGrpName[11]), "");
}

TEST_F(Reader, IgnoresNamesAndStatusOfGroupsOutsideTheTables)
{
    // The group is set through the store's own method because an "lg" line reads one hexadecimal
    // digit and cannot go past 15. Layer 1 of group 16 would have index 16 * 16 + 1 = 257, and
    // with group -1 the index would be negative.
    jg.A_LGrp(16);
    jg.A_Lay(2);
    const std::string header = DescribeHeader(jg);
    Read({"lgnOutside", "lynOutside", "ly1 5"});
    EXPECT_EQ(DescribeHeader(jg), header);
    // Layer status is not part of DescribeHeader, so a stray write by "ly1 5" has to be looked for
    // here.
    for (int32_t status : jg.LayStat) ASSERT_EQ(status, 0);
    jg.A_LGrp(-1);
    Read({"lgnOutside", "lynOutside", "ly1 5"});
    EXPECT_EQ(DescribeHeader(jg), header);
}

// ---- Attribute lines ---------------------------------------------------------

TEST_F(Reader, ReadsLayerGroupsAndLayers)
{
    struct Case {
        std::string_view line;
        int32_t group;
    };
    // One hexadecimal digit of either case is read and the rest is ignored, so "lg12" selects 1. A
    // character that is no such digit selects 0, as "lgG" and "lg-1" do.
    const Case cases[] = {{"lg3", 3}, {"lgA", 10}, {"lga", 10}, {"lgf", 15}, {"lg12", 1},
                          {"lgG", 0}, {"lg", 0},   {"lg-1", 0}, {"lg$5", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TJGdata fresh;
        // The same ending is tried as a layer, so "lgA" also tests "lyA", and one expected number
        // serves both.
        const std::string layer = "ly" + std::string(c.line.substr(2));
        ReadLines(fresh, {c.line, "0 0 1 0", layer, "0 0 1 0"});
        ASSERT_EQ(fresh.EntLineN, 2);
        EXPECT_EQ(fresh.EntLine[0].att.LGrp, c.group);
        EXPECT_EQ(fresh.EntLine[1].att.Lay, c.group);
    }

    // The second value is a status. It is stored for the group or layer just selected, so "ly4 -1"
    // after "lg5" goes to index 5 * 16 + 4 = 84. The current group and layer stay at the first
    // ones read, 3 and 2, while new entities take the latest, 15 and 4.
    Read({"lg3 2", "ly2 7", "lg5", "ly4 -1", "lgF 1"});
    EXPECT_EQ(jg.CurLGrp, 3);
    EXPECT_EQ(jg.CurLay, 2);
    EXPECT_EQ(jg.LGrpStat[3], 2);
    EXPECT_EQ(jg.LGrpStat[5], 0);
    EXPECT_EQ(jg.LGrpStat[15], 1);
    EXPECT_EQ(jg.LayStat[3 * 16 + 2], 7);
    EXPECT_EQ(jg.LayStat[5 * 16 + 4], -1);
    const TJwwEntAttr next = NextSegmentAttr();
    EXPECT_EQ(next.LGrp, 15);
    EXPECT_EQ(next.Lay, 4);
}

TEST_F(Reader, TakesTheFirstValueOfEachAttributeAsCurrent)
{
    // The first value of each keyword fills the Cur field, and later ones change only what new
    // entities get. Unlike "lg", these keywords read a whole signed number, so -4 and 12345 arrive
    // intact.
    Read({"lc5", "lt2", "lw3", "lc6", "lt7", "lw8", "lc-4", "lt12345"});
    EXPECT_EQ(jg.CurCol, 5);
    EXPECT_EQ(jg.CurLtp, 2);
    EXPECT_EQ(jg.CurWid, 3);
    EXPECT_TRUE(jg.WidF);
    const TJwwEntAttr next = NextSegmentAttr();
    EXPECT_EQ(next.Col, -4);
    EXPECT_EQ(next.Ltp, 12345);
    EXPECT_EQ(next.Wid, 8);
}

TEST_F(Reader, SetsTheSolidColourOnlyWithPenColourTen)
{
    // "lc5 99" selects pen 5 and its second value is ignored, so the first solid has colour 0.
    // "lc10 255" sets the fill, and the bare "lc10" after it leaves 255 in place.
    Read({"lc5 99", "sl 0 0 1 1", "lc10 255", "sl 0 0 1 1", "lc10", "sl 0 0 1 1"});
    ASSERT_EQ(jg.EntSld2N, 3);
    EXPECT_EQ(jg.EntSld2[0].Color, 0);
    EXPECT_EQ(jg.EntSld2[1].Color, 255);
    EXPECT_EQ(jg.EntSld2[1].att.Col, 10);
    EXPECT_EQ(jg.EntSld2[2].Color, 255);
}

TEST_F(Reader, ReadsTextAttributes)
{
    // The first font and the first size kind become current, while texts use the latest. "cn0 9 9"
    // lacks two of its four values, so the free size stays 1.5, 2.5, 0.5 with colour 4.
    Read({"cn\"$ＭＳ 明朝", "cn\"$Second Font", "cn3", "cn0 1.5 2.5 0.5 4", "cn0 9 9", "cc5",
          "cn12"});
    EXPECT_EQ(U8(jg.CurFont), "ＭＳ 明朝");
    EXPECT_EQ(jg.CurMjs, 3);
    EXPECT_EQ(jg.CurMjsW, 2.0);  // the first size line was not a free size
    // Size kind 12 is none of the ten: the text takes the free size.
    const TJwwEntText& text = NextText();
    EXPECT_EQ(U8(text.fo), "Second Font");
    EXPECT_EQ(text.cn, 12);
    EXPECT_EQ((std::array{text.mw, text.mh, text.md}), (std::array{1.5, 2.5, 0.5}));
    EXPECT_EQ(text.att.Col, 4);
    EXPECT_EQ(text.cc, 5);

    struct Case {
        std::string_view line;
        int32_t mbs;
    };
    for (const Case& c : {Case{"cc0", 0}, Case{"cc8", 8}, Case{"cc9", 0}, Case{"cc", 0},
                          Case{"cc-1", 0}, Case{"cc35", 3}, Case{"ccx", 0}}) {
        SCOPED_TRACE(c.line);
        // Starts from 7, so an expected 0 proves that the line set it and that the old value was
        // not merely left alone. Only the first digit is read, so "cc35" gives 3, and 9 is out of
        // range and gives 0.
        jg.A_Mbs(7);
        Read({c.line});
        EXPECT_EQ(NextText().cc, c.mbs);
    }
}

TEST_F(Reader, TakesTheFirstFreeSizeAsCurrent)
{
    // Here the first size line is a free size, so its four values become the current ones along
    // with kind 0. The second line changes only what later texts take.
    Read({"cn0 1.5 2.5 0.5 4", "cn0 9 9 9 9"});
    EXPECT_EQ(jg.CurMjs, 0);
    EXPECT_EQ(jg.CurMjsW, 1.5);
    EXPECT_EQ(jg.CurMjsH, 2.5);
    EXPECT_EQ(jg.CurMjsD, 0.5);
    EXPECT_EQ(jg.CurMjsC, 4);
}

TEST_F(Reader, GivesOneShotAttributesToTheNextEntityOnly)
{
    // Line "zN" sets bit N - 1: z1 gives 1, z3 gives 4 and z5 gives 16. The bits are combined with
    // OR, so a second z1 changes nothing, and the first circle gets 1 | 4 with tie 12. Tie numbers
    // replace each other instead: of "hhp3", "hhp4ci" and "hhpx" the last one holds.
    Read({"z1",   "z1",     "z3",      "hhp12ln", "ci 0 0 1",       "ci 0 0 2",
          "z5",   "hhp7ch", "1 2 3 4", "pt 1 2",  "hhp3",           "hhp4ci",
          "hhpx", "z2",     "msg",     "0 0 1 0", "cs 0 0 1 0 \"a", "z4",
          "hhp9", "#"});
    const auto entities = EntitiesWithAttr(jg);
    ASSERT_EQ(entities.size(), 5u);
    EXPECT_EQ(AttOf(jg, jg.EntNo[0]).Attr, 1 | 4);
    EXPECT_EQ(AttOf(jg, jg.EntNo[0]).IPNo, 12);
    EXPECT_EQ(AttOf(jg, jg.EntNo[1]).Attr, 0);
    EXPECT_EQ(AttOf(jg, jg.EntNo[1]).IPNo, 0);
    EXPECT_EQ(AttOf(jg, jg.EntNo[2]).Attr, 16);
    EXPECT_EQ(AttOf(jg, jg.EntNo[2]).IPNo, 7);
    EXPECT_EQ(AttOf(jg, jg.EntNo[3]).Attr, 0);
    // "hhpx" reads as tie 0; a dimension's line spends what came before it.
    EXPECT_EQ(jg.EntDim[0].lin.att.Attr, 2);
    EXPECT_EQ(jg.EntDim[0].lin.att.IPNo, 0);
    EXPECT_EQ(jg.EntDim[0].att.Attr, 0);
    // Neither "z" nor "hhp" lines are entities, so what they set waits.
    const TJwwEntAttr next = NextSegmentAttr();
    EXPECT_EQ(next.Attr, 8);
    EXPECT_EQ(next.IPNo, 9);
}

TEST_F(Reader, GivesEveryEntityTheWorkingAttributes)
{
    // Three sources of colour are told apart: segments and circles take the 4 from "lc", points
    // and marks the 7 from "pn", and the text the colour of size kind 3, which is 2 in a new
    // store.
    Read({"lg2", "ly3", "lc4", "lt5", "lw6", "pn7", "1 2 3 4", "pt 1 2", "pt 1 2 1 0 3", "ci 0 0 1",
          "cn3", "ch 0 0 1 0 \"x"});
    EXPECT_EQ(
        EntitiesWithAttr(jg),
        (std::vector<std::string>{
            "line 1 2 3 4 crv 0 / ip 0 lg 2 ly 3 col 4 ltp 5 wid 6 attr 0",
            "point 1 2 / ip 0 lg 2 ly 3 col 7 ltp 5 wid 6 attr 0",
            "mark 1 2 1 0 3 / ip 0 lg 2 ly 3 col 7 ltp 5 wid 6 attr 0",
            "circle 0 0 1 / ip 0 lg 2 ly 3 col 4 ltp 5 wid 6 attr 0",
            "text 0 cc 0 cn 3 size 3 3 0 at 0 0 1 0 font [<ＭＳ ゴシック>] [x] / ip 0 lg 2 ly "
            "3 col 2 ltp 5 wid 6 attr 0",
        }));
}

// ---- Entity lines ------------------------------------------------------------

TEST_F(Reader, TakesTextSizeAndColourFromTheSizeKind)
{
    // Kind N takes the Nth value of each size line, so "cn3" gives width 3, height 13, gap 0.3 and
    // colour 6. Kind 11 is outside the ten and falls back to the free size, and a bare "cn0"
    // returns to the free size last set. The final "ch" has no text token at all, so five entities
    // are expected from six text lines.
    Read({"hcw 1 2 3 4 5 6 7 8 9 10", "hch 11 12 13 14 15 16 17 18 19 20",
          "hcd 0 0 0.3 0 0 0 0 0 0 1", "hcc 1 2 6 4 5 6 7 8 9 10", "cn3", "cc4", "cv 1 2 3 4 \"a b",
          "cn0 1.5 2.5 0.5 9", "c2 0 0 1 0 \"free", "cn11", "ck 0 0 1 0 \"other", "cn10",
          "cz 0 0 1 0 \"ten", "cn\"$Font A", "cn0", "ct 0 0 1 0 \"kept", "ch 0 0 1 0"});
    EXPECT_EQ(
        EntitiesWithAttr(jg),
        (std::vector<std::string>{
            "text 1 cc 4 cn 3 size 3 13 0.3 at 1 2 3 4 font [<ＭＳ ゴシック>] [a b] / ip 0 lg "
            "0 ly 0 col 6 ltp 1 wid 0 attr 0",
            "text 9 cc 4 cn 0 size 1.5 2.5 0.5 at 0 0 1 0 font [<ＭＳ ゴシック>] [free] / ip 0 "
            "lg 0 ly 0 col 9 ltp 1 wid 0 attr 0",
            "text 7 cc 4 cn 11 size 1.5 2.5 0.5 at 0 0 1 0 font [<ＭＳ ゴシック>] [other] / ip "
            "0 lg 0 ly 0 col 9 ltp 1 wid 0 attr 0",
            "text 8 cc 4 cn 10 size 10 20 1 at 0 0 1 0 font [<ＭＳ ゴシック>] [ten] / ip 0 lg "
            "0 ly 0 col 10 ltp 1 wid 0 attr 0",
            "text 6 cc 4 cn 0 size 1.5 2.5 0.5 at 0 0 1 0 font [Font A] [kept] / ip 0 lg 0 ly "
            "0 col 9 ltp 1 wid 0 attr 0",
        }));
}

TEST_F(Reader, ReadsEveryTextKeywordWithItsCode)
{
    for (std::u16string_view keyword : keyword::kTexts) {
        const std::string name = U8(keyword);
        // The keyword doubles as the text, so the loop below can check that its place in the table
        // matches both the stored code and the stored string.
        Read({name + " 0 0 1 0 \"" + name});
    }
    ASSERT_EQ(jg.EntTextN, 10);
    for (std::size_t code = 0; code < keyword::kTexts.size(); ++code) {
        EXPECT_EQ(jg.EntText[code].no, static_cast<int32_t>(code));
        EXPECT_EQ(jg.EntText[code].st, keyword::kTexts[code]);
    }
}

TEST_F(Reader, TakesTextsAsTheyStand)
{
    // After an opening quote the rest of the line is text, including further quotes and trailing
    // blanks; without one, the text ends at the next blank. A blank at the end makes an empty
    // text. The last character lies beyond the 16-bit range, so it tests a surrogate pair.
    Read({"ch 0 0 1 0 \"  two  \"words\" = ", "ch 0 0 1 0 unquoted", "ch 0 0 1 0 ",
          "ch 0 0 1 0 first second", "ch 0 0 1 0 \"表示　ｶﾀｶﾅ\U00020BB7"});
    ASSERT_EQ(jg.EntTextN, 5);
    EXPECT_EQ(U8(jg.EntText[0].st), "  two  \"words\" = ");
    EXPECT_EQ(U8(jg.EntText[1].st), "unquoted");
    EXPECT_EQ(U8(jg.EntText[2].st), "");
    EXPECT_EQ(U8(jg.EntText[3].st), "first");
    EXPECT_EQ(U8(jg.EntText[4].st), "表示　ｶﾀｶﾅ\U00020BB7");
}

// Repeated corners are dropped and the number left picks the kind. With four corners the twins
// need not be neighbours: in "0 0 1 0 1 1 1 0" the fourth repeats the second and a triangle
// remains. With three, a last corner equal to the first is kept, so "0 0 1 0 0 0" stays a solid3,
// and two equal corners stay a solid2.
TEST_F(Reader, ReducesSolidsWithRepeatedCorners)
{
    struct Case {
        std::string_view line;
        std::string solid;
    };
    // The double nearest to 1e-12 lies about 2e-29 below it. Adding 1e-29 keeps the true distance
    // under the bound, so the corners merge; adding 8e-29 takes it over, so they stay apart. A
    // plain subtraction would round both distances back to that same double and merge both.
    const Case cases[] = {
        {"sl 0 0 0 0", "solid2 col 0 0 0 0 0"},
        {"sl 0 0 5 5", "solid2 col 0 0 0 5 5"},
        {"sl 0 0 0 0 5 5", "solid2 col 0 0 0 5 5"},
        {"sl 0 0 1 0 1 0", "solid2 col 0 0 0 1 0"},
        {"sl 0 0 1 0 0 1", "solid3 col 0 0 0 1 0 0 1"},
        {"sl 0 0 1 0 0 0", "solid3 col 0 0 0 1 0 0 0"},
        {"sl 0 0 0 0 0 0 5 5", "solid2 col 0 0 0 5 5"},
        {"sl 0 0 1 0 1 0 1 0", "solid2 col 0 0 0 1 0"},
        {"sl 0 0 0 0 1 1 1 1", "solid2 col 0 0 0 1 1"},
        {"sl 0 0 1 0 1 1 0 0", "solid3 col 0 0 0 1 0 1 1"},
        {"sl 0 0 1 0 1 1 1 0", "solid3 col 0 0 0 1 0 1 1"},
        {"sl 0 0 1 0 1 0 0 1", "solid3 col 0 0 0 1 0 0 1"},
        {"sl 0 0 1 0 0 0 0 1", "solid3 col 0 0 0 1 0 0 1"},
        {"sl 0 0 0 0 1 0 0 1", "solid3 col 0 0 0 1 0 0 1"},
        {"sl 0 0 1 0 1 1 0 1", "solid4 col 0 0 0 1 0 1 1 0 1"},
        {"sl 0 0 1 0 1 1 0 1 99 99", "solid4 col 0 0 0 1 0 1 1 0 1"},
        // Corners as close as 1e-12 are one corner; 1e-11 apart they are two.
        {"sl 0 0 1e-13 -1e-13 5 5", "solid2 col 0 0 0 5 5"},
        {"sl 0 0 1e-12 0 5 5", "solid2 col 0 0 0 5 5"},
        {"sl 0 0 1e-11 0 5 5", "solid3 col 0 0 0 1e-11 0 5 5"},
        {"sl 0 0 0 1e-11 5 5", "solid3 col 0 0 0 0 1e-11 5 5"},
        // The bound is the decimal 1e-12, even where the rounded difference
        // of the two values would lie within it.
        {"sl 1e-12 0 -8e-29 0 5 5", "solid3 col 0 1e-12 0 -8e-29 0 5 5"},
        {"sl 1e-12 0 -1e-29 0 5 5", "solid2 col 0 1e-12 0 5 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TJGdata fresh;
        ReadLines(fresh, {c.line});
        EXPECT_EQ(Entities(fresh), std::vector<std::string>{c.solid});
        ExpectConsistent(fresh);
    }
}

TEST_F(Reader, ReadsCircularSolidsAndBlocks)
{
    // Words past the eighth value are ignored. An unquoted block name ends at the first blank, so
    // "部品 A" becomes "部品", while the quoted one keeps the rest of the line. The fill set by "lc10"
    // applies to the round solids and to "sl" alike.
    Read({"lc10 65280", "sc 1 2 3 4 5 6 7 -1 extra", "se 1 2 3 4 5 6 7 100", "so 1 2 3 4 5 6 7 0.5",
          "sg 1 2 3 4 5 6 7 1.5", "sl 0 0 5 5", "BL 1 2 部品 A", "BL 3 4 \"部品 B"});
    EXPECT_EQ(Entities(jg), (std::vector<std::string>{
                                "sc col 65280 1 2 3 4 5 6 7 fl -1",
                                "se col 65280 1 2 3 4 5 6 7 fl 100",
                                "so col 65280 1 2 3 4 5 6 7 ri 0.5",
                                "sg col 65280 1 2 3 4 5 6 7 ri 1.5",
                                "solid2 col 65280 0 0 5 5",
                                "block 1 2 [部品]",
                                "block 3 4 [部品 B]",
                            }));
}

TEST_F(Reader, ListsEntitiesInArrivalOrder)
{
    Read({"ci 0 0 1", "ci 0 0 2", "0 0 1 1", "pt 5 5", "ci 0 0 3"});
    ASSERT_EQ(jg.EntN, 5);
    // An entry pairs a kind with an index into that kind's own array, not a place in the file: the
    // third circle is the fifth entity but has index 2.
    const std::pair<int32_t, int32_t> expected[] = {{jww::kKindCircle, 0},
                                                    {jww::kKindCircle, 1},
                                                    {jww::kKindLine, 0},
                                                    {jww::kKindPoint, 0},
                                                    {jww::kKindCircle, 2}};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(jg.EntNo[static_cast<std::size_t>(i)].yn, expected[i].first);
        EXPECT_EQ(jg.EntNo[static_cast<std::size_t>(i)].no, expected[i].second);
    }
    EXPECT_GE(jg.EntCirc.size(), static_cast<std::size_t>(jg.EntCircN));
}

// Before a file is read, its lines are counted by their first word and every
// array is reserved for them, so that none is copied while it grows and none
// keeps room that it never fills: the kinds that a word makes by the count of
// its line's words, and dimension mode, are followed as the reader follows
// them.
TEST_F(Reader, ReservesEachArrayForTheLinesThatFillIt)
{
    // Each row is a line and how often it is repeated. The corners of the "sl" lines all differ,
    // so the number of words alone fixes the kind; a repeated corner would move a solid to a
    // smaller kind than its words suggest.
    const struct {
        std::string_view line;
        std::size_t count;
    } words[] = {
        {"0 0 1 1", 3},
        {"  -1 0 1 1", 2},
        {"pt 1 2", 4},
        {"pt 1 2 1 0 -3", 3},
        {"ci 0 0 1", 5},
        {"ci 0 0 1 0 90 1 0", 2},
        {"\tcs 0 0 1 0 \"t", 6},
        {"ch 0 0 1 0 \"t", 7},
        {"c2 0 0 1 0 \"t", 1},
        {"BL 1 2 \"b", 8},
        {"sl 0 0 1 1", 9},
        {"sl 0 0 1 1 2 2", 2},
        {"sl 0 0 1 1 2 2 3 0", 3},
        // Words counted eight characters at a time, across tabs and runs of
        // blanks that straddle the steps.
        {"pt 1.5 2.25\t\t1 0   -3", 2},
        {"pt 1234567.25 1234567890123.5678", 2},
        {"ci  0\t0.5 1 0  90\t1 0", 2},
        {"sl    0 0   1 1 2 2", 4},
        // The last step, which takes the last eight characters again, in a
        // word that it cuts and after a run of blanks.
        {"pt 1 23456789", 1},
        {"ci 0 0 1 0 90 1 0  ", 1},
        {"sc 0 0 1 0 1 0 9 0", 10},
        {"se 0 0 1 0 1 0 9 0", 11},
        {"so 0 0 1 0 1 0 9 0", 12},
        {"sg 0 0 1 0 1 0 9 0", 13},
        {"ptx 1 2", 2},
        {"p 1 2", 2},
        {"lc1", 2},
        // Two dimensions: the lines in dimension mode wait for the text.
        {"msg", 1},
        {"0 0 5 0", 1},
        {"cs 2 0 1 0 \"5", 1},
        {"msg", 1},
        {"0 0 5 0", 1},
        {"0 0 6 0", 1},
        {"cs 3 0 1 0 \"6", 1},
        // "pl" and "#" end dimension mode.
        {"msg", 1},
        {"pl", 1},
        {"0 0 1 1", 1},
        {"msg", 1},
        {"#", 1},
        {"cs 0 0 1 0 \"t", 1},
    };
    std::vector<std::string_view> lines;
    for (const auto& word : words) lines.insert(lines.end(), word.count, word.line);
    // The lines go in as one read, because the counting that reserves the arrays covers the lines
    // of a single read.
    Read(lines);
    // Totals over the table above. Segments are 3 + 2, plus the one after "pl", which makes 6;
    // those in dimension mode are not counted. Texts are 6 + 7 + 1, plus the "cs" after "#", which
    // makes 15.
    const std::pair<int32_t, std::size_t> rooms[] = {
        {jww::kKindLine, 6},    {jww::kKindCircle, 5},  {jww::kKindArc, 5},
        {jww::kKindText, 15},   {jww::kKindPoint, 7},   {jww::kKindMark, 5},
        {jww::kKindDim, 2},     {jww::kKindBlock, 8},   {jww::kKindSolid2, 9},
        {jww::kKindSolid3, 6},  {jww::kKindSolid4, 3},  {jww::kKindSolidC, 10},
        {jww::kKindSolidE, 11}, {jww::kKindSolidO, 12}, {jww::kKindSolidG, 13},
    };
    // Every kind, so that a kind added without its line here fails.
    ASSERT_EQ(std::size(rooms), jww::kKindCodes - 1);
    // And room for a marker and its entry per point, for a tool that turns
    // the points into markers.
    constexpr std::size_t kPoints = 7;
    for (const auto& [kind, room] : rooms) {
        const std::size_t markers = kind == jww::kKindMark ? kPoints : 0;
        // The two names are copied by init-captures because C++17 does not let a lambda capture
        // structured bindings directly.
        jww::VisitKind(jg, kind,
                       [&, kind = kind, room = room](int32_t count, const auto& array, auto) {
                           // Tests for equality, so an array that grew by doubling fails just as
                           // one with too little room does. Markers expect 5 + 7 = 12.
                           EXPECT_EQ(array.capacity(), room + markers) << "kind " << kind;
                           EXPECT_EQ(static_cast<std::size_t>(count), room) << "kind " << kind;
                       });
    }
    // 117 is the sum of the rooms listed above, so the order list is checked against the kinds.
    EXPECT_EQ(jg.EntNo.capacity(), 117u + kPoints);
    EXPECT_EQ(jg.EntN, 117);
}

// ---- Modes across lines ------------------------------------------------------

TEST_F(Reader, NumbersTheSegmentsOfEachPolyline)
{
    // Lines such as "z1", "hhp3" and "hp4" leave a polyline open, while "lc", an entity other than
    // a segment, "msg" and "#" close it. The second of two "pl" lines in a row takes a new number,
    // so 4 is never seen. The segment after "msg" belongs to dimension mode and is dropped by "#",
    // which is why it is missing from the list.
    Read({"pl",      "0 0 1 0", "z1",       "hhp3",
          "hp4 1 1", "1 0 1 1", "#",        "1 1 2 2",  // polyline 1
          "pl",      "0 0 1 0", "lc3",      "1 0 1 1",  // 2, ended by "lc"
          "pl",      "0 0 1 0", "ci 0 0 1", "1 0 1 1",  // 3, ended by a circle
          "pl",      "pl",      "0 0 1 0",  "msg",
          "1 0 1 1", "#",       "2 0 2 1"});  // 5; "msg" ends it
    std::vector<int32_t> curves;
    for (int32_t i = 0; i < jg.EntLineN; ++i)
        curves.push_back(jg.EntLine[static_cast<std::size_t>(i)].CrvNo);
    EXPECT_EQ(curves, (std::vector<int32_t>{1, 1, 0, 2, 0, 3, 0, 5, 0}));
    // Numbering carries on across reads and does not restart at 1.
    Read({"pl", "0 0 1 0"});
    EXPECT_EQ(jg.EntLine[static_cast<std::size_t>(jg.EntLineN) - 1].CrvNo, 6);
}

TEST_F(Reader, ReadsADimensionFromItsThreeLines)
{
    // Attributes are taken at different moments: the segment gets pen 3 and the waiting bit from
    // "z2", the text gets colour 2 from its size kind, and the dimension itself gets pen 4, set
    // before the "cs" line. That line also ends the mode, so the last segment is an ordinary one.
    Read({"lc3", "msg", "z2", "0 -5 100 -5", "lc4", "cs 40 -4 1 0 \"100 mm", "0 0 1 1"});
    EXPECT_EQ(
        EntitiesWithAttr(jg),
        (std::vector<std::string>{
            "dim line 0 -5 100 -5 crv 0 ip 0 lg 0 ly 0 col 3 ltp 1 wid 0 attr 2 | text 2 cc 0 "
            "cn 1 size 3 3 0 at 40 -4 1 0 font [<ＭＳ ゴシック>] [100 mm] ip 0 lg 0 ly 0 col 2 "
            "ltp 1 wid 0 attr 0 / ip 0 lg 0 ly 0 col 4 ltp 1 wid 0 attr 0",
            "line 0 0 1 1 crv 0 / ip 0 lg 0 ly 0 col 4 ltp 1 wid 0 attr 0",
        }));
}

TEST_F(Reader, EndsDimensionModeAsEachLineSays)
{
    struct Case {
        Lines lines;
        std::vector<std::string> entities;
    };
    // A segment read in dimension mode is held until a "cs" line uses it. If the mode ends in
    // another way, the segment is lost and does not appear among the entities, as the cases with
    // "ch", "#" and "pt" show.
    const Case cases[] = {
        // A second segment replaces the first; header lines keep the mode.
        {{"msg", "0 0 1 0", "hk 5", "lc2", "0 0 2 0", "cs 0 0 1 0 \"t"},
         {"dim line 0 0 2 0 crv 0 ip 0 lg 0 ly 0 col 2 ltp 1 wid 0 attr 0 | text 2 cc 0 cn 1 size "
          "3 "
          "3 0 at 0 0 1 0 font [<ＭＳ ゴシック>] [t] ip 0 lg 0 ly 0 col 2 ltp 1 wid 0 attr 0"}},
        // Without a segment the dimension takes the waiting one of a new store.
        {{"msg", "cs 0 0 1 0 \"t"},
         {"dim line 0 0 1 0 crv 0 ip 0 lg 0 ly 0 col 1 ltp 1 wid 0 attr 0 | text 2 cc 0 cn 1 size "
          "3 "
          "3 0 at 0 0 1 0 font [<ＭＳ ゴシック>] [t] ip 0 lg 0 ly 0 col 2 ltp 1 wid 0 attr 0"}},
        // Another text keyword makes a text and ends the mode.
        {{"msg", "0 0 1 0", "ch 0 0 1 0 \"t", "0 0 3 0"},
         {"text 0 cc 0 cn 1 size 3 3 0 at 0 0 1 0 font [<ＭＳ ゴシック>] [t]",
          "line 0 0 3 0 crv 0"}},
        {{"msg", "0 0 1 0", "#", "cs 0 0 1 0 \"t"},
         {"text 2 cc 0 cn 1 size 3 3 0 at 0 0 1 0 font [<ＭＳ ゴシック>] [t]"}},
        {{"msg", "pl", "0 0 1 0", "cs 0 0 1 0 \"t"},
         {"line 0 0 1 0 crv 1",
          "text 2 cc 0 cn 1 size 3 3 0 at 0 0 1 0 font [<ＭＳ ゴシック>] [t]"}},
        {{"msg", "0 0 1 0", "pt 1 1", "cs 0 0 1 0 \"t"},
         {"point 1 1", "text 2 cc 0 cn 1 size 3 3 0 at 0 0 1 0 font [<ＭＳ ゴシック>] [t]"}},
        // Without "msg" a "cs" line is a text of code 2.
        {{"0 0 1 0", "cs 0 0 1 0 \"t"},
         {"line 0 0 1 0 crv 0",
          "text 2 cc 0 cn 1 size 3 3 0 at 0 0 1 0 font [<ＭＳ ゴシック>] [t]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.lines));
        TJGdata fresh;
        ReadLines(fresh, c.lines);
        EXPECT_EQ(Entities(fresh), c.entities);
        ExpectConsistent(fresh);
    }
}

// ---- Loading -----------------------------------------------------------------

// Files without a mark are read in the code page of the host's users.
class ReaderFile : public Reader {
protected:
    bool Load(std::string_view bytes)
    {
        // The bytes reach the file exactly as given, marks and line ends included, so a test
        // controls the encoding and damage itself.
        WriteBytes(dir.path() + "/JWC_TEMP.TXT", bytes);
        return jg.OpenTempFile(dir.File("JWC_TEMP.TXT"));
    }

    // Pins the code page to 932, so that files without a mark decode alike whatever the machine's
    // own setting is.
    const CodePageScope japanese_{932};
    TempDir dir;
};

// The expected result for the same selection in UTF-8, code page 932 and both orders of UTF-16.
// The entries are in the form that EntitiesWithAttr prints.
const std::vector<std::string> kSelection = {
    "line 0 0 100 0 crv 0 / ip 0 lg 3 ly 2 col 2 ltp 1 wid 0 attr 0",
    "line 0 0 10 0 crv 1 / ip 0 lg 3 ly 2 col 2 ltp 1 wid 0 attr 0",
    "line 10 0 10 10 crv 1 / ip 0 lg 3 ly 2 col 2 ltp 1 wid 0 attr 0",
    "circle 50 50 25 / ip 1 lg 3 ly 2 col 2 ltp 1 wid 0 attr 1",
    "arc 50 50 25 0 90 1 0 / ip 0 lg 3 ly 2 col 2 ltp 1 wid 0 attr 0",
    "text 0 cc 0 cn 3 size 3 3 0.5 at 0 0 5 0 font [ＭＳ 明朝] [表示　ソフト 能力 ｱｲｳ] / ip 0 lg 3 "
    "ly 2 col 3 ltp 1 wid 0 attr 0",
    "point 10 20 / ip 0 lg 3 ly 2 col 5 ltp 1 wid 0 attr 0",
    "mark 30 40 1 0 3 / ip 0 lg 3 ly 2 col 5 ltp 1 wid 0 attr 0",
    "solid4 col 255 0 0 10 0 10 10 0 10 / ip 0 lg 3 ly 2 col 10 ltp 1 wid 0 attr 0",
    "solid3 col 255 0 0 10 0 10 10 / ip 0 lg 3 ly 2 col 10 ltp 1 wid 0 attr 0",
    "sc col 255 0 0 5 1 0 0 360 fl 0 / ip 0 lg 3 ly 2 col 10 ltp 1 wid 0 attr 0",
    "so col 255 0 0 5 1 0 0 360 ri 2 / ip 0 lg 3 ly 2 col 10 ltp 1 wid 0 attr 0",
    "dim line 0 -5 100 -5 crv 0 ip 0 lg 3 ly 2 col 10 ltp 1 wid 0 attr 0 | text 2 cc 0 cn 3 size 3 "
    "3 0.5 at 40 -4 1 0 font [ＭＳ 明朝] [100] ip 0 lg 3 ly 2 col 3 ltp 1 wid 0 attr 0 / ip 0 lg 3 "
    "ly 2 col 10 ltp 1 wid 0 attr 0",
    "block 5 5 [部品] / ip 0 lg 3 ly 2 col 10 ltp 1 wid 0 attr 0",
    "text 1 cc 0 cn 0 size 2.5 2.5 0 at 0 0 0 1 font [ＭＳ 明朝] [縦書き\\テキスト] / ip 0 lg 3 ly "
    "2 "
    "col 3 ltp 1 wid 0 attr 0",
};

TEST_F(ReaderFile, ReadsTheSameSelectionFromUtf8AndFromCp932)
{
    struct Case {
        const char* fixture;
        bool utf8;
    };
    std::string header;
    for (const Case& c : {Case{"selection-utf8.txt", true}, Case{"selection-cp932.txt", false}}) {
        SCOPED_TRACE(c.fixture);
        TJGdata store;
        EXPECT_TRUE(store.OpenTempFile(U16(FixturePath(c.fixture))));
        EXPECT_EQ(store.MojiCode, c.utf8);
        EXPECT_EQ(EntitiesWithAttr(store), kSelection);
        // In code page 932 the second byte of 表, ソ and 能 is 5C, the same as a backslash. Decoding
        // byte by byte would find path separators or escapes inside these characters.
        EXPECT_EQ(U8(store.ZumenFile), "C:\\図面\\表示 ソ能.jww");
        EXPECT_EQ(U8(store.LGrpName[3]), "平面図 ｶﾀｶﾅ");
        EXPECT_EQ(U8(store.LayName[50]), "通り芯");
        EXPECT_EQ(store.LGrpScale[15], 50);
        EXPECT_EQ(store.RGB[7], 255);
        EXPECT_TRUE(store.Zusun);
        EXPECT_EQ(store.IPointN, 2);
        // The first file's header becomes the expected value for the second, so the comparison
        // that follows only says something from the second round on.
        if (header.empty()) header = DescribeHeader(store);
        EXPECT_EQ(DescribeHeader(store), header);
    }
}

// Where the code page gives ASCII's characters other bytes, no line is read
// as its bytes: a line of EBCDIC that looks like ASCII is another line.
TEST_F(ReaderFile, ReadsACodePageThatGivesAsciiOtherBytes)
{
    if (!platform::IsKnownCodePage(500)) GTEST_SKIP() << "no EBCDIC code page here";
    // The line "+ - . =" has four words and no number, so it reads as a segment of zeros; with the
    // circle and the text that makes the three entities asserted below. In code page 500 its bytes
    // are all printable ASCII characters, so a reader that looked at raw bytes would see some
    // other line.
    const std::u16string text = u"hk 5\r\nlc3\r\nci 0 0 1\r\n+ - . =\r\nch 0 0 1 0 \"caf\u00E9\r\n";
    TJGdata fromUtf8;
    WriteBytes(dir.path() + "/utf8.txt", "\xEF\xBB\xBF" + platform::Utf16ToUtf8(text));
    ASSERT_TRUE(fromUtf8.OpenTempFile(dir.File("utf8.txt")));
    ASSERT_EQ(fromUtf8.EntN, 3);
    // Must be in force before EncodeAnsi is called, which takes no page as an argument, and must
    // stay in force while the file is opened. The UTF-8 reference is loaded before it.
    const CodePageScope ebcdic(500);
    WriteBytes(dir.path() + "/ebcdic.txt", platform::EncodeAnsi(text));
    TJGdata fromEbcdic;
    ASSERT_TRUE(fromEbcdic.OpenTempFile(dir.File("ebcdic.txt")));
    EXPECT_EQ(fromEbcdic.Jikukaku, 5);
    EXPECT_EQ(EntitiesWithAttr(fromEbcdic), EntitiesWithAttr(fromUtf8));
}

TEST_F(ReaderFile, ReadsUtf16InBothByteOrders)
{
    // Drops the three bytes of the UTF-8 mark. Otherwise the mark would be converted too and stand
    // as a character in front of the first keyword.
    const std::string utf8 = ReadBytes(FixturePath("selection-utf8.txt")).substr(3);
    const std::u16string text = U16(utf8);
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t c : text) {
            // Splits each 16-bit unit into bytes. Surrogate pairs need no special care, since
            // their two units are written one after the other in either byte order.
            const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
            bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
        }
        WriteBytes(dir.path() + "/u16.txt", bytes);
        TJGdata store;
        EXPECT_TRUE(store.OpenTempFile(dir.File("u16.txt")));
        // MojiCode reports UTF-8 only, so it stays false for UTF-16 even though the file carries a
        // mark.
        EXPECT_FALSE(store.MojiCode);
        EXPECT_EQ(EntitiesWithAttr(store), kSelection);
    }
}

TEST_F(ReaderFile, AcceptsEveryLineEnd)
{
    // Covers a lone CR, a lone LF, CR LF and runs of empty lines. The last line has no line end
    // and must still be read.
    EXPECT_TRUE(Load("\xEF\xBB\xBFhk 5\rci 0 0 1\nci 0 0 2\r\n\r\n\n\rpt 1 2"));
    EXPECT_EQ(jg.Jikukaku, 5);
    EXPECT_EQ(Entities(jg),
              (std::vector<std::string>{"circle 0 0 1", "circle 0 0 2", "point 1 2"}));
}

TEST_F(ReaderFile, AddsToWhatTheStoreHolds)
{
    // The store already holds a circle and has started polyline 1. Loading must keep the circle
    // and number the file's polyline 2.
    Read({"ci 0 0 1", "pl"});
    EXPECT_TRUE(Load("pl\r\n0 0 1 0\r\n"));
    EXPECT_EQ(Entities(jg), (std::vector<std::string>{"circle 0 0 1", "line 0 0 1 0 crv 2"}));
}

TEST_F(ReaderFile, ReportsAFileThatIsMissingOrNoFile)
{
    // Set beforehand, so that the false checked below shows that a failed open clears the flag.
    jg.MojiCode = true;
    EXPECT_FALSE(jg.OpenTempFile(dir.File("missing.txt")));
    EXPECT_FALSE(jg.MojiCode);
    // A directory exists as a path but is no file, so opening it has to fail like a missing name
    // and leave the store as new.
    EXPECT_FALSE(jg.OpenTempFile(U16(dir.path())));
    EXPECT_EQ(jg.EntN, 0);
    EXPECT_EQ(DescribeHeader(jg), DescribeHeader(TJGdata()));
}

// ---- Damaged input -----------------------------------------------------------

TEST_F(ReaderFile, ReadsOnPastNumbersBeyondTheDoubleRange)
{
    // Values beyond the double range become 0 and reading goes on with the rest of the line and
    // file. 1e308 is large but still within the range and must be kept.
    EXPECT_TRUE(Load("hk 1e999\r\nci 1e400 -1E999 5\r\nhzs 1e308 -1e308\r\npt 1 2\r\n"));
    EXPECT_EQ(jg.Jikukaku, 0);
    EXPECT_EQ(jg.ZumenXsize, 1e308);
    EXPECT_EQ(jg.ZumenYsize, -1e308);
    EXPECT_EQ(Entities(jg), (std::vector<std::string>{"circle 0 0 5", "point 1 2"}));
}

TEST_F(ReaderFile, ReadsEmptyFilesAndFilesOfBlanks)
{
    // Covers no bytes at all, a mark with nothing after it, and lines without words. All of them
    // count as a successful load that leaves the store as new.
    for (std::string_view bytes : {"", "\xEF\xBB\xBF", "\xFF\xFE", "\r\n\r\n", "   \t  \r\n"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(bytes)));
        TJGdata store;
        WriteBytes(dir.path() + "/empty.txt", bytes);
        EXPECT_TRUE(store.OpenTempFile(dir.File("empty.txt")));
        EXPECT_EQ(store.EntN, 0);
        EXPECT_EQ(DescribeHeader(store), DescribeHeader(TJGdata()));
    }
}

TEST_F(ReaderFile, SurvivesBrokenEncodings)
{
    using namespace std::string_literals;
    // The byte strings need the s suffix, since a plain literal would be cut at its first NUL. In
    // the UTF-16 rows "\0005" is a NUL followed by the digit 5, because an octal escape takes at
    // most three digits.
    struct Case {
        std::string name;
        std::string bytes;
    };
    const Case cases[] = {
        {"NUL characters", "h\0k 5\r\n\0\0\0\r\nci 0 0 1\0\r\n"s},
        {"truncated UTF-8", "\xEF\xBB\xBFhk 5\r\nci 0 0 1\r\nch 0 0 1 0 \"表\xE8\xA1"s},
        {"bad UTF-8 in a number", "\xEF\xBB\xBFhk 5\r\nci 0 0 1\r\nhzs \xFF\xFE 3\r\n"s},
        {"odd-length UTF-16", "\xFF\xFEh\0k\0 \0005\0\r\0\n\0c\0i\0 \0000\0 \0000\0 \0001\0\n\0x"s},
        {"truncated surrogate pair",
         "\xFF\xFEh\0k\0 \0005\0\n\0c\0i\0 \0000\0 \0000\0 \0001\0\n\0\x42\xD8"s},
        {"truncated Shift_JIS", "hk 5\r\nci 0 0 1\r\nch 0 0 1 0 \"\x95"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TJGdata store;
        WriteBytes(dir.path() + "/broken.txt", c.bytes);
        EXPECT_TRUE(store.OpenTempFile(dir.File("broken.txt")));
        // In each case "hk 5" and the circle must come through whatever is broken around them. In
        // the NUL case this means that "h\0k 5" is still read as "hk 5".
        EXPECT_EQ(store.Jikukaku, 5);
        // A lower bound, because whether a damaged last line also makes an entity is left open. It
        // has to be an assertion, since the next line reads entry 0.
        ASSERT_GE(store.EntN, 1);
        EXPECT_EQ(DescribeEntity(store, store.EntNo[0]), "circle 0 0 1");
        ExpectConsistent(store);
    }
}

TEST_F(ReaderFile, SurvivesRandomBytes)
{
    // A fixed seed gives the same sequence on every run and platform, so a failing round can be
    // repeated.
    std::mt19937 random(318);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Bytes from a small alphabet of keywords, digits and separators make
        // lines that reach deep into the forms; fully random bytes follow.
        static const std::string_view kPieces[] = {
            "pl",   "msg",   "#",    "sl", "ci",   "ch", "cs", "pt", "lc10", "lg", "cn0",
            "hp",   "hhp",   "hrgb", "z1", "BL",   "sc", "so", " ",  " ",    " ",  "1",
            "-2.5", "1e999", "\"",   "=",  "\r\n", "\n", "\r", "\t", "\0"sv, "表", "\x81\x5C"};
        // Of every four rounds, the first is marked as UTF-8, the second as UTF-16 and the other
        // two carry no mark, so the same pieces pass through each decoder.
        std::string bytes = round % 4 == 0 ? "\xEF\xBB\xBF" : round % 4 == 1 ? "\xFF\xFE" : "";
        for (int i = 0; i < 20000; ++i) {
            // Rounds 0 to 14 are built from the pieces and rounds 15 to 19 from raw bytes. No
            // particular content is expected from either, only that the file loads and that the
            // order list agrees with the records.
            if (round < 15)
                bytes += kPieces[random() % std::size(kPieces)];
            else
                bytes += static_cast<char>(random());
        }
        TJGdata store;
        WriteBytes(dir.path() + "/random.txt", bytes);
        EXPECT_TRUE(store.OpenTempFile(dir.File("random.txt")));
        ExpectConsistent(store);
    }
}

TEST_F(ReaderFile, ReadsPastALineOfAHundredMegabytes)
{
    std::string values = " 7";
    while (values.size() < 100'000'000) values += values;
    // Doubling stops at 134,217,728 characters, and this cuts the string to exactly a hundred
    // million. That number is even, so the last " 7" stays whole and the line holds fifty million
    // values.
    values.resize(100'000'000);
    EXPECT_TRUE(Load("\xEF\xBB\xBFhk 5\r\nhrgb" + values + "\r\nci 0 0 1\r\n"));
    EXPECT_EQ(jg.Jikukaku, 5);
    // The table takes what fits and the remaining values are passed over; the circle checked next
    // shows that reading resumed at the following line.
    for (int32_t v : jg.RGB) ASSERT_EQ(v, 7);
    EXPECT_EQ(Entities(jg), std::vector<std::string>{"circle 0 0 1"});
}

}  // namespace
