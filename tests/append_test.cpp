// Append interface: the working-attribute setters, the geometry tests and
// stored fields of every entity kind, both overloads of every append, and
// how appended entities reach the store's output.
#include "exchange/visit.h"
#include "support/store_view.h"
#include "support/temp_dir.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// ---- Attribute setters

struct IntSetterCase {
    // Used only to label a failing row, because all rows run in one loop and share the same check
    // line.
    const char* what;
    // A plain function pointer, so the table accepts lambdas without captures only. State that a
    // row depends on, such as the file's own colour, therefore has to be set inside the lambda,
    // before its setter call.
    void (*call)(TJGdata&);
    // Reads the result back. The Work functions look at the record of an entity appended after the
    // setter ran, so a row checks what an entity really receives; the two Append functions read a
    // member of the store directly.
    int32_t (*field)(TJGdata&);
    int32_t expected;
};

// What the working attributes give the next appended entity.
int32_t WorkLGrp(TJGdata& jg)
{
    return AppendedLine(jg).att.LGrp;
}
int32_t WorkLay(TJGdata& jg)
{
    return AppendedLine(jg).att.Lay;
}
int32_t WorkCol(TJGdata& jg)
{
    return AppendedLine(jg).att.Col;
}
int32_t WorkLtp(TJGdata& jg)
{
    return AppendedLine(jg).att.Ltp;
}
int32_t WorkWid(TJGdata& jg)
{
    return AppendedLine(jg).att.Wid;
}
int32_t WorkMbs(TJGdata& jg)
{
    // The text record keeps this value in a field of its own, beside the common attribute set, so
    // it needs a text and not a line to show it.
    return AppendedText(jg).cc;
}
int32_t WorkPtCol(TJGdata& jg)
{
    return AppendedPoint(jg).att.Col;
}
int32_t WorkSlCol(TJGdata& jg)
{
    return AppendedSolid(jg).Color;
}
int32_t WorkAttr(TJGdata& jg)
{
    // The attribute rows agree on one rule: bits above 16 are dropped, and bit 8 survives only
    // while bit 16 is clear. So 24 (16 + 8) gives 16, 40 (32 + 8) gives 8, 15 stays 15, and -1,
    // with all bits set, gives 23.
    return AppendedLine(jg).att.Attr;
}
int32_t AppendColour(TJGdata& jg)
{
    // The expected values are packed as red + 256 * green + 65536 * blue. Point and text colours
    // are checked through this same member, so the latest of the three colour setters decides what
    // it holds.
    return jg.aCol;
}
int32_t AppendSolidColour(TJGdata& jg)
{
    return jg.aSCol;
}

TEST(AppendSetters, NormaliseTheirValues)
{
    // The last argument of the colour and line type setters chooses between mapping (1) and taking
    // the number as a code (0): colour 12 becomes 103 or stays 12, line type 19 becomes 31 or
    // stays 19. Limits are tested on both sides, for example width 30000 is kept and 30001 becomes
    // 0.
    const IntSetterCase cases[] = {
        {"layer group is unchecked", [](TJGdata& jg) { jg.A_LGrp(99); }, WorkLGrp, 99},
        {"layer is unchecked", [](TJGdata& jg) { jg.A_Lay(-5); }, WorkLay, -5},
        {"colour 12 mapped", [](TJGdata& jg) { jg.A_Col(12, 1); }, WorkCol, 103},
        {"colour 0 mapped to the file's",
         [](TJGdata& jg) {
             // The file's colour is set to a value other than 0 first, so that the 5 read back can
             // come only from the fallback and not from the 0 passed in.
             jg.CurCol = 5;
             jg.A_Col(0, 1);
         },
         WorkCol, 5},
        {"colour 12 as a code", [](TJGdata& jg) { jg.A_Col(12, 0); }, WorkCol, 12},
        {"line type 10 mapped", [](TJGdata& jg) { jg.A_Ltp(10, 1); }, WorkLtp, 11},
        {"line type 19 mapped", [](TJGdata& jg) { jg.A_Ltp(19, 1); }, WorkLtp, 31},
        {"line type 19 as a code", [](TJGdata& jg) { jg.A_Ltp(19, 0); }, WorkLtp, 19},
        {"width -1 is the file's",
         [](TJGdata& jg) {
             // Only -1 stands for the file's width; the row with -2 shows that other negative
             // widths become 0 instead.
             jg.CurWid = 7;
             jg.A_Wid(-1);
         },
         WorkWid, 7},
        {"width 30000 kept", [](TJGdata& jg) { jg.A_Wid(30000); }, WorkWid, 30000},
        {"width 30001 is 0", [](TJGdata& jg) { jg.A_Wid(30001); }, WorkWid, 0},
        {"width -2 is 0", [](TJGdata& jg) { jg.A_Wid(-2); }, WorkWid, 0},
        {"cc 8 kept", [](TJGdata& jg) { jg.A_Mbs(8); }, WorkMbs, 8},
        {"cc 9 is 0", [](TJGdata& jg) { jg.A_Mbs(9); }, WorkMbs, 0},
        {"cc -1 is 0", [](TJGdata& jg) { jg.A_Mbs(-1); }, WorkMbs, 0},
        {"point colour 12 mapped", [](TJGdata& jg) { jg.A_PCol(12, 1); }, WorkPtCol, 103},
        {"point colour 12 as a code", [](TJGdata& jg) { jg.A_PCol(12, 0); }, WorkPtCol, 12},
        {"solid colour FFFFFF kept", [](TJGdata& jg) { jg.A_SCol(0xFFFFFF); }, WorkSlCol, 0xFFFFFF},
        {"solid colour above FFFFFF is 0", [](TJGdata& jg) { jg.A_SCol(0x1000000); }, WorkSlCol, 0},
        {"solid colour -1 is 0", [](TJGdata& jg) { jg.A_SCol(-1); }, WorkSlCol, 0},
        {"solid RGB packed", [](TJGdata& jg) { jg.A_SColRGB(1, 2, 3); }, WorkSlCol,
         1 + 2 * 256 + 3 * 65536},
        {"solid RGB red 300 is 0", [](TJGdata& jg) { jg.A_SColRGB(300, 10, 20); }, WorkSlCol,
         10 * 256 + 20 * 65536},
        {"solid RGB blue -1 is 0", [](TJGdata& jg) { jg.A_SColRGB(1, 2, -1); }, WorkSlCol,
         1 + 2 * 256},
        {"attribute 24 drops bit 8", [](TJGdata& jg) { jg.A_Attr(24); }, WorkAttr, 16},
        {"attribute 40 keeps bit 8", [](TJGdata& jg) { jg.A_Attr(40); }, WorkAttr, 8},
        {"attribute 15 kept", [](TJGdata& jg) { jg.A_Attr(15); }, WorkAttr, 15},
        {"attribute -1 keeps the five bits but 8", [](TJGdata& jg) { jg.A_Attr(-1); }, WorkAttr,
         1 + 2 + 4 + 16},
        {"aCol of mapped colour 12", [](TJGdata& jg) { jg.A_Col(12, 1); }, AppendColour, 255 * 256},
        {"aCol of colour 1", [](TJGdata& jg) { jg.A_Col(1, 0); }, AppendColour,
         192 * 256 + 192 * 65536},
        {"aCol of an unknown colour",
         [](TJGdata& jg) {
             // Colour 1 leaves a non-zero packed value behind, so the 0 expected afterwards proves
             // that the unknown colour 50 replaced it, and is not just an initial value that
             // nobody touched.
             jg.A_Col(1, 0);
             jg.A_Col(50, 0);
         },
         AppendColour, 0},
        {"aCol of point colour 102", [](TJGdata& jg) { jg.A_PCol(102, 0); }, AppendColour, 255},
        {"aCol of text colour 104", [](TJGdata& jg) { jg.A_Mjs(3, 0, 0, 0, 104, 0); }, AppendColour,
         255 * 65536},
        {"aSCol of a solid colour", [](TJGdata& jg) { jg.A_SCol(0x123456); }, AppendSolidColour,
         0x123456},
        {"aSCol of an RGB solid colour", [](TJGdata& jg) { jg.A_SColRGB(0, 0, 255); },
         AppendSolidColour, 255 * 65536},
    };
    for (const IntSetterCase& c : cases) {
        // A new store for each row keeps one setter's effect out of the next. The setter must run
        // before the field is read, since most readers append an entity that takes the attributes
        // in force at that moment.
        TJGdata jg;
        c.call(jg);
        EXPECT_EQ(c.field(jg), c.expected) << c.what;
    }
}

TEST(AppendSetters, TextSizeKindFallsBackToTheFilesOwn)
{
    struct Case {
        const char* what;
        // The file's kind, followed by the kind, colour and mapping mode passed to the setter. The
        // sizes passed are the same in all rows, 1.5 x 2.5 x 0.25, and differ from the file's, so
        // the source of the result can be told apart.
        int32_t curMjs, mjs, col, mode;
        int32_t wantMjs;
        double wantW, wantH, wantD;
        int32_t wantCol;
    };
    // The file's own free size is 4 x 5 x 0.5 in colour 6.
    const Case cases[] = {
        {"kind 3 keeps the sizes given", 1, 3, 2, 0, 3, 1.5, 2.5, 0.25, 2},
        {"kind 0 keeps the sizes given", 1, 0, 2, 0, 0, 1.5, 2.5, 0.25, 2},
        {"colour 12 mapped", 1, 0, 12, 1, 0, 1.5, 2.5, 0.25, 103},
        {"kind 11 takes the file's kind", 4, 11, 2, 0, 4, 1.5, 2.5, 0.25, 2},
        {"kind -1 takes the file's free size", 0, -1, 2, 0, 0, 4.0, 5.0, 0.5, 6},
    };
    for (const Case& c : cases) {
        TJGdata jg;
        jg.CurMjs = c.curMjs;
        jg.CurMjsW = 4.0;
        jg.CurMjsH = 5.0;
        jg.CurMjsD = 0.5;
        jg.CurMjsC = 6;
        // The file's values are in place before this call because two rows fall back on them. Kind
        // 11 with file kind 4 gives kind 4 but keeps the free size 1.5 x 2.5 x 0.25; kind -1 with
        // file kind 0 gives kind 0 together with the file's 4 x 5 x 0.5 and colour 6.
        jg.A_Mjs(c.mjs, 1.5, 2.5, 0.25, c.col, c.mode);
        EXPECT_EQ(AppendedText(jg).cn, c.wantMjs) << c.what;
        // The free size is read separately from the kind: a text of kind 3 or 4 takes its sizes
        // from the table of kinds, so its own record would not show which free size is in force.
        const TJwwEntText free = FreeSizeInForce(jg);
        EXPECT_EQ(free.mw, c.wantW) << c.what;
        EXPECT_EQ(free.mh, c.wantH) << c.what;
        EXPECT_EQ(free.md, c.wantD) << c.what;
        EXPECT_EQ(free.att.Col, c.wantCol) << c.what;
    }
}

TEST(AppendSetters, BlankFontTakesTheFilesOwn)
{
    TJGdata jg;
    jg.CurFont = u"<file font>";
    for (const std::u16string& blank : {std::u16string(), std::u16string(u"<>")}) {
        // Sets another font before each blank one. Without this the second pass would start with
        // the file's font already in force, and a setter that ignored "<>" would still pass.
        jg.A_Font(u"<other>");
        jg.A_Font(blank);
        EXPECT_EQ(U8(AppendedText(jg).fo), "<file font>") << U8(blank);
    }
    // The blank form is matched exactly. A leading space makes it an ordinary font name, which is
    // stored as given and not trimmed.
    jg.A_Font(u" <>");
    EXPECT_EQ(U8(AppendedText(jg).fo), " <>");
}

// The change flags belong to the writers: a setter between two commands
// must not make the next command look forced or already written. Each
// setter gives its attribute the value that the command then asks for:
// written while the flags force it, left out once it is in force.
TEST(AppendSetters, LeaveTheChangeFlagsAlone)
{
    struct Case {
        const char* what;
        void (*set)(TJGdata&);
        void (*write)(TJGdata&);
        std::string line;
    };
    // In each row the setter and the writer name the same value, even where one takes it mapped
    // and the other as a code, such as colour 5. That equality is what lets the second pass expect
    // no output. The last row packs 1 + 2 * 256 + 3 * 65536 = 197121.
    const Case cases[] = {
        {"layer group", [](TJGdata& jg) { jg.A_LGrp(3); }, [](TJGdata& jg) { jg.S_LGrp(3); },
         "lg3"},
        {"layer", [](TJGdata& jg) { jg.A_Lay(4); }, [](TJGdata& jg) { jg.S_Lay(4); }, "ly4"},
        {"colour", [](TJGdata& jg) { jg.A_Col(5, 1); }, [](TJGdata& jg) { jg.S_Col(5, 0); }, "lc5"},
        {"line type", [](TJGdata& jg) { jg.A_Ltp(6, 1); }, [](TJGdata& jg) { jg.S_Ltp(6, 0); },
         "lt6"},
        {"width", [](TJGdata& jg) { jg.A_Wid(7); }, [](TJGdata& jg) { jg.S_Wid(7); }, "lw7"},
        {"text size", [](TJGdata& jg) { jg.A_Mjs(0, 1, 2, 3, 4, 1); },
         [](TJGdata& jg) { jg.S_Mjs(0, 1, 2, 3, 4, 0); }, "cn0 1 2 3 4"},
        {"cc", [](TJGdata& jg) { jg.A_Mbs(5); }, [](TJGdata& jg) { jg.S_Mbs(5); }, "cc5"},
        {"font", [](TJGdata& jg) { jg.A_Font(u"<f>"); }, [](TJGdata& jg) { jg.S_Font(u"<f>"); },
         "cn\"$<f>"},
        {"point colour", [](TJGdata& jg) { jg.A_PCol(6, 1); }, [](TJGdata& jg) { jg.S_PCol(6, 0); },
         "pn6"},
        {"solid colour", [](TJGdata& jg) { jg.A_SCol(7); }, [](TJGdata& jg) { jg.S_SCol(7); },
         "lc10 7"},
        {"solid RGB", [](TJGdata& jg) { jg.A_SColRGB(1, 2, 3); },
         [](TJGdata& jg) { jg.S_SColRGB(1, 2, 3); }, "lc10 197121"},
    };
    for (const bool forced : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (forced ? ", forced" : ", in force"));
            TJGdata jg;
            jg.WidF = true;
            jg.S_Init();
            if (!forced) {
                // Every attribute written once; the solid colour last, so
                // that pen colour 10 holds with it.
                WriteStartingAttributes(jg);
                jg.S_SCol(0);
                // The lines written while bringing the attributes into force must be gone from the
                // buffer here, because the check below expects it to be empty in this pass.
                jg.StopJwwGaibu();
            }
            jg.A_Attr(31);  // no flag of its own, and it touches none
            c.set(jg);
            c.write(jg);
            // The two passes catch opposite errors. A setter that cleared a change flag would lose
            // the line in the forced pass; one that raised a flag would produce a line in the
            // other pass, where the value is already in force.
            EXPECT_EQ(BufferLines(jg),
                      forced ? std::vector<std::string>{c.line} : std::vector<std::string>{});
        }
    }
}

// ---- Entity appends

// Calls each append either plainly or with an explicit attribute record, so
// that one table of arguments exercises both overloads.
class Appender {
public:
    // Keeps a reference and a pointer and copies neither, so both must outlive the object. The
    // growth test relies on this: it passes the address of a record that lies inside the store
    // itself.
    Appender(TJGdata& jg, const TJwwEntAttr* at) : jg_(jg), at_(at) {}

// clang-format off
#define K318_BOTH_OVERLOADS(name)    \
    template <class... Args>         \
    void name(Args... args)          \
    {                                \
        if (at_ != nullptr)          \
            jg_.name(*at_, args...); \
        else                         \
            jg_.name(args...);       \
    }
    // The choice between the overloads is made at run time, so both branches are compiled for each
    // call used here, and an append that lacked one of its overloads would fail to build.
    // Arguments are taken by value and converted to the append's own parameter types in the inner
    // call.
    K318_BOTH_OVERLOADS(A_Line)
    K318_BOTH_OVERLOADS(A_Ten)
    K318_BOTH_OVERLOADS(A_Mark)
    K318_BOTH_OVERLOADS(A_Circle)
    K318_BOTH_OVERLOADS(A_Arc)
    K318_BOTH_OVERLOADS(A_Text)
    K318_BOTH_OVERLOADS(A_Dim)
    K318_BOTH_OVERLOADS(A_Solid2)
    K318_BOTH_OVERLOADS(A_Solid3)
    K318_BOTH_OVERLOADS(A_Solid4)
    K318_BOTH_OVERLOADS(A_SolidC)
    K318_BOTH_OVERLOADS(A_SolidD)
    K318_BOTH_OVERLOADS(A_SolidO)
    K318_BOTH_OVERLOADS(A_SolidG)
#undef K318_BOTH_OVERLOADS
    // clang-format on

private:
    TJGdata& jg_;
    // Not owned; null selects the overload that uses the working attributes.
    const TJwwEntAttr* at_;
};

int32_t CountOf(const TJGdata& jg, int32_t kind)
{
    // The visitor hands over the number of entities of the kind, which is copied out of the
    // callback. The starting 0 stands if the callback is not called.
    int32_t count = 0;
    jww::VisitKind(jg, kind, [&](int32_t n, const auto&, auto) { count = n; });
    return count;
}

// Working attributes that differ from every default, and the colour that
// each kind takes from them: pen colour 5, point colour 6, free-size text
// colour 7.
void SetDistinctWorkingAttributes(TJGdata& jg)
{
    // Supplies the 9 that WorkingAttributesFor expects as the first attribute. It is fed in as an
    // input line, while the other values come from the setters below.
    ReadLines(jg, {"hhp9"});
    jg.A_LGrp(3);
    jg.A_Lay(4);
    jg.A_Col(5, 0);
    jg.A_Ltp(2, 0);
    jg.A_Wid(8);
    jg.A_Attr(2);
    jg.A_PCol(6, 0);
    // Kind 0, the free size, is needed for colour 7 to count: with a numbered size kind the text
    // would take its colour from the table of kinds instead.
    jg.A_Mjs(0, 1.0, 1.0, 0.0, 7, 0);
}

TJwwEntAttr WorkingAttributesFor(int32_t kind)
{
    // Dimensions fall under the pen colour here, although the text inside a dimension has colour
    // 7; the dimension test checks that inner colour separately. Solids also have the pen colour
    // in their attributes, apart from their own fill colour field.
    const int32_t col = kind == jww::kKindText                              ? 7
                        : kind == jww::kKindPoint || kind == jww::kKindMark ? 6
                                                                            : 5;
    return TJwwEntAttr{9, 3, 4, col, 2, 8, 2};
}

// Differs from the working attributes in every field (11 against 9, 12 against 3, and so on), so a
// single field taken from the wrong source makes the comparison fail. As a namespace constant it
// also outlives any Appender that points to it.
const TJwwEntAttr kExplicit{11, 12, 13, 14, 15, 16, 1};

struct GeometryCase {
    const char* what;
    // Goes through the Appender and not the store, so that one row serves both the plain and the
    // explicit overload.
    void (*call)(Appender&);
    int32_t kind;  // jww::kKindRemoved: nothing is added
};

// Three tests share this table, so a new row also takes part in the check of covered kinds and in
// the reallocation test. Refused sizes lie just inside the tolerance: 9e-11 or 5e-11 is dropped
// where 1e-10 passes. Codes have limits too: a circular solid accepts -1 and refuses 1, while the
// se solid accepts 100 and refuses 5 and -1.
const GeometryCase kGeometryCases[] = {
    {"line", [](Appender& a) { a.A_Line(0.0, 0.0, 1.0, 2.0); }, jww::kKindLine},
    {"line of length 1e-10", [](Appender& a) { a.A_Line(0.0, 0.0, 1e-10, 0.0); }, jww::kKindLine},
    {"line shorter than 1e-10 on both axes",
     [](Appender& a) { a.A_Line(1.0, 2.0, 1.0 + 9e-11, 2.0 - 9e-11); }, jww::kKindRemoved},
    {"point", [](Appender& a) { a.A_Ten(1.0, 2.0); }, jww::kKindPoint},
    {"marker", [](Appender& a) { a.A_Mark(1.0, 2.0, 0.0, 0.0, 99); }, jww::kKindMark},
    // The double nearest to 1e-10 lies above the exact tolerance.
    {"circle of radius 1e-10", [](Appender& a) { a.A_Circle(1.0, 2.0, 1e-10); }, jww::kKindCircle},
    {"circle of radius 9e-11", [](Appender& a) { a.A_Circle(1.0, 2.0, 9e-11); }, jww::kKindRemoved},
    {"circle of radius 0", [](Appender& a) { a.A_Circle(1.0, 2.0, 0.0); }, jww::kKindRemoved},
    {"circle of negative radius", [](Appender& a) { a.A_Circle(1.0, 2.0, -3.0); },
     jww::kKindRemoved},
    {"arc with ratio 0", [](Appender& a) { a.A_Arc(0, 0, 2.0, 0, 90, 0.0, 0); }, jww::kKindArc},
    {"arc of radius 0", [](Appender& a) { a.A_Arc(0, 0, 0.0, 0, 90, 1.0, 0); }, jww::kKindRemoved},
    {"text", [](Appender& a) { a.A_Text(0, 0, 0, 2e-10, 0, u"x"); }, jww::kKindText},
    {"text without direction", [](Appender& a) { a.A_Text(0, 0, 0, 9e-11, -9e-11, u"x"); },
     jww::kKindRemoved},
    {"text of blanks and ideographic spaces",
     [](Appender& a) { a.A_Text(0, 0, 0, 1, 0, u" \u3000 \t\r\n"); }, jww::kKindRemoved},
    {"empty text", [](Appender& a) { a.A_Text(0, 0, 0, 1, 0, u""); }, jww::kKindRemoved},
    {"dimension", [](Appender& a) { a.A_Dim(0, 0, 3, 4, 0, 0, 1, 0, u""); }, jww::kKindDim},
    {"dimension line of length 0",
     [](Appender& a) { a.A_Dim(1, 1, 1 + 5e-11, 1, 0, 0, 1, 0, u"5"); }, jww::kKindRemoved},
    {"dimension text without direction", [](Appender& a) { a.A_Dim(0, 0, 3, 4, 5, 5, 0, 0, u"5"); },
     jww::kKindRemoved},
    {"2-point solid", [](Appender& a) { a.A_Solid2(0, 0, 0, 1); }, jww::kKindSolid2},
    {"2-point solid of one point", [](Appender& a) { a.A_Solid2(0, 1, 5e-11, 1); },
     jww::kKindRemoved},
    {"3-point solid", [](Appender& a) { a.A_Solid3(0, 0, 1, 0, 0, 1); }, jww::kKindSolid3},
    {"3-point solid, points 1 and 2 equal", [](Appender& a) { a.A_Solid3(0, 0, 0, 0, 0, 1); },
     jww::kKindRemoved},
    {"3-point solid, points 2 and 3 equal", [](Appender& a) { a.A_Solid3(0, 0, 1, 0, 1, 0); },
     jww::kKindRemoved},
    {"3-point solid, points 3 and 1 equal", [](Appender& a) { a.A_Solid3(0, 0, 1, 0, 0, 0); },
     jww::kKindRemoved},
    {"4-point solid", [](Appender& a) { a.A_Solid4(0, 0, 1, 0, 1, 1, 0, 1); }, jww::kKindSolid4},
    {"circular solid", [](Appender& a) { a.A_SolidC(0, 0, 1, 1, 0, 0, 90, -1); }, jww::kKindSolidC},
    {"circular solid with code 1", [](Appender& a) { a.A_SolidC(0, 0, 1, 1, 0, 0, 90, 1); },
     jww::kKindRemoved},
    {"circular solid with ratio 0", [](Appender& a) { a.A_SolidC(0, 0, 1, 0, 0, 0, 90, 0); },
     jww::kKindRemoved},
    {"circular solid of radius 0", [](Appender& a) { a.A_SolidC(0, 0, 0, 1, 0, 0, 90, 0); },
     jww::kKindRemoved},
    {"se solid", [](Appender& a) { a.A_SolidD(0, 0, 1, -1, 0, 0, 90, 100); }, jww::kKindSolidE},
    {"se solid with code 5", [](Appender& a) { a.A_SolidD(0, 0, 1, 1, 0, 0, 90, 5); },
     jww::kKindRemoved},
    {"se solid with code -1", [](Appender& a) { a.A_SolidD(0, 0, 1, 1, 0, 0, 90, -1); },
     jww::kKindRemoved},
    {"ring solid", [](Appender& a) { a.A_SolidO(0, 0, 2, 1, 0, 0, 90, 1); }, jww::kKindSolidO},
    {"ring solid, inner radius equal", [](Appender& a) { a.A_SolidO(0, 0, 2, 1, 0, 0, 90, 2); },
     jww::kKindRemoved},
    {"ring solid, inner radius 5e-11 short of outer",
     [](Appender& a) { a.A_SolidO(0, 0, 1.0, 1, 0, 0, 90, 1.0 - 5e-11); }, jww::kKindRemoved},
    {"ring solid, inner radius 0", [](Appender& a) { a.A_SolidO(0, 0, 2, 1, 0, 0, 90, 0); },
     jww::kKindRemoved},
    {"ring solid with ratio 0", [](Appender& a) { a.A_SolidO(0, 0, 2, 0, 0, 0, 90, 1); },
     jww::kKindRemoved},
    {"sg solid", [](Appender& a) { a.A_SolidG(0, 0, 2, 1, 0, 0, 90, 1); }, jww::kKindSolidG},
    {"sg solid, inner radius above outer", [](Appender& a) { a.A_SolidG(0, 0, 2, 1, 0, 0, 90, 3); },
     jww::kKindRemoved},
    {"sg solid of radius 0", [](Appender& a) { a.A_SolidG(0, 0, 0, 1, 0, 0, 90, -1); },
     jww::kKindRemoved},
};

// Every append in both overloads: what a refused geometry leaves (nothing),
// and which attributes an accepted one receives.
TEST(AppendEntities, GeometryTestsAndAttributesInBothOverloads)
{
    for (const GeometryCase& c : kGeometryCases) {
        // The cast gives both list elements the same type. With a bare nullptr the element type of
        // the braced list could not be deduced and the loop would not compile.
        for (const TJwwEntAttr* at : {static_cast<const TJwwEntAttr*>(nullptr), &kExplicit}) {
            SCOPED_TRACE(std::string(c.what) + (at ? ", explicit attributes" : ", plain"));
            TJGdata jg;
            SetDistinctWorkingAttributes(jg);
            Appender appender(jg, at);
            c.call(appender);
            if (c.kind == jww::kKindRemoved) {
                EXPECT_EQ(jg.EntN, 0);
                EXPECT_TRUE(jg.EntNo.empty());
                // The total and the order list alone would miss a record that was stored in its
                // kind's array but never listed, so the arrays are counted as well.
                jww::ForEachKind(
                    [&](jww::Kind kind) { EXPECT_EQ(CountOf(jg, kind), 0) << "kind " << kind; });
                continue;
            }
            // Stops the test before the order list is indexed. The count of one also shows that a
            // dimension takes a single place in the order, although its record contains a line and
            // a text.
            ASSERT_EQ(jg.EntN, 1);
            EXPECT_EQ(jg.EntNo[0].yn, c.kind);
            EXPECT_EQ(jg.EntNo[0].no, 0);
            EXPECT_EQ(CountOf(jg, c.kind), 1);
            EXPECT_EQ(AttOf(jg, jg.EntNo[0]), at ? *at : WorkingAttributesFor(c.kind));
        }
    }
}

// The table above appends every kind that has an append: all but block
// insertions, which a tool cannot add. A kind added without its append, or
// without its case here, fails.
TEST(AppendEntities, EveryKindButBlockInsertionsIsAppended)
{
    // Many rows repeat a kind, and the set reduces them to one entry, so the lookup below can only
    // give 0 or 1.
    std::set<int32_t> appended;
    for (const GeometryCase& c : kGeometryCases) appended.insert(c.kind);
    jww::ForEachKind([&](jww::Kind kind) {
        EXPECT_EQ(appended.count(kind), kind == jww::kKindBlock ? 0u : 1u) << "kind " << kind;
    });
}

TEST(AppendEntities, OrderListIndexesEachKindInAppendOrder)
{
    TJGdata jg;
    jg.A_Circle(0, 0, 1);
    jg.A_Line(0, 0, 1, 1);
    jg.A_Line(0, 0, 0, 0);  // refused: takes no place in the order
    jg.A_Circle(kExplicit, 5, 5, 1);
    jg.A_Ten(1, 1);
    ASSERT_EQ(jg.EntN, 4);
    // Pairs of kind and index within that kind's array. The second circle has index 1 although a
    // line came between, and the point has index 0 although it is fourth overall; the refused line
    // leaves no gap.
    const std::pair<int32_t, int32_t> expected[] = {
        {jww::kKindCircle, 0}, {jww::kKindLine, 0}, {jww::kKindCircle, 1}, {jww::kKindPoint, 0}};
    for (int32_t i = 0; i < jg.EntN; ++i) {
        EXPECT_EQ(jg.EntNo[static_cast<std::size_t>(i)].yn, expected[i].first) << i;
        EXPECT_EQ(jg.EntNo[static_cast<std::size_t>(i)].no, expected[i].second) << i;
    }
    EXPECT_EQ(jg.EntCirc[1].cx, 5);
    EXPECT_EQ(jg.EntCirc[1].att, kExplicit);
}

TEST(AppendEntities, LineAndCircularFieldsAreStored)
{
    TJGdata jg;
    jg.A_SCol(0x445566);
    jg.A_Line(1, 2, 3, 4);
    const TJwwEntLine& line = jg.EntLine[0];
    EXPECT_EQ(line.CrvNo, 0);
    EXPECT_EQ((std::vector<double>{line.x1, line.y1, line.x2, line.y2}),
              (std::vector<double>{1, 2, 3, 4}));

    jg.A_Arc(1, 2, 3, 10, 20, -0.5, 30);
    const TJwwEntArc& arc = jg.EntArc[0];
    EXPECT_EQ((std::vector<double>{arc.cx, arc.cy, arc.cr, arc.sa, arc.ea, arc.he, arc.ka}),
              (std::vector<double>{1, 2, 3, 10, 20, -0.5, 30}));

    // The argument order differs from that of A_Arc: here the ratio 0.5 and the angle 40 come
    // before 10 and 20, whereas the arc takes 10 and 20 first and then the ratio and 30. The
    // distinct numbers make a swapped pair visible.
    jg.A_SolidC(1, 2, 3, 0.5, 40, 10, 20, 5);
    const TJwwEntSldC& sector = jg.EntSldC[0];
    EXPECT_EQ(sector.Color, 0x445566);
    EXPECT_EQ((std::vector<double>{sector.cx, sector.cy, sector.cr, sector.he, sector.ka, sector.sa,
                                   sector.da}),
              (std::vector<double>{1, 2, 3, 0.5, 40, 10, 20}));
    EXPECT_EQ(sector.fl, 5);

    jg.A_SolidG(1, 2, 3, 0.5, 40, 10, 20, 2);
    // The sg solids have an array of their own but use the record type TJwwEntSldD. Its inner
    // radius 2 must stay below the radius 3, or the append would be refused and there would be no
    // first record to read.
    const TJwwEntSldD& ring = jg.EntSldG[0];
    EXPECT_EQ(ring.Color, 0x445566);
    EXPECT_EQ((std::vector<double>{ring.cx, ring.cy, ring.cr, ring.he, ring.ka, ring.sa, ring.da,
                                   ring.ri}),
              (std::vector<double>{1, 2, 3, 0.5, 40, 10, 20, 2}));
}

TEST(AppendEntities, ArcRatioZeroIsStoredAsOne)
{
    // Any ratio closer to 0 than the tolerance becomes 1, from either side, while 1e-10 itself is
    // kept. The sign matters only outside that band: -0.5 is stored unchanged.
    const struct {
        double ah, want;
    } cases[] = {{0.0, 1.0}, {9e-11, 1.0}, {-9e-11, 1.0}, {1e-10, 1e-10}, {-0.5, -0.5}};
    for (const auto& c : cases) {
        TJGdata jg;
        jg.A_Arc(0, 0, 1, 0, 90, c.ah, 0);
        ASSERT_EQ(jg.EntArcN, 1) << c.ah;
        EXPECT_EQ(jg.EntArc[0].he, c.want) << c.ah;
    }
}

TEST(AppendEntities, MarkerCodeAndScaleAreReplaced)
{
    // Codes -7 and 11 are the outermost ones kept; -8 and 12 both become -3. A scale within the
    // tolerance of 0 becomes 1, but a negative scale such as -2 is kept.
    const struct {
        int32_t cod;
        double bai;
        int32_t wantCod;
        double wantBai;
    } cases[] = {
        {12, 2.0, -3, 2.0},  {11, 2.0, 11, 2.0},   {-7, 2.0, -7, 2.0},
        {-8, 2.0, -3, 2.0},  {0, 0.0, 0, 1.0},     {0, 9e-11, 0, 1.0},
        {0, -9e-11, 0, 1.0}, {0, 1e-10, 0, 1e-10}, {0, -2.0, 0, -2.0},
    };
    for (const auto& c : cases) {
        TJGdata jg;
        jg.A_Mark(1, 2, c.bai, 45, c.cod);
        const TJwwEntMark& mark = jg.EntMark[0];
        EXPECT_EQ(mark.cod, c.wantCod) << c.cod;
        EXPECT_EQ(mark.bai, c.wantBai) << c.bai;
        EXPECT_EQ((std::vector<double>{mark.px, mark.py, mark.ang}),
                  (std::vector<double>{1, 2, 45}));
    }
}

TEST(AppendEntities, SolidsTakeTheWorkingSolidColour)
{
    TJGdata jg;
    jg.A_SColRGB(10, 20, 30);
    // The shapes from here on must all pass the geometry tests, since the checks below read the
    // first record of each array without testing its count. The ring, for instance, has inner
    // radius 1 against outer radius 3.
    jg.A_Solid2(1, 2, 3, 4);
    jg.A_Solid3(1, 2, 3, 4, 5, 7);
    jg.A_Solid4(1, 2, 3, 4, 5, 7, 8, 11);
    jg.A_SolidD(1, 2, 3, 1, 0, 0, 0, 0);
    jg.A_SolidO(1, 2, 3, 1, 0, 0, 0, 1);
    const int32_t rgb = 10 + 20 * 256 + 30 * 65536;
    for (const int32_t color : {jg.EntSld2[0].Color, jg.EntSld3[0].Color, jg.EntSld4[0].Color,
                                jg.EntSldE[0].Color, jg.EntSldO[0].Color})
        EXPECT_EQ(color, rgb);
    const TJwwEntSld4& quad = jg.EntSld4[0];
    EXPECT_EQ((std::vector<double>{quad.x1, quad.y1, quad.x2, quad.y2, quad.x3, quad.y3, quad.x4,
                                   quad.y4}),
              (std::vector<double>{1, 2, 3, 4, 5, 7, 8, 11}));
}

// ---- Four-point solids

TEST(AppendSolid4, CoincidentCornersReduceTheSolid)
{
    // Corners a = (0, 0), b = (1, 0), c = (1, 1), d = (0, 1); "near" lies
    // within the tolerance of a.
    constexpr double n = 9e-11;
    // Two equal neighbouring corners merge and leave a triangle, with p4 and p1 counting as
    // neighbours. Equal opposite corners are refused, as are two merged pairs, which would leave
    // just two points. In "p1 = p2" the corners a, c and d remain, giving 0, 0, 1, 1, 0, 1.
    const struct {
        const char* what;
        double x[4], y[4];
        int32_t kind;
        std::vector<double> corners;  // x1, y1, x2, y2, ... of what was added
    } cases[] = {
        {"four corners", {0, 1, 1, 0}, {0, 0, 1, 1}, jww::kKindSolid4, {0, 0, 1, 0, 1, 1, 0, 1}},
        {"p1 = p2", {0, n, 1, 0}, {0, n, 1, 1}, jww::kKindSolid3, {0, 0, 1, 1, 0, 1}},
        {"p1 = p3", {0, 1, n, 0}, {0, 0, 0, 1}, jww::kKindRemoved, {}},
        {"p1 = p4", {0, 1, 1, n}, {0, 0, 1, n}, jww::kKindSolid3, {0, 0, 1, 0, 1, 1}},
        {"p2 = p3", {0, 1, 1, 0}, {0, 0, n, 1}, jww::kKindSolid3, {0, 0, 1, 0, 0, 1}},
        {"p2 = p4", {0, 1, 1, 1}, {0, 0, 1, n}, jww::kKindRemoved, {}},
        {"p3 = p4", {0, 1, 1, 1}, {0, 0, 1, 1 + n}, jww::kKindSolid3, {0, 0, 1, 0, 1, 1}},
        {"p1 = p2 and p3 = p4", {0, n, 1, 1}, {0, 0, 1, 1}, jww::kKindRemoved, {}},
    };
    for (const auto& c : cases) {
        for (const TJwwEntAttr* at : {static_cast<const TJwwEntAttr*>(nullptr), &kExplicit}) {
            SCOPED_TRACE(std::string(c.what) + (at ? ", explicit attributes" : ", plain"));
            TJGdata jg;
            SetDistinctWorkingAttributes(jg);
            Appender(jg, at).A_Solid4(c.x[0], c.y[0], c.x[1], c.y[1], c.x[2], c.y[2], c.x[3],
                                      c.y[3]);
            if (c.kind == jww::kKindRemoved) {
                EXPECT_EQ(jg.EntN, 0);
                // Also rules out a solid that was stored without a place in the order list.
                EXPECT_EQ(jg.EntSld3N + jg.EntSld4N, 0);
                continue;
            }
            ASSERT_EQ(jg.EntN, 1);
            EXPECT_EQ(jg.EntNo[0].yn, c.kind);
            EXPECT_EQ(jg.EntSld3N + jg.EntSld4N, 1);
            EXPECT_EQ(AttOf(jg, jg.EntNo[0]), at ? *at : WorkingAttributesFor(c.kind));
            std::vector<double> stored;
            if (c.kind == jww::kKindSolid3) {
                const TJwwEntSld3& s = jg.EntSld3[0];
                stored = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
            } else {
                const TJwwEntSld4& s = jg.EntSld4[0];
                stored = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
            }
            // Compared with a margin because either corner of a merged pair may be the one kept;
            // they differ by at most 9e-11 on an axis, well below 1e-9. Six values are compared
            // for a triangle and eight for a quadrilateral.
            for (std::size_t i = 0; i < stored.size(); ++i)
                EXPECT_NEAR(stored[i], c.corners[i], 1e-9) << "value " << i;
        }
    }
}

// ---- Texts and dimensions

TEST(AppendText, RecordTakesTheWorkingTextAttributes)
{
    TJGdata jg;
    // The table index is the size kind minus one, so this entry belongs to kind 3. It has to win
    // over the sizes and the colour 1 passed to A_Mjs below: the record is expected to hold 4.5,
    // 5.5, 0.5 and colour 8.
    jg.Mojisyu[2] = TJwwMojisyu{4.5, 5.5, 0.5, 8};
    jg.A_Mbs(6);
    jg.A_Font(u"<font>");
    jg.A_Mjs(3, 1, 1, 1, 1, 0);
    // The outer blanks must be stored as given. Blanks only decide whether a text is refused,
    // which happens when it contains nothing else.
    jg.A_Text(12, 1, 2, 3, 4, u"  two words ");
    // Changes the size kind after the first text was added. The checks on that first record
    // therefore also show that it keeps the values it received when it was appended.
    jg.A_Mjs(0, 1.25, 2.25, 0.25, 9, 0);
    jg.A_Text(9, 0, 0, 1, 0, u"free");

    ASSERT_EQ(jg.EntTextN, 2);
    const TJwwEntText& kind3 = jg.EntText[0];
    EXPECT_EQ(kind3.no, 0);
    EXPECT_EQ(kind3.cc, 6);
    EXPECT_EQ(kind3.cn, 3);
    EXPECT_EQ((std::vector<double>{kind3.mw, kind3.mh, kind3.md}),
              (std::vector<double>{4.5, 5.5, 0.5}));
    EXPECT_EQ(kind3.att.Col, 8);
    EXPECT_EQ((std::vector<double>{kind3.x1, kind3.y1, kind3.x2, kind3.y2}),
              (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(U8(kind3.fo), "<font>");
    EXPECT_EQ(U8(kind3.st), "  two words ");

    const TJwwEntText& free = jg.EntText[1];
    EXPECT_EQ(free.no, 9);
    EXPECT_EQ(free.cn, 0);
    EXPECT_EQ((std::vector<double>{free.mw, free.mh, free.md}),
              (std::vector<double>{1.25, 2.25, 0.25}));
    EXPECT_EQ(free.att.Col, 9);
}

TEST(AppendText, ExplicitColourHoldsWhateverTheSizeKind)
{
    TJGdata jg;
    jg.A_Mjs(3, 1, 1, 1, 1, 0);
    // The explicit colour 14 is kept although size kind 3 has a colour of its own. The text inside
    // a dimension behaves differently: there a numbered size kind replaces the explicit colour.
    jg.A_Text(kExplicit, 1, 0, 0, 1, 0, u"x");
    ASSERT_EQ(jg.EntTextN, 1);
    EXPECT_EQ(jg.EntText[0].att, kExplicit);
    EXPECT_EQ(jg.EntText[0].no, 1);
}

TEST(AppendDim, RecordHoldsLineAndText)
{
    TJGdata jg;
    SetDistinctWorkingAttributes(jg);
    jg.A_Font(u"<font>");
    jg.A_Dim(1, 2, 4, 6, 7, 8, 9, 10, u" 12.5");
    ASSERT_EQ(jg.EntDimN, 1);
    const TJwwEntDim& dim = jg.EntDim[0];
    EXPECT_EQ(dim.att, WorkingAttributesFor(jww::kKindDim));
    EXPECT_EQ(dim.lin.att, dim.att);
    EXPECT_EQ(dim.lin.CrvNo, 0);
    EXPECT_EQ((std::vector<double>{dim.lin.x1, dim.lin.y1, dim.lin.x2, dim.lin.y2}),
              (std::vector<double>{1, 2, 4, 6}));
    // The text shares the attributes of the dimension except for the colour, so the expected set
    // is a copy with that one field changed.
    TJwwEntAttr textAtt = dim.att;
    textAtt.Col = 7;  // the free-size text colour
    EXPECT_EQ(dim.txt.att, textAtt);
    // A_Dim has no argument for this number, unlike A_Text, where the caller passes it; the text
    // of a dimension gets 2.
    EXPECT_EQ(dim.txt.no, 2);
    EXPECT_EQ(dim.txt.cn, 0);
    EXPECT_EQ((std::vector<double>{dim.txt.x1, dim.txt.y1, dim.txt.x2, dim.txt.y2}),
              (std::vector<double>{7, 8, 9, 10}));
    EXPECT_EQ(U8(dim.txt.fo), "<font>");
    EXPECT_EQ(U8(dim.txt.st), " 12.5");
}

TEST(AppendDim, BlankTextBecomesTheLength)
{
    // The length is rounded to steps of 1e-10: 1.00000000004 is 10000000000.4 steps and gives 1,
    // while 1.00000000006 rounds up to 1.0000000001. For 1e300 the square would overflow a double,
    // so a plain root of the sum of squares would yield infinity and not 1E300.
    const struct {
        double lx2, ly2;
        const char* text;
        const char* want;
    } cases[] = {
        {3, 4, "", "5"},
        {3, 4, " \u3000", "5"},
        {1.00000000004, 0, "", "1"},  // rounded to a multiple of 1e-10
        {1.00000000006, 0, "", "1.0000000001"},
        {1e10, 0, "", "10000000000"},  // 1e20 steps of 1e-10: beyond 64-bit integers
        {1e300, 0, "", "1E300"},
        {3, 4, "x", "x"},
    };
    for (const auto& c : cases) {
        TJGdata jg;
        jg.A_Dim(0, 0, c.lx2, c.ly2, 0, 0, 1, 0, U16(c.text));
        ASSERT_EQ(jg.EntDimN, 1) << c.want;
        EXPECT_EQ(U8(jg.EntDim[0].txt.st), c.want);
    }
}

TEST(AppendDim, ExplicitAttributesGoToAllThreeSetsButTheSizeKindColour)
{
    // Kind 0 leaves the explicit colour 14 in place. Kind 3 takes the 8 set in the table below,
    // and kind 10 takes 2 from an entry that this test leaves as the store set it up. The colour 4
    // passed to A_Mjs must not appear in any row.
    const struct {
        int32_t mjs;
        int32_t wantTextCol;
    } cases[] = {{0, kExplicit.Col}, {3, 8}, {10, 2}};
    for (const auto& c : cases) {
        TJGdata jg;
        jg.Mojisyu[2].col = 8;
        jg.A_Mjs(c.mjs, 1, 1, 0, 4, 0);
        jg.A_Dim(kExplicit, 0, 0, 3, 4, 0, 0, 1, 0, u"");
        ASSERT_EQ(jg.EntDimN, 1);
        const TJwwEntDim& dim = jg.EntDim[0];
        EXPECT_EQ(dim.att, kExplicit) << c.mjs;
        EXPECT_EQ(dim.lin.att, kExplicit) << c.mjs;
        TJwwEntAttr textAtt = kExplicit;
        textAtt.Col = c.wantTextCol;
        EXPECT_EQ(dim.txt.att, textAtt) << c.mjs;
    }
}

// ---- Array growth

TEST(AppendGrowth, ArraysGrowInBlocksOfThousand)
{
    TJGdata jg;
    jg.A_Line(0, 0, 1, 1);
    // The addresses are taken after the first append, when the first block exists. They are only
    // compared while the arrays hold up to 1000 entries and are never read through, so it does not
    // matter that they go stale afterwards.
    const TJwwEntLine* const lines = jg.EntLine.data();
    const TJwwEntNo* const order = jg.EntNo.data();
    // Adds 999 lines to the first one, which makes 1000. The end point follows the counter, so the
    // line at index 999 has y2 = 1000, and the last check uses this to show that the contents
    // survived the move.
    for (int i = 1; i < 1000; ++i) jg.A_Line(0, 0, 1, i + 1);
    EXPECT_EQ(jg.EntLine.data(), lines) << "the 1000th append reallocated";
    EXPECT_EQ(jg.EntNo.data(), order) << "the 1000th append reallocated";
    jg.A_Line(0, 0, 1, 0);
    EXPECT_EQ(jg.EntLineN, 1001);
    EXPECT_GE(jg.EntLine.capacity(), 2000u);
    EXPECT_GE(jg.EntNo.capacity(), 2000u);
    EXPECT_EQ(jg.EntLine[1000].y2, 0);
    EXPECT_EQ(jg.EntLine[999].y2, 1000);
}

// Passing a record or a text of the store itself is natural ("one more like
// this"), and must survive the append moving the very array that holds it:
// every case below is the 1001st of its array, which reallocates it.
constexpr int32_t kBlock = 1000;

TEST(AppendGrowth, ExplicitAttributesFromTheStoreSurviveReallocation)
{
    for (const GeometryCase& c : kGeometryCases) {
        if (c.kind == jww::kKindRemoved) continue;
        SCOPED_TRACE(c.what);
        TJGdata jg;
        Appender explicitly(jg, &kExplicit);
        while (CountOf(jg, c.kind) < kBlock) c.call(explicitly);
        // The address lies inside the array that the next call makes grow. The store holds a
        // single kind here, so the first entry of the order list belongs to that array. An append
        // that read the attributes after moving the array would read released memory.
        Appender likeTheFirst(jg, &AttOf(jg, jg.EntNo[0]));
        c.call(likeTheFirst);
        ASSERT_EQ(CountOf(jg, c.kind), kBlock + 1);
        EXPECT_EQ(AttOf(jg, jg.EntNo[static_cast<std::size_t>(jg.EntN) - 1]), kExplicit);
    }
}

// An operation that takes a text, the array that it grows, and where that
// array keeps the text of its record `i`. The output buffer's own lines are
// sent again in output_test.cpp.
struct StoredTextCase {
    const char* what;
    void (*call)(TJGdata&, const std::u16string&);
    int32_t (*count)(const TJGdata&);
    // Must return a reference into the store and not a copy, because the test passes that very
    // string back to the append.
    const std::u16string& (*textAt)(const TJGdata&, std::size_t i);
};

int32_t TextCount(const TJGdata& jg)
{
    return jg.EntTextN;
}
const std::u16string& TextAt(const TJGdata& jg, std::size_t i)
{
    return jg.EntText[i].st;
}
int32_t DimCount(const TJGdata& jg)
{
    return jg.EntDimN;
}
const std::u16string& DimTextAt(const TJGdata& jg, std::size_t i)
{
    return jg.EntDim[i].txt.st;
}
const StoredTextCase kStoredTextCases[] = {
    {"A_Text", [](TJGdata& jg, const std::u16string& s) { jg.A_Text(1, 0, 0, 1, 0, s); }, TextCount,
     TextAt},
    {"A_Text with attributes",
     [](TJGdata& jg, const std::u16string& s) { jg.A_Text(kExplicit, 1, 0, 0, 1, 0, s); },
     TextCount, TextAt},
    {"A_Dim", [](TJGdata& jg, const std::u16string& s) { jg.A_Dim(0, 0, 3, 4, 0, 0, 1, 0, s); },
     DimCount, DimTextAt},
    {"A_Dim with attributes",
     [](TJGdata& jg, const std::u16string& s) { jg.A_Dim(kExplicit, 0, 0, 3, 4, 0, 0, 1, 0, s); },
     DimCount, DimTextAt},
};

// The same call with a copy of the stored text gives the same result as with
// the stored text itself, for a text too long to live inside the string.
TEST(AppendGrowth, TextsFromTheStoreSurviveReallocation)
{
    const std::u16string text = u"a text longer than any string keeps in place";
    for (const StoredTextCase& c : kStoredTextCases) {
        SCOPED_TRACE(c.what);
        TJGdata jg;
        TJGdata twin;
        // Brings both stores to exactly 1000 records, so that the next append in each one has to
        // move its array.
        for (TJGdata* store : {&jg, &twin})
            while (c.count(*store) < kBlock) c.call(*store, text);
        c.call(jg, c.textAt(jg, 0));
        // The copy is complete before the append begins, so this store shows the result without
        // any sharing, and the other store is measured against it.
        c.call(twin, std::u16string(c.textAt(twin, 0)));
        ASSERT_GT(c.count(jg), kBlock);
        ASSERT_EQ(c.count(jg), c.count(twin));
        // Starts at index 999, so the last record from before the move is compared as well as the
        // one added after it.
        for (int32_t i = kBlock - 1; i < c.count(jg); ++i)
            EXPECT_EQ(c.textAt(jg, static_cast<std::size_t>(i)),
                      c.textAt(twin, static_cast<std::size_t>(i)));
    }
}

}  // namespace

// ---- Output

// What a tool does: read the selection, append, write the whole store.
TEST(AppendOutput, AppendedEntitiesAreWrittenAfterTheReadOnes)
{
    TempDir dir;
    WriteBytes(dir.path() + "/JWC_TEMP.TXT", "lg1\r\nly2\r\nlc3\r\n0 0 10 0\r\npt 1 1\r\n");
    TJGdata jg;
    jg.OpenTempFile(dir.File("JWC_TEMP.TXT"));
    // The three attribute lines only set values for what follows; the line and the point are the
    // two entities.
    ASSERT_EQ(jg.EntN, 2);

    jg.A_LGrp(0);
    jg.A_Lay(0);
    jg.A_Col(5, 0);
    jg.A_Line(0, 5, 10, 5);
    // The explicit set names layer group 1, layer 2, colour 3 and line type 2. These must win over
    // the 0, 0 and 5 set just above, which the line before it has taken.
    jg.A_Circle(TJwwEntAttr{0, 1, 2, 3, 2, 0, 0}, 5, 5, 2);
    // The start-up call comes before any output, and the header is sent before the entities, since
    // the expected list begins with it.
    jg.S_Init();
    jg.SendMem(u"hd");
    jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);

    // An attribute line appears only where a value changes. The appended line brings lg0, ly0 and
    // lc5 but no line type, because lt1 still holds; the circle then returns to lg1, ly2 and lc3
    // and adds lt2. The point writes pn1 although the input had no such line.
    EXPECT_EQ(BufferLines(jg),
              (std::vector<std::string>{"hd", "lg1", "ly2", "lc3", "lt1", "0 0 10 0", "pn1",
                                        "pt 1 1", "lg0", "ly0", "lc5", "0 5 10 5",  //
                                        "lg1", "ly2", "lc3", "lt2", "ci 5 5 2"}));
}
