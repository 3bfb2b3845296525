/*
 * Checks the command lines that a TJGdata store writes for its entities, comparing the buffer line
 * by line. Entries go straight into the store: EntNo keeps the order as pairs of kind and index,
 * and the index points into that kind's own array. A store is set up with its change tracking
 * reset, then filled, then written once, because attribute commands appear only where a value
 * differs from the one in force. S_EntAll writes in list order, while S_EntAllp holds curves back
 * and writes each as one block. Scripted Esc polls test the abort, and a slow reference writer
 * checks the grouped output on random stores.
 */
#include "format.h"
#include "growth.h"
#include "support/scoped_state.h"
#include "support/store_view.h"

#include "platform/key_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Puts a record into the store as it stands, without the append interface's
// checks, so that any stored state can be written.
template <class Record>
Record& Put(TJGdata& jg, int32_t kind, int32_t& count, std::vector<Record>& array)
{
    // The index entry takes the count before the next line raises it, so it names the slot about
    // to be added: the first line gets {kKindLine, 0}. In the other order it would point one past
    // its record.
    GrowByOne(jg.EntN, jg.EntNo) = TJwwEntNo{kind, count};
    // The reference is good only until the array grows again, so callers fill the record at once.
    return GrowByOne(count, array);
}

// The defaults are line type 1, width 0 and no attribute. Tests pass the later arguments only
// where they matter to the expected lines.
TJwwEntAttr Att(int32_t lgrp, int32_t lay, int32_t col, int32_t ltp = 1, int32_t wid = 0,
                int32_t attr = 0)
{
    TJwwEntAttr att;
    att.LGrp = lgrp;
    att.Lay = lay;
    att.Col = col;
    att.Ltp = ltp;
    att.Wid = wid;
    att.Attr = attr;
    return att;
}

// A curve number above 0 ties lines together for the grouped output; 0 leaves the line on its own.
void PutLine(TJGdata& jg, const TJwwEntAttr& att, double x1, double y1, double x2, double y2,
             int32_t crvNo = 0)
{
    Put(jg, jww::kKindLine, jg.EntLineN, jg.EntLine) = TJwwEntLine{att, crvNo, x1, y1, x2, y2};
}

void PutCircle(TJGdata& jg, const TJwwEntAttr& att, double cx, double cy, double cr)
{
    Put(jg, jww::kKindCircle, jg.EntCircN, jg.EntCirc) = TJwwEntCircle{att, cx, cy, cr};
}

void PutPoint(TJGdata& jg, const TJwwEntAttr& att, double px, double py)
{
    Put(jg, jww::kKindPoint, jg.EntPntN, jg.EntPnt) = TJwwEntPnt{att, px, py};
}

TJwwEntText Text(const TJwwEntAttr& att, int32_t no, int32_t cc, int32_t cn, double mw, double mh,
                 double md, std::u16string fo, std::u16string st)
{
    TJwwEntText text;
    text.att = att;
    text.no = no;
    text.cc = cc;
    text.cn = cn;
    text.mw = mw;
    text.mh = mh;
    text.md = md;
    // Gives the text a base line from 0 0 to 1 0, which shows up as "0 0 1 0" in the ch, cv and cs
    // lines.
    text.x2 = 1;
    text.fo = std::move(fo);
    text.st = std::move(st);
    return text;
}

// A store whose change tracking was just reset, as the tool has it before
// writing, with width lines enabled.
struct Store {
    TJGdata jg;
    Store()
    {
        // Without this flag no lw lines are written; the first grouped test turns it off again to
        // keep its list short.
        jg.WidF = true;
        jg.S_Init();
    }
    // The overrides are, in order: layer group, layer, colour, line type, width, text colour, cc
    // value and RGB value. With -1 an entity keeps its own value, and the RGB value counts only
    // together with a colour override of 10.
    Lines WriteAll(std::array<int32_t, 8> o = {-1, -1, -1, -1, -1, -1, -1, 0})
    {
        jg.S_EntAll(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]);
        return BufferLines(jg);
    }
    // The same "keep everything" arguments as the default of WriteAll, so the two outputs can
    // differ only in how curves are treated.
    Lines WriteGrouped()
    {
        jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
        return BufferLines(jg);
    }
};

// Esc held down from the given poll on; counts the polls.
class EscKeyScript {
public:
    // The counters are static because the probe is a plain function without an object. They
    // restart here, so only one script may be alive at a time.
    explicit EscKeyScript(int downFromPoll)
    {
        polls_ = 0;
        downFrom_ = downFromPoll;
    }
    int polls() const { return polls_; }

    // A threshold that no test comes near, so the key counts as up throughout while the polls are
    // still counted.
    static constexpr int kNever = INT_MAX;

private:
    // Counts before it compares, so polls are numbered from 1: a script for poll 2 answers false
    // once and true from then on.
    static bool Probe() { return ++polls_ >= downFrom_; }
    static inline int polls_ = 0;
    static inline int downFrom_ = kNever;
    const EscProbeScope probe_{&Probe};
};

TEST(StoreOutput, EveryKindWithItsOwnAttributes)
{
    Store s;
    TJGdata& jg = s.jg;
    jg.Zusun = true;
    // Puts "hd" into the buffer ahead of the entities, where it must remain the first line.
    jg.SendMem(keyword::kDelete);
    // Curve number 7 must leave no trace here, since S_EntAll writes lines of curves like any
    // others. Attribute 1 becomes "z1".
    PutLine(jg, Att(1, 2, 3, 2, 4, 1), 0, 0, 1, 0, 7);
    // Shares place and pen with the line before it, so only its own geometry line follows.
    PutCircle(jg, Att(1, 2, 3, 2, 4), 0, 0, 5);
    Put(jg, jww::kKindArc, jg.EntArcN, jg.EntArc) =
        TJwwEntArc{Att(1, 2, 5, 2, 4), 0, 0, 5, 0, 90, 1, 0};
    // With size kind 3 the sizes 9 9 9 and the colour 2 are not written. The value 1 for `no`
    // gives a cv line, where the dimension's 2 gives cs.
    Put(jg, jww::kKindText, jg.EntTextN, jg.EntText) =
        Text(Att(1, 3, 2), 1, 2, 3, 9, 9, 9, u"F", u"abc");
    PutPoint(jg, Att(1, 3, 4, 1, 6), 1, 2);
    Put(jg, jww::kKindMark, jg.EntMarkN, jg.EntMark) =
        TJwwEntMark{Att(1, 3, 4, 1, 6), 3, 4, 2, 0, 3};
    TJwwEntDim& dim = Put(jg, jww::kKindDim, jg.EntDimN, jg.EntDim);
    // Only the group, the layer and the attribute ("z2") are taken from here. The nines in the
    // three attribute sets are values that must not turn up in the output.
    dim.att = Att(2, 0, 9, 9, 9, 2);
    // Colour 5 is still in force from the arc, so just "lt3" and "lw1" appear. The line from 0 0
    // to 3 4 has length 5, which becomes the text because the dimension's own is empty.
    dim.lin = TJwwEntLine{Att(9, 9, 5, 3, 1), 0, 0, 0, 3, 4};
    // Size kind 0 writes the sizes and the colour along with it: "cn0 2.5 2.5 0 6".
    dim.txt = Text(Att(9, 9, 6), 2, 0, 0, 2.5, 2.5, 0, u"F", u"");
    Put(jg, jww::kKindBlock, jg.EntBlkN, jg.EntBlk) = TJwwEntBlk{Att(2, 0, 1), 5, 5, u"B"};
    GrowByOne(jg.EntN, jg.EntNo) = TJwwEntNo{jww::kKindRemoved, 0};
    // Colour 10 carries its RGB value as a second number, "lc10 255". Solids write no line type:
    // theirs is 1, yet "lt3" stays in force.
    Put(jg, jww::kKindSolid2, jg.EntSld2N, jg.EntSld2) =
        TJwwEntSld2{Att(2, 0, 10, 1, 9), 255, 0, 0, 1, 1};
    // Same colour and RGB value as the solid before, so no colour command. Its width 50 is not
    // written either; "lw50" first comes with the next solid, which does use its width.
    Put(jg, jww::kKindSolid3, jg.EntSld3N, jg.EntSld3) =
        TJwwEntSld3{Att(2, 0, 10, 1, 50), 255, 0, 0, 1, 0, 0, 1};
    Put(jg, jww::kKindSolidE, jg.EntSldEN, jg.EntSldE) =
        TJwwEntSldC{Att(2, 0, 4, 1, 50), 0, 0, 0, 1, 1, 0, 0, 0, 100};
    // Width 60 on this solid and the three after it never reaches the output, which shows that
    // these kinds leave the width alone.
    Put(jg, jww::kKindSolid4, jg.EntSld4N, jg.EntSld4) =
        TJwwEntSld4{Att(2, 0, 4, 1, 60), 0, 0, 0, 1, 0, 1, 1, 0, 1};
    Put(jg, jww::kKindSolidC, jg.EntSldCN, jg.EntSldC) =
        TJwwEntSldC{Att(2, 0, 10, 1, 60), 65280, 0, 0, 1, 1, 0, 0, 0, 5};
    Put(jg, jww::kKindSolidO, jg.EntSldON, jg.EntSldO) =
        TJwwEntSldD{Att(2, 0, 10, 1, 60), 65280, 0, 0, 2, 1, 0, 0, 0, 1};
    // Differs from the solid before in layer and colour, so that both commands are seen in front
    // of a solid.
    Put(jg, jww::kKindSolidG, jg.EntSldGN, jg.EntSldG) =
        TJwwEntSldD{Att(2, 1, 3, 1, 60), 0, 0, 0, 2, 1, 0, 0, 0, 1};

    EXPECT_EQ(s.WriteAll(), (Lines{
                                "hd",
                                "bz",
                                // line, circle and arc: pen colour, line type, width
                                "lg1",
                                "ly2",
                                "lc3",
                                "lt2",
                                "lw4",
                                "z1",
                                "0 0 1 0",
                                "ci 0 0 5",
                                "lc5",
                                "ci 0 0 5 0 90 1 0",
                                // text: size kind, cc value, font
                                "ly3",
                                "cn3",
                                "cc2",
                                "cn\"$F",
                                "cv 0 0 1 0 \"abc",
                                // point and marker: point colour, width
                                "pn4",
                                "lw6",
                                "pt 1 2",
                                "pt 3 4 2 0 3",
                                // dimension: place from itself, pen from its line,
                                // style from its text
                                "lg2",
                                "ly0",
                                "lt3",
                                "lw1",
                                "cn0 2.5 2.5 0 6",
                                "cc0",
                                "z2",
                                "msg",
                                "0 0 3 4",
                                "cs 0 0 1 0 \"5",
                                // block and removed entry: nothing; solids
                                "lc10 255",
                                "lw9",
                                "sl 0 0 1 1",
                                "sl 0 0 1 0 0 1",
                                "lc4",
                                "lw50",
                                "se 0 0 1 1 0 0 0 100",
                                "sl 0 0 1 0 1 1 0 1",
                                "lc10 65280",
                                "sc 0 0 1 1 0 0 0 5",
                                "so 0 0 2 1 0 0 0 1",
                                "ly1",
                                "lc3",
                                "sg 0 0 2 1 0 0 0 1",
                                // the file's own layer again
                                "lg0",
                                "ly0",
                            }));
}

TEST(StoreOutput, NothingToWrite)
{
    // The layer commands come even from an empty store, since after the reset no layer is in force
    // yet. Blocks and entries of unknown kind must not write their attributes either: the block on
    // group 1 leaves no "lg1".
    const struct {
        const char* name;
        bool zusun;
        std::function<void(TJGdata&)> fill;
        Lines lines;
    } cases[] = {
        {"empty store", false, [](TJGdata&) {}, {"lg0", "ly0"}},
        {"empty store of a file with bz", true, [](TJGdata&) {}, {"bz", "lg0", "ly0"}},
        {"entries without a line form",
         false,
         [](TJGdata& jg) {
             Put(jg, jww::kKindBlock, jg.EntBlkN, jg.EntBlk) = TJwwEntBlk{Att(1, 1, 1), 5, 5, u"B"};
             for (const int32_t kind : {0, 16, -1, INT_MAX})
                 GrowByOne(jg.EntN, jg.EntNo) = TJwwEntNo{kind, 0};
         },
         {"lg0", "ly0"}},
    };
    for (const auto& c : cases) {
        Store s;
        s.jg.Zusun = c.zusun;
        c.fill(s.jg);
        EXPECT_EQ(s.WriteAll(), c.lines) << c.name;
        // The grouped output gets a store of its own, because the first output has already changed
        // the buffer and the tracking.
        Store grouped;
        grouped.jg.Zusun = c.zusun;
        c.fill(grouped.jg);
        EXPECT_EQ(grouped.WriteGrouped(), c.lines) << c.name;
    }
}

TEST(StoreOutput, CurrentLayerAfterTheEntities)
{
    Store s;
    s.jg.CurLGrp = 2;
    s.jg.CurLay = 5;
    PutLine(s.jg, Att(2, 5, 1), 0, 0, 1, 0);
    // Leaves layer 3 in force within group 2, so the closing commands need "ly5" but no second
    // "lg2".
    PutLine(s.jg, Att(2, 3, 1), 0, 0, 2, 0);
    EXPECT_EQ(s.WriteAll(),
              (Lines{"lg2", "ly5", "lc1", "lt1", "lw0", "0 0 1 0", "ly3", "0 0 2 0", "ly5"}));
}

TEST(StoreOutput, AttributeCommandsEvenForGeometryLeftOut)
{
    Store s;
    // Both ends are the same point, so the coordinates are left out while the pen and attribute
    // commands stay. Attribute values are bits: 1 gives z1, 2 gives z2 and 4 gives z3.
    PutLine(s.jg, Att(1, 1, 2, 1, 0, 4), 5, 5, 5, 5);
    EXPECT_EQ(s.WriteAll(), (Lines{"lg1", "ly1", "lc2", "lt1", "lw0", "z3", "lg0", "ly0"}));
}

TEST(StoreOutput, LinesOfCurvesOneByOne)
{
    Store s;
    // Two joined lines of curve 1 come out without "pl" and "#". They lie on the file's own layer,
    // so nothing follows them at the end.
    PutLine(s.jg, Att(0, 0, 1), 0, 0, 1, 0, 1);
    PutLine(s.jg, Att(0, 0, 1), 1, 0, 1, 1, 1);
    EXPECT_EQ(s.WriteAll(), (Lines{"lg0", "ly0", "lc1", "lt1", "lw0", "0 0 1 0", "1 0 1 1"}));
}

TEST(StoreOutput, Overrides)
{
    using Fill = std::function<void(TJGdata&)>;
    // The pens are equal and only the places differ, so any further command in the expected lines
    // comes from a group or layer override.
    const Fill twoLines = [](TJGdata& jg) {
        PutLine(jg, Att(1, 2, 3, 2, 4), 0, 0, 1, 0);
        PutLine(jg, Att(3, 4, 3, 2, 4), 0, 0, 2, 0);
    };
    // One colour override must reach both kinds, as lc for the line and as pn for the point. The
    // point takes no line type.
    const Fill lineAndPoint = [](TJGdata& jg) {
        PutLine(jg, Att(0, 0, 3, 2, 4), 0, 0, 1, 0);
        PutPoint(jg, Att(0, 0, 5, 1, 6), 1, 1);
    };
    // The first solid shares the line's width and the second has 8, which must not appear in any
    // case because three-point solids write no width.
    const Fill lineAndSolids = [](TJGdata& jg) {
        PutLine(jg, Att(0, 0, 3, 2, 4), 0, 0, 1, 0);
        Put(jg, jww::kKindSolid2, jg.EntSld2N, jg.EntSld2) =
            TJwwEntSld2{Att(0, 0, 4, 1, 4), 9, 0, 0, 1, 1};
        Put(jg, jww::kKindSolid3, jg.EntSld3N, jg.EntSld3) =
            TJwwEntSld3{Att(0, 0, 10, 1, 8), 65280, 0, 0, 1, 0, 0, 1};
    };
    // The sizes 2, 3 and 0.5 show only when a text colour is forced: a fixed size kind has no
    // place for a colour, so "cn3" turns into "cn0 2 3 0.5 4".
    const Fill textOfKind3 = [](TJGdata& jg) {
        Put(jg, jww::kKindText, jg.EntTextN, jg.EntText) =
            Text(Att(0, 0, 2), 0, 1, 3, 2, 3, 0.5, u"F", u"t");
    };
    // The overrides differ in what they refuse. A group of 16 or -5 is out of range and each
    // entity keeps its own, while 0 is a real number and applies. For the colour only -1 means
    // keep, so -2 is written as "lc-2"; a width of -3 comes out as "lw0". With colour 10 the line
    // gets a bare "lc10" and the solid "lc10 255", which counts as a change although the colour
    // number is the same.
    const struct {
        const char* name;
        std::array<int32_t, 8> overrides;
        Fill fill;
        Lines lines;
    } cases[] = {
        {"layer numbers out of range keep their own",
         {16, -1, -1, -1, -1, -1, -1, 0},
         twoLines,
         {"lg1", "ly2", "lc3", "lt2", "lw4", "0 0 1 0", "lg3", "ly4", "0 0 2 0", "lg0", "ly0"}},
        {"group 0, layer 0 for all",
         {0, 0, -1, -1, -1, -1, -1, 0},
         twoLines,
         {"lg0", "ly0", "lc3", "lt2", "lw4", "0 0 1 0", "0 0 2 0"}},
        {"layer only",
         {-5, 7, -1, -1, -1, -1, -1, 0},
         twoLines,
         {"lg1", "ly7", "lc3", "lt2", "lw4", "0 0 1 0", "lg3", "ly7", "0 0 2 0", "lg0", "ly0"}},
        {"only -1 keeps the colour, line type and width",
         {-1, -1, -2, 0, -3, -1, -1, 0},
         lineAndPoint,
         {"lg0", "ly0", "lc-2", "lt0", "lw0", "0 0 1 0", "pn-2", "pt 1 1"}},
        {"colour 10 with an RGB value",
         {-1, -1, 10, -1, -1, -1, -1, 255},
         [](TJGdata& jg) {
             PutLine(jg, Att(0, 0, 3, 2, 4), 0, 0, 1, 0);
             PutPoint(jg, Att(0, 0, 5, 1, 4), 1, 1);
             Put(jg, jww::kKindSolid2, jg.EntSld2N, jg.EntSld2) =
                 TJwwEntSld2{Att(0, 0, 4, 1, 4), 9, 0, 0, 1, 1};
             Put(jg, jww::kKindSolid3, jg.EntSld3N, jg.EntSld3) =
                 TJwwEntSld3{Att(0, 0, 10, 1, 4), 65280, 0, 0, 1, 0, 0, 1};
         },
         {"lg0", "ly0", "lc10", "lt2", "lw4", "0 0 1 0", "pn10", "pt 1 1", "lc10 255", "sl 0 0 1 1",
          "sl 0 0 1 0 0 1"}},
        {"solids keep their own colours, the RGB value alone does nothing",
         {-1, -1, -1, -1, -1, -1, -1, 255},
         lineAndSolids,
         {"lg0", "ly0", "lc3", "lt2", "lw4", "0 0 1 0", "lc4", "sl 0 0 1 1", "lc10 65280",
          "sl 0 0 1 0 0 1"}},
        {"solids in another colour",
         {-1, -1, 6, -1, -1, -1, -1, 255},
         lineAndSolids,
         {"lg0", "ly0", "lc6", "lt2", "lw4", "0 0 1 0", "sl 0 0 1 1", "sl 0 0 1 0 0 1"}},
        {"one width for all, but three-point solids take none",
         {-1, -1, -1, -1, 7, -1, -1, 0},
         lineAndSolids,
         {"lg0", "ly0", "lc3", "lt2", "lw7", "0 0 1 0", "lc4", "sl 0 0 1 1", "lc10 65280",
          "sl 0 0 1 0 0 1"}},
        {"a text colour writes the text in free size",
         {-1, -1, -1, -1, -1, 4, -1, 0},
         textOfKind3,
         {"lg0", "ly0", "cn0 2 3 0.5 4", "cc1", "cn\"$F", "ch 0 0 1 0 \"t"}},
        {"the text's own kind and colour",
         {-1, -1, -1, -1, -1, -1, -1, 0},
         textOfKind3,
         {"lg0", "ly0", "cn3", "cc1", "cn\"$F", "ch 0 0 1 0 \"t"}},
        {"a cc value for all texts",
         {-1, -1, 8, 8, 8, -1, 5, 0},
         textOfKind3,
         {"lg0", "ly0", "cn3", "cc5", "cn\"$F", "ch 0 0 1 0 \"t"}},
    };
    for (const auto& c : cases) {
        Store s;
        c.fill(s.jg);
        EXPECT_EQ(s.WriteAll(c.overrides), c.lines) << c.name;
    }
}

TEST(StoreOutput, EscAbortsAndLosesEverythingWrittenBefore)
{
    // Esc is polled before entities 0, 100, 200 and so on: 200 entities take 2 polls and 201 take
    // 3. An abort empties the buffer, "hd" included, but not the change tracking. After lines on
    // group 1 the closing commands are therefore written, and after lines on group 0 nothing is.
    const struct {
        int entities;
        int32_t group;
        int downFromPoll;
        int polls;
        Lines lines;  // after the abort; empty: the output ran to its end
    } cases[] = {
        {250, 1, EscKeyScript::kNever, 3, {}},
        {200, 1, EscKeyScript::kNever, 2, {}},
        {201, 1, EscKeyScript::kNever, 3, {}},
        {250, 1, 1, 1, {"lg0", "ly0"}},
        {250, 1, 2, 2, {"lg0", "ly0"}},
        {250, 1, 3, 3, {"lg0", "ly0"}},
        // The closing commands find the file's layer already in force.
        {250, 0, 2, 2, {}},
    };
    for (const auto& c : cases) {
        Store s;
        s.jg.SendMem(keyword::kDelete);
        // Each line is one longer than the last, so its end point tells which entity it is: the
        // last of 250 reads "0 0 250 0".
        for (int i = 0; i < c.entities; ++i)
            PutLine(s.jg, Att(c.group, c.group, 1), 0, 0, i + 1, 0);
        // Created after the store is filled, so that the count covers the output alone.
        const EscKeyScript esc(c.downFromPoll);
        const Lines lines = s.WriteAll();
        EXPECT_EQ(esc.polls(), c.polls) << c.entities << " " << c.downFromPoll;
        if (c.downFromPoll == EscKeyScript::kNever) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front(), "hd");
            // Counts back from the end: on another layer "lg0" and "ly0" follow the last entity,
            // which makes it the third from last; on the file's own layer it is the very last.
            EXPECT_EQ(lines[lines.size() - (c.group == 0 ? 1 : 3)],
                      "0 0 " + std::to_string(c.entities) + " 0");
        } else {
            EXPECT_EQ(lines, c.lines) << c.entities << " " << c.downFromPoll;
        }
    }
}

TEST(StoreOutputGrouped, CurvesAfterEverythingElseOneBlockEach)
{
    Store s;
    s.jg.WidF = false;
    const TJwwEntAttr att = Att(0, 0, 1);
    PutCircle(s.jg, att, 0, 0, 1);
    // Curve 5 starts before curve 2 and their lines alternate. The output must still give curve 2
    // first, by rising number, with each curve's lines in list order.
    PutLine(s.jg, att, 5, 0, 5, 1, 5);
    PutLine(s.jg, att, 0, 0, 2, 0);
    PutLine(s.jg, att, 2, 0, 2, 1, 2);
    PutPoint(s.jg, att, 9, 9);
    PutLine(s.jg, att, 5, 1, 5, 2, 5);
    PutLine(s.jg, att, 2, 1, 2, 2, 2);
    // A curve of one line still gets a block. Its colour command stands before "pl" and its "z1"
    // after it, since the attribute is written once the block is open.
    PutLine(s.jg, Att(0, 0, 3, 1, 0, 1), 7, 7, 8, 8, 7);
    EXPECT_EQ(s.WriteGrouped(),
              (Lines{"lg0",     "ly0", "lc1",     "lt1",     "ci 0 0 1", "0 0 2 0", "pn1",
                     "pt 9 9",  "pl",  "2 0 2 1", "2 1 2 2", "#",        "pl",      "5 0 5 1",
                     "5 1 5 2", "#",   "lc3",     "pl",      "z1",       "7 7 8 8", "#"}));
}

TEST(StoreOutputGrouped, EscBeforeEachCurve)
{
    // The 152 entries take 2 polls in the first pass, and each curve present takes one more: 4 in
    // all. The unused numbers 1, 3 and 4 cost none. Esc at poll 3 stops before the first curve; at
    // poll 4 the finished first curve is lost as well.
    const struct {
        int downFromPoll;
        int polls;
    } cases[] = {{EscKeyScript::kNever, 4}, {2, 2}, {3, 3}, {4, 4}};
    for (const auto& c : cases) {
        Store s;
        s.jg.SendMem(keyword::kDelete);
        for (int i = 0; i < 150; ++i) PutLine(s.jg, Att(1, 1, 1), 0, 0, i + 1, 0);
        PutLine(s.jg, Att(1, 1, 1), 0, 0, 0, 1, 2);
        PutLine(s.jg, Att(1, 1, 1), 0, 0, 0, 2, 5);
        const EscKeyScript esc(c.downFromPoll);
        const Lines lines = s.WriteGrouped();
        EXPECT_EQ(esc.polls(), c.polls) << c.downFromPoll;
        if (c.downFromPoll == EscKeyScript::kNever) {
            ASSERT_GE(lines.size(), 8u);
            EXPECT_EQ(lines.front(), "hd");
            // The last eight lines are two blocks of three and the two closing commands.
            EXPECT_EQ(Lines(lines.end() - 8, lines.end()),
                      (Lines{"pl", "0 0 0 1", "#", "pl", "0 0 0 2", "#", "lg0", "ly0"}));
        } else {
            EXPECT_EQ(lines, (Lines{"lg0", "ly0"})) << c.downFromPoll;
        }
    }
}

// The two-pass output as first described: the list is scanned once per curve
// number, and for each curve line forward to the next line of its curve.
// Written out for stores of lines, circles and points.
class TwoPassReference {
public:
    explicit TwoPassReference(TJGdata& jg) : jg_(jg) {}

    // Writes to the store's own buffer through the same S_ methods, so a comparison tests order
    // and grouping, not number formats. The store must be freshly filled and not yet written.
    void Run()
    {
        int32_t highest = 0;
        int32_t open = 0;
        for (int32_t i = 0; i < jg_.EntN; ++i) {
            const TJwwEntNo& e = jg_.EntNo[i];
            // The first pass only notes the highest curve number and skips those lines. Numbers of
            // 0 and below, such as -1, count as no curve and are written in place.
            if (e.yn == jww::kKindLine && jg_.EntLine[e.no].CrvNo > 0)
                highest = std::max(highest, jg_.EntLine[e.no].CrvNo);
            else if (e.yn == jww::kKindLine)
                LineP(e.no, i, open);
            else if (e.yn == jww::kKindCircle)
                Circle(e.no);
            else if (e.yn == jww::kKindPoint)
                Point(e.no);
        }
        // Numbers without any line pass through without output, so gaps such as 7 to 39 only cost
        // time.
        for (int32_t j = 1; j <= highest; ++j) {
            open = 0;
            for (int32_t i = 0; i < jg_.EntN; ++i) {
                if (!IsCurveLine(i, j)) continue;
                int32_t next = i + 1;
                while (next < jg_.EntN && !IsCurveLine(next, j)) ++next;
                // LineP looks at entry p + 1, so next - 1 makes it see the curve's next line
                // however far away that is. For the last line EntN + 1 points past the list and
                // closes the block. With 6 entries and curve lines at 1 and 4, the calls pass 3
                // and then 7.
                LineP(jg_.EntNo[i].no, next < jg_.EntN ? next - 1 : jg_.EntN + 1, open);
            }
        }
        jg_.S_LGrp(jg_.CurLGrp);
        jg_.S_Lay(jg_.CurLay);
    }

private:
    bool IsCurveLine(int32_t i, int32_t curve) const
    {
        // Callers keep i below EntN. The kind is tested first because `no` indexes EntLine only
        // for lines.
        const TJwwEntNo& e = jg_.EntNo[i];
        return e.yn == jww::kKindLine && jg_.EntLine[e.no].CrvNo == curve;
    }

    // The order of the calls is the order of the commands: group, layer, colour, line type, width.
    // Each one writes only if its value changed.
    void Attributes(const TJwwEntAttr& att)
    {
        jg_.S_LGrp(att.LGrp);
        jg_.S_Lay(att.Lay);
        jg_.S_Col(att.Col, 0);
        jg_.S_Ltp(att.Ltp, 0);
        jg_.S_Wid(att.Wid);
    }

    void LineP(int32_t no, int32_t p, int32_t& open)
    {
        const TJwwEntLine& l = jg_.EntLine[no];
        Attributes(l.att);
        // Comes after the pen commands and before the attribute, which puts lc ahead of "pl" and z
        // inside the block. A line of the curve already open starts no second block.
        if (l.CrvNo > 0 && l.CrvNo != open) {
            jg_.S_PLineStart();
            open = l.CrvNo;
        }
        jg_.S_Attr(l.att.Attr);
        jg_.S_Line(l.x1, l.y1, l.x2, l.y2);
        // The order of the tests matters: p + 1 must lie inside the list before EntNo is read, and
        // the entry must be a line before its number may index EntLine.
        const bool continues = p + 1 <= jg_.EntN - 1 && jg_.EntNo[p + 1].yn == jww::kKindLine &&
                               open > 0 && jg_.EntLine[jg_.EntNo[p + 1].no].CrvNo == open;
        // Does not depend on whether S_Line wrote anything, so a curve that ends in a line of no
        // length still gets its "#".
        if (!continues) {
            if (open > 0) jg_.S_PLineEnd();
            open = 0;
        }
    }

    void Circle(int32_t no)
    {
        const TJwwEntCircle& c = jg_.EntCirc[no];
        Attributes(c.att);
        jg_.S_Attr(c.att.Attr);
        jg_.S_Circle(c.cx, c.cy, c.cr);
    }

    // Does not use Attributes: a point has its own colour command, pn, and no line type.
    void Point(int32_t no)
    {
        const TJwwEntPnt& p = jg_.EntPnt[no];
        jg_.S_LGrp(p.att.LGrp);
        jg_.S_Lay(p.att.Lay);
        jg_.S_PCol(p.att.Col, 0);
        jg_.S_Wid(p.att.Wid);
        jg_.S_Attr(p.att.Attr);
        jg_.S_Ten(p.px, p.py);
    }

    TJGdata& jg_;
};

// Lines of a few curves scattered among other lines, circles and points, with
// attributes that change often and some lines of no length.
void FillInterleaved(TJGdata& jg, unsigned seed, int entries)
{
    // The same seed gives the same entries within one build, which is what lets two stores be
    // filled alike. Other standard libraries may draw other numbers from the distribution.
    std::mt19937 random(seed);
    const auto pick = [&random](int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(random);
    };
    // Four of the nine slots mean no curve: three zeros and the -1. The 40 leaves a wide gap in
    // the numbers.
    const std::array<int32_t, 9> curveNumbers{0, 0, 0, -1, 1, 2, 3, 6, 40};
    for (int i = 0; i < entries; ++i) {
        // The language does not fix the order in which these arguments are drawn. That does no
        // harm as long as both stores are filled by this same function.
        const TJwwEntAttr att =
            Att(pick(0, 1), pick(0, 2), pick(1, 3), pick(1, 2), pick(0, 1), pick(0, 31));
        const int kind = pick(0, 9);
        // The small range makes equal end points common, about one line in sixteen, and a circle
        // can get radius 0.
        const double x = pick(0, 3), y = pick(0, 3);
        if (kind < 7)
            PutLine(jg, att, x, y, pick(0, 3), pick(0, 3),
                    curveNumbers[static_cast<std::size_t>(pick(0, 8))]);
        else if (kind < 9)
            PutCircle(jg, att, x, y, pick(0, 2));
        else
            PutPoint(jg, att, x, y);
    }
    // A layer that the entries also use, so the closing commands are sometimes needed and
    // sometimes already in force.
    jg.CurLGrp = 1;
    jg.CurLay = 1;
}

TEST(StoreOutputGrouped, SameAsTheTwoPassDescription)
{
    // The stores grow with the seed, from 7 entries to 280, so short lists with few or no curves
    // are covered as well as long mixed ones.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const int entries = static_cast<int>(seed) * 7;
        Store grouped;
        FillInterleaved(grouped.jg, seed, entries);
        // Filled a second time instead of copied or shared, since each writer changes the tracking
        // and the buffer of the store it runs on.
        Store reference;
        FillInterleaved(reference.jg, seed, entries);
        TwoPassReference(reference.jg).Run();
        EXPECT_EQ(grouped.WriteGrouped(), BufferLines(reference.jg)) << "seed " << seed;
    }
}

}  // namespace
