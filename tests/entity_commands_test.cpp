/*
 * Checks the command lines that the S_ methods of TJGdata put in its buffer: lines, points, arcs,
 * texts, dimensions, solids and polylines. Most tests are tables of cases handed to one helper,
 * which runs a case's calls on a new TJGdata and compares the whole buffer with the expected
 * lines. Many inputs sit just on either side of 1e-10, the size below which a length, radius or
 * direction counts as none. The polyline tests also depend on call order, because segments are
 * collected first and written later.
 */
#include "support/store_view.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One table row. The comparison covers the exact text, number and order of the lines, so a changed
// number format fails as well as a wrong command.
struct CommandCase {
    const char* name;
    std::function<void(TJGdata&)> calls;
    std::vector<std::string> lines;  // empty: the geometry is left out
};

void ExpectCases(const std::vector<CommandCase>& cases)
{
    for (const CommandCase& c : cases) {
        // A new store for each case keeps lines and buffered polyline segments from leaking into
        // the next one.
        TJGdata jg;
        c.calls(jg);
        EXPECT_EQ(BufferLines(jg), c.lines) << c.name;
    }
}

TEST(EntityCommands, LinesAtTheToleranceBoundary)
{
    // The tolerance applies to each coordinate, not to the distance: the points 9.9e-11 apart on
    // both axes are about 1.4e-10 from each other and still give no line.
    ExpectCases({
        {"ordinary", [](TJGdata& jg) { jg.S_Line(1.5, -2, 1000, 0.0001); }, {"1.5 -2 1000 0.0001"}},
        {"points 1e-10 apart", [](TJGdata& jg) { jg.S_Line(0, 0, 1e-10, 0); }, {"0 0 1E-10 0"}},
        {"points closer than 1e-10", [](TJGdata& jg) { jg.S_Line(0, 0, 9.9e-11, -9.9e-11); }, {}},
        {"one coordinate apart is enough", [](TJGdata& jg) { jg.S_Line(5, 5, 5, 6); }, {"5 5 5 6"}},
        {"same point", [](TJGdata& jg) { jg.S_Line(3, 4, 3, 4); }, {}},
    });
}

TEST(EntityCommands, PointsAndMarkers)
{
    ExpectCases({
        {"point", [](TJGdata& jg) { jg.S_Ten(1.5, -2); }, {"pt 1.5 -2"}},
        {"marker", [](TJGdata& jg) { jg.S_Mark(1, 2, 0.5, -30, -7); }, {"pt 1 2 0.5 -30 -7"}},
        {"codes outside -7..11 become -3",
         [](TJGdata& jg) {
             // 12 and -8 lie one step outside the range and 11 is its upper end; the marker case
             // above covers the lower end, -7.
             jg.S_Mark(0, 0, 1, 0, 12);
             jg.S_Mark(0, 0, 1, 0, -8);
             jg.S_Mark(0, 0, 1, 0, 11);
         },
         {"pt 0 0 1 0 -3", "pt 0 0 1 0 -3", "pt 0 0 1 0 11"}},
        {"a scale of no size becomes 1",
         [](TJGdata& jg) {
             // The scale is judged by magnitude: -9e-11 becomes 1, while 1e-10 and -2 stay, the
             // latter with its sign.
             jg.S_Mark(0, 0, 0, 0, 1);
             jg.S_Mark(0, 0, -9e-11, 0, 1);
             jg.S_Mark(0, 0, 1e-10, 0, 1);
             jg.S_Mark(0, 0, -2, 0, 1);
         },
         {"pt 0 0 1 0 1", "pt 0 0 1 0 1", "pt 0 0 1E-10 0 1", "pt 0 0 -2 0 1"}},
    });
}

TEST(EntityCommands, CirclesAndArcs)
{
    ExpectCases({
        {"circle", [](TJGdata& jg) { jg.S_Circle(1, 2, 3.5); }, {"ci 1 2 3.5"}},
        {"radius 1e-10 is drawn", [](TJGdata& jg) { jg.S_Circle(0, 0, 1e-10); }, {"ci 0 0 1E-10"}},
        {"radius 0, below 1e-10 or negative",
         [](TJGdata& jg) {
             // A radius is compared with its sign, unlike a marker's scale, so -1 draws nothing.
             jg.S_Circle(0, 0, 0);
             jg.S_Circle(0, 0, 9e-11);
             jg.S_Circle(0, 0, -1);
         },
         {}},
        {"arc: angles before h and ka",
         [](TJGdata& jg) { jg.S_Arc(1, 2, 3, 10, 20, 0.5, 45); },
         {"ci 1 2 3 10 20 0.5 45"}},
        {"arc with negative h",
         [](TJGdata& jg) { jg.S_Arc(0, 0, 1, 0, 90, -1e-10, 0); },
         {"ci 0 0 1 0 90 -1E-10 0"}},
        {"arc without h or radius",
         [](TJGdata& jg) {
             // The first two calls fail on h alone, the third on the radius alone. h is judged by
             // magnitude, which is why -1e-10 passes in the case above.
             jg.S_Arc(0, 0, 1, 0, 90, 0, 0);
             jg.S_Arc(0, 0, 1, 0, 90, 9e-11, 0);
             jg.S_Arc(0, 0, 0, 0, 90, 1, 0);
         },
         {}},
    });
}

TEST(EntityCommands, Texts)
{
    ExpectCases({
        {"command word by code",
         [](TJGdata& jg) {
             // Twelve calls, twelve lines: 0 to 9 select ch, cv, cs and so on to c2, and -1 and 10
             // on either side fall back to ch.
             for (int32_t no = -1; no <= 10; ++no) jg.S_Text(no, 0, 0, 1, 0, u"a");
         },
         {"ch 0 0 1 0 \"a", "ch 0 0 1 0 \"a", "cv 0 0 1 0 \"a", "cs 0 0 1 0 \"a", "cr 0 0 1 0 \"a",
          "co 0 0 1 0 \"a", "cp 0 0 1 0 \"a", "ct 0 0 1 0 \"a", "ck 0 0 1 0 \"a", "cz 0 0 1 0 \"a",
          "c2 0 0 1 0 \"a", "ch 0 0 1 0 \"a"}},
        {"the text runs to the end of the line as it stands",
         [](TJGdata& jg) { jg.S_Text(0, 1.5, 2, 3, 0, U16("  日本 \"語\" ")); },
         {"ch 1.5 2 3 0 \"  日本 \"語\" "}},
        {"direction of 1e-10 is enough",
         [](TJGdata& jg) { jg.S_Text(0, 0, 0, 0, -1e-10, u"a"); },
         {"ch 0 0 0 -1E-10 \"a"}},
        {"no direction", [](TJGdata& jg) { jg.S_Text(0, 0, 0, 9e-11, -9e-11, u"a"); }, {}},
        {"nothing visible",
         [](TJGdata& jg) {
             // The direction 1, 0 is valid here, so the text alone decides. Full-width spaces and
             // tabs count as blank like ordinary spaces.
             jg.S_Text(0, 0, 0, 1, 0, u"");
             jg.S_Text(0, 0, 0, 1, 0, U16(" 　\t "));
         },
         {}},
    });
}

TEST(EntityCommands, Dimensions)
{
    // A dimension is three lines: msg, the measured line, then a cs text. A blank text is replaced
    // by the length of the line, 5 for sides 3 and 4, with at most ten decimals, as 0.2236067977
    // shows.
    ExpectCases({
        {"blank text gives the length",
         [](TJGdata& jg) { jg.S_Dim(0, 0, 3, 4, 1, 2, 1, 0, u""); },
         {"msg", "0 0 3 4", "cs 1 2 1 0 \"5"}},
        {"a text of blanks gives the length too",
         [](TJGdata& jg) { jg.S_Dim(0, 0, 0.1, 0.2, 0, 0, 1, 0, U16("　 ")); },
         {"msg", "0 0 0.1 0.2", "cs 0 0 1 0 \"0.2236067977"}},
        {"lengths beyond a 64-bit count of 1e-10 steps",
         [](TJGdata& jg) {
             // A length of 5e9 is 5e19 steps of 1e-10, more than the 1.8e19 that even an unsigned
             // 64-bit integer holds, so rounding through such a count would overflow.
             jg.S_Dim(0, 0, 3e9, 4e9, 0, 0, 1, 0, u"");
             jg.S_Dim(0, 0, 0, 1e20, 0, 0, 1, 0, u"");
         },
         {"msg", "0 0 3000000000 4000000000", "cs 0 0 1 0 \"5000000000", "msg", "0 0 0 1E20",
          "cs 0 0 1 0 \"1E20"}},
        {"own text kept",
         [](TJGdata& jg) { jg.S_Dim(0, 0, 3, 4, 1, 2, 0, 1, U16(" 5,000 ")); },
         {"msg", "0 0 3 4", "cs 1 2 0 1 \" 5,000 "}},
        {"line of no length", [](TJGdata& jg) { jg.S_Dim(1, 1, 1, 1, 0, 0, 1, 0, u"x"); }, {}},
        {"text without direction", [](TJGdata& jg) { jg.S_Dim(0, 0, 1, 0, 5, 5, 0, 0, u"x"); }, {}},
    });
}

TEST(EntityCommands, SolidsOfTwoThreeAndFourPoints)
{
    ExpectCases({
        {"two points", [](TJGdata& jg) { jg.S_Solid2(0, 0, 1, 1); }, {"sl 0 0 1 1"}},
        {"two points that coincide", [](TJGdata& jg) { jg.S_Solid2(1, 1, 1 + 9e-11, 1); }, {}},
        {"three points", [](TJGdata& jg) { jg.S_Solid3(0, 0, 1, 0, 0, 1); }, {"sl 0 0 1 0 0 1"}},
        {"three points, any pair coinciding",
         [](TJGdata& jg) {
             // The coinciding pairs are 1 and 2, then 2 and 3, then 1 and 3.
             jg.S_Solid3(0, 0, 0, 0, 0, 1);
             jg.S_Solid3(0, 0, 1, 0, 1, 0);
             jg.S_Solid3(0, 0, 1, 0, 0, 0);
         },
         {}},
        {"four points",
         [](TJGdata& jg) { jg.S_Solid4(0, 0, 1, 0, 1, 1, 0, 1); },
         {"sl 0 0 1 0 1 1 0 1"}},
    });

    // Each rule of a four-point solid with repeated corners, in the order in
    // which they apply.
    const struct {
        const char* name;
        // x and y of corners 1 to 4 in turn. A corner equal to its neighbour is dropped and leaves
        // a triangle; equal opposite corners, 1 and 3 or 2 and 4, give nothing.
        double p[8];
        const char* line;  // nullptr: nothing
    } corners[] = {
        {"1 = 2", {0, 0, 0, 0, 1, 1, 0, 1}, "sl 0 0 1 1 0 1"},
        {"3 = 1", {0, 0, 1, 0, 0, 0, 0, 1}, nullptr},
        {"4 = 1", {0, 0, 1, 0, 1, 1, 0, 0}, "sl 0 0 1 0 1 1"},
        {"3 = 2", {0, 0, 1, 0, 1, 0, 0, 1}, "sl 0 0 1 0 0 1"},
        {"4 = 2", {0, 0, 1, 0, 1, 1, 1, 0}, nullptr},
        {"4 = 3", {0, 0, 1, 0, 1, 1, 1, 1}, "sl 0 0 1 0 1 1"},
        {"1 = 2 and 3 = 4: the triangle left has no area", {0, 0, 0, 0, 1, 1, 1, 1}, nullptr},
    };
    for (const auto& c : corners) {
        TJGdata jg;
        jg.S_Solid4(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7]);
        // A std::string must not be built from a null pointer, so nullptr is turned into an empty
        // list first.
        const std::vector<std::string> expected =
            c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{};
        EXPECT_EQ(BufferLines(jg), expected) << c.name;
    }
}

TEST(EntityCommands, CircularSolids)
{
    ExpectCases({
        {"h and ka before the angles",
         [](TJGdata& jg) {
             // S_Arc takes the angles before h and ka, these methods after. The four values differ
             // so that a swap shows.
             jg.S_SolidC(1, 2, 3, 0.5, 45, 10, 20, 0);
             jg.S_SolidD(1, 2, 3, 0.5, 45, 10, 20, 100);
             jg.S_SolidO(1, 2, 3, 0.5, 45, 10, 20, 1.5);
             jg.S_SolidG(1, 2, 3, 0.5, 45, 10, 20, 1.5);
         },
         {"sc 1 2 3 0.5 45 10 20 0", "se 1 2 3 0.5 45 10 20 100", "so 1 2 3 0.5 45 10 20 1.5",
          "sg 1 2 3 0.5 45 10 20 1.5"}},
        {"sc codes",
         [](TJGdata& jg) {
             // 1, 6 and -2 give no line at all; an unknown code is not replaced as a marker's is.
             for (int32_t cod : {0, 5, 100, -1, 1, 6, -2}) jg.S_SolidC(0, 0, 1, 1, 0, 0, 0, cod);
         },
         {"sc 0 0 1 1 0 0 0 0", "sc 0 0 1 1 0 0 0 5", "sc 0 0 1 1 0 0 0 100",
          "sc 0 0 1 1 0 0 0 -1"}},
        {"se codes",
         [](TJGdata& jg) {
             // 5 and -1, which sc accepts, are dropped here.
             for (int32_t cod : {0, 100, 5, -1}) jg.S_SolidD(0, 0, 1, 1, 0, 0, 0, cod);
         },
         {"se 0 0 1 1 0 0 0 0", "se 0 0 1 1 0 0 0 100"}},
        {"no radius or no h",
         [](TJGdata& jg) {
             jg.S_SolidC(0, 0, 1e-11, 1, 0, 0, 0, 0);
             jg.S_SolidD(0, 0, 1, 0, 0, 0, 0, 0);
             jg.S_SolidO(0, 0, 0, 1, 0, 0, 0, 0.5);
             jg.S_SolidG(0, 0, 1, -9e-11, 0, 0, 0, 0.5);
         },
         {}},
        {"inner radius within the ring",
         [](TJGdata& jg) {
             // The ring is 2e-10 wide, just enough; in the next case 0.99999999995 leaves 5e-11
             // and is refused.
             jg.S_SolidO(0, 0, 1, 1, 0, 0, 0, 0.9999999998);
             jg.S_SolidG(0, 0, 1, 1, 0, 0, 0, 1e-10);
         },
         {"so 0 0 1 1 0 0 0 0.9999999998", "sg 0 0 1 1 0 0 0 1E-10"}},
        {"inner radius of no size, at the radius or beyond",
         [](TJGdata& jg) {
             jg.S_SolidO(0, 0, 1, 1, 0, 0, 0, 1);
             jg.S_SolidO(0, 0, 1, 1, 0, 0, 0, 0.99999999995);
             jg.S_SolidG(0, 0, 1, 1, 0, 0, 0, 2);
             jg.S_SolidG(0, 0, 1, 1, 0, 0, 0, 9e-11);
             jg.S_SolidO(0, 0, 1, 1, 0, 0, 0, -0.5);
         },
         {}},
    });
}

TEST(EntityCommands, PolylineBuffer)
{
    ExpectCases({
        {"brackets alone",
         [](TJGdata& jg) {
             jg.S_PLineStart();
             jg.S_PLineEnd();
         },
         {"pl", "#"}},
        {"empty buffer", [](TJGdata& jg) { jg.S_PLine(); }, {}},
        {"one segment is a plain line",
         [](TJGdata& jg) {
             // With a single buffered segment S_PLine writes no pl and # around it.
             jg.S_PLineSet(0, 0, 1, 0);
             jg.S_PLine();
         },
         {"0 0 1 0"}},
        {"segments of no length are dropped inside the brackets",
         [](TJGdata& jg) {
             // The brackets depend on the segments buffered, not on those written: two of no
             // length still give pl and #. S_PLine also keeps the buffer, so the second call sees
             // three segments and brackets the only one it writes.
             jg.S_PLineSet(0, 0, 0, 0);
             jg.S_PLineSet(1, 1, 1, 1);
             jg.S_PLine();
             jg.S_PLineSet(2, 2, 3, 3);
             jg.S_PLine();
         },
         {"pl", "#", "pl", "2 2 3 3", "#"}},
        {"reset empties the buffer",
         [](TJGdata& jg) {
             jg.S_PLineSet(0, 0, 1, 0);
             jg.S_PLineSet(1, 0, 1, 1);
             jg.S_PLine();
             // Without the reset the next S_PLine would write the two segments again.
             jg.S_PLineReset();
             jg.S_PLine();
             jg.S_PLineSet(5, 5, 6, 6);
             jg.S_PLine();
         },
         {"pl", "0 0 1 0", "1 0 1 1", "#", "5 5 6 6"}},
    });
}

TEST(EntityCommands, PolylineBufferGrowsOneSegmentAtATime)
{
    TJGdata jg;
    for (int32_t i = 1; i <= 3; ++i) {
        jg.S_PLineSet(i, 0, i + 1, 0);
        // The count and the vector's size must agree after every S_PLineSet, and both return to
        // zero on reset.
        EXPECT_EQ(jg.t_PLineN, i);
        EXPECT_EQ(jg.t_PLine.size(), static_cast<std::size_t>(i));
    }
    EXPECT_EQ(jg.t_PLine[2].x1, 3);
    jg.S_PLineReset();
    EXPECT_EQ(jg.t_PLineN, 0);
    EXPECT_TRUE(jg.t_PLine.empty());
}

}  // namespace
