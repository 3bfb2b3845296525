/*
 * Runs the attribute setters of a TJGdata store and compares the text lines that they leave in its
 * buffer. Most tests are tables of named cases, each run on a store of its own, so that nothing
 * tracked or set in one case reaches the next. The order of calls within a case matters, because a
 * setter compares its value with the one last written and stays silent when they agree, while
 * S_Init makes the next value go out regardless. The last two tests check number tables instead:
 * caller numbers against file codes, and colour codes against packed RGB values.
 */
#include "support/store_view.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

// The expected lines are the whole buffer in order, so a line too many fails a case just as a
// missing one does, and an empty list demands that nothing is written.
struct CommandCase {
    const char* name;
    std::function<void(TJGdata&)> calls;
    std::vector<std::string> lines;
};

// The lines that `calls` writes right after the change tracking was reset,
// with width lines enabled.
std::vector<std::string> Written(const std::function<void(TJGdata&)>& calls)
{
    TJGdata jg;
    // Without this flag S_Wid writes no line, and the width cases would compare against an empty
    // buffer.
    jg.WidF = true;
    jg.S_Init();
    calls(jg);
    return BufferLines(jg);
}

void ExpectCases(const std::vector<CommandCase>& cases)
{
    // EXPECT rather than ASSERT, so that one failing case does not hide the ones after it; the
    // name tells which row failed.
    for (const CommandCase& c : cases) EXPECT_EQ(Written(c.calls), c.lines) << c.name;
}

TEST(AttributeCommands, LayerGroupAndLayer)
{
    ExpectCases({
        {"first command after reset is forced",
         [](TJGdata& jg) {
             // Zero is the telling value here: if the reset merely set the tracked group to 0,
             // this call would look like a repeat and write nothing.
             jg.S_LGrp(0);
             jg.S_LGrp(0);
         },
         {"lg0"}},
        {"hexadecimal digits",
         [](TJGdata& jg) {
             jg.S_LGrp(10);
             jg.S_Lay(15);
         },
         {"lgA", "lyF"}},
        {"any integer goes out, negative as two's complement",
         [](TJGdata& jg) {
             // There is no clamping to one digit: -1 goes out as its 32-bit pattern FFFFFFFF and
             // 255 as FF.
             jg.S_LGrp(-1);
             jg.S_Lay(255);
         },
         {"lgFFFFFFFF", "lyFF"}},
        {"repeats write nothing",
         [](TJGdata& jg) {
             jg.S_LGrp(3);
             jg.S_Lay(2);
             // Setting the same group again must not disturb the tracked layer, or the S_Lay(2)
             // below would write a second "ly2".
             jg.S_LGrp(3);
             jg.S_Lay(2);
         },
         {"lg3", "ly2"}},
        {"a new group forces the layer again",
         [](TJGdata& jg) {
             jg.S_LGrp(3);
             jg.S_Lay(2);
             jg.S_LGrp(4);
             // The layer is still 2, but the change from group 3 to 4 made the tracked layer void,
             // so "ly2" follows "lg4" once more.
             jg.S_Lay(2);
         },
         {"lg3", "ly2", "lg4", "ly2"}},
    });
}

TEST(AttributeCommands, PenColourLineTypeAndPointColour)
{
    ExpectCases({
        {"colour mapped in mode 1", [](TJGdata& jg) { jg.S_Col(12, 1); }, {"lc103"}},
        {"colour as a code in mode 0", [](TJGdata& jg) { jg.S_Col(12, 0); }, {"lc12"}},
        {"colour 0 in mode 1 is the header colour",
         [](TJGdata& jg) {
             // Set after S_Init has run, so the header value is looked up when the setter is
             // called and not kept from the reset.
             jg.CurCol = 7;
             jg.S_Col(0, 1);
         },
         {"lc7"}},
        {"unchanged colour",
         [](TJGdata& jg) {
             jg.S_Col(1, 0);
             jg.S_Col(1, 0);
             jg.S_Col(2, 0);
         },
         {"lc1", "lc2"}},
        {"line types mapped in mode 1",
         [](TJGdata& jg) {
             // Two ranges with different offsets: 10 to 18 move up by 1, giving 11 and 19, and
             // from 19 on the offset is 12, giving 31.
             jg.S_Ltp(10, 1);
             jg.S_Ltp(18, 1);
             jg.S_Ltp(19, 1);
         },
         {"lt11", "lt19", "lt31"}},
        {"line type 0 in mode 1 is the header type",
         [](TJGdata& jg) {
             jg.CurLtp = 4;
             jg.S_Ltp(0, 1);
             // No second line: the tracked value is the resolved code 4, not the 0 that the caller
             // passed before.
             jg.S_Ltp(4, 0);
         },
         {"lt4"}},
        {"point colour",
         [](TJGdata& jg) {
             // Mode 1 turns 10 into 101, so the next call, which passes 101 as a code, counts as a
             // repeat. The comparison comes after the mapping.
             jg.S_PCol(10, 1);
             jg.S_PCol(101, 0);
             jg.S_PCol(3, 0);
         },
         {"pn101", "pn3"}},
    });
}

TEST(AttributeCommands, WidthOnlyForHostsThatSendWidths)
{
    // WidF keeps its default here, and even the first width after a reset, which would otherwise
    // be forced, writes nothing.
    TJGdata withoutWidths;
    withoutWidths.S_Init();
    withoutWidths.S_Wid(5);
    EXPECT_TRUE(BufferLines(withoutWidths).empty());

    ExpectCases({
        {"out of range becomes 0, -1 the header width",
         [](TJGdata& jg) {
             // 50000 and -5 become 0, 30000 still passes, and -1 takes the header width 3. The
             // final 3 then equals the tracked value, so six calls give five lines.
             jg.CurWid = 3;
             jg.S_Wid(50000);
             jg.S_Wid(7);
             jg.S_Wid(-5);
             jg.S_Wid(30000);
             jg.S_Wid(-1);
             jg.S_Wid(3);
         },
         {"lw0", "lw7", "lw0", "lw30000", "lw3"}},
    });
}

TEST(AttributeCommands, TextCcValueAndFont)
{
    ExpectCases({
        {"cc beyond 0..8 is 0",
         [](TJGdata& jg) {
             // 9 is written as 0, which makes the explicit 0 a repeat; 8 is the highest value
             // kept, and -1 becomes 0 again.
             jg.S_Mbs(9);
             jg.S_Mbs(0);
             jg.S_Mbs(8);
             jg.S_Mbs(-1);
         },
         {"cc0", "cc8", "cc0"}},
        {"font written once, compared case-sensitively",
         [](TJGdata& jg) {
             jg.S_Font(U16("ＭＳ 明朝"));
             jg.S_Font(U16("ＭＳ 明朝"));
             jg.S_Font(u"abc");
             jg.S_Font(u"ABC");
         },
         {"cn\"$ＭＳ 明朝", "cn\"$abc", "cn\"$ABC"}},
        {"empty and <> fall back to the header font",
         [](TJGdata& jg) {
             jg.CurFont = std::u16string(u"F");
             // Both the empty name and "<>" resolve to "F" before the comparison. The "x" between
             // them is needed for the second fallback to show as a change.
             jg.S_Font(u"");
             jg.S_Font(u"x");
             jg.S_Font(u"<>");
         },
         {"cn\"$F", "cn\"$x", "cn\"$F"}},
        {"no header font either", [](TJGdata& jg) { jg.S_Font(u""); }, {"cn\"$"}},
        {"the standard font is still forced after reset",
         [](TJGdata& jg) { jg.S_Font(U16("<ＭＳ ゴシック>")); },
         {"cn\"$<ＭＳ ゴシック>"}},
    });
}

TEST(AttributeCommands, TextSizeKind)
{
    ExpectCases({
        {"a numbered kind ignores the sizes",
         [](TJGdata& jg) {
             jg.S_Mjs(3, 1, 1, 0, 2, 0);
             // Every size and the colour differ from the call above, yet nothing is written, since
             // for kind 3 only the kind counts.
             jg.S_Mjs(3, 5, 6, 7, 8, 0);
         },
         {"cn3"}},
        {"free size: any change of a size or the colour is written",
         [](TJGdata& jg) {
             jg.S_Mjs(0, 2.5, 3, 0, 5, 0);
             jg.S_Mjs(0, 2.5, 3, 0, 5, 0);
             jg.S_Mjs(0, 2.5, 3, 0.5, 5, 0);
             jg.S_Mjs(0, 2.5, 3, 0.5, 6, 0);
             // The height differs by 1e-10 only. It must count as a change and appear in the text
             // in full, so neither the comparison nor the formatting may round it away.
             jg.S_Mjs(0, 2.5, 3.0000000001, 0.5, 6, 0);
         },
         {"cn0 2.5 3 0 5", "cn0 2.5 3 0.5 5", "cn0 2.5 3 0.5 6", "cn0 2.5 3.0000000001 0.5 6"}},
        {"free size again after a numbered kind",
         [](TJGdata& jg) {
             jg.S_Mjs(0, 1, 1, 0, 1, 0);
             jg.S_Mjs(2, 1, 1, 0, 1, 0);
             // The sizes equal those of the first call, but kind 2 came between, so the whole
             // free-size line is due again.
             jg.S_Mjs(0, 1, 1, 0, 1, 0);
         },
         {"cn0 1 1 0 1", "cn2", "cn0 1 1 0 1"}},
        {"colour mapped in mode 1",
         [](TJGdata& jg) { jg.S_Mjs(0, 1, 1, 0, 12, 1); },
         {"cn0 1 1 0 103"}},
        {"kind out of range falls back to the header kind",
         [](TJGdata& jg) {
             jg.CurMjs = 4;
             // 11 and -1 both lead to header kind 4, so the second call is a repeat.
             jg.S_Mjs(11, 1, 1, 0, 1, 0);
             jg.S_Mjs(-1, 1, 1, 0, 1, 0);
         },
         {"cn4"}},
        {"and to the header sizes when that kind is free size",
         [](TJGdata& jg) {
             jg.CurMjs = 0;
             jg.CurMjsW = 4;
             jg.CurMjsH = 5;
             jg.CurMjsD = 0.25;
             jg.CurMjsC = 6;
             // The sizes passed here are dropped along with the kind; the line holds the header's
             // 4, 5, 0.25 and 6.
             jg.S_Mjs(11, 1, 1, 0, 1, 0);
         },
         {"cn0 4 5 0.25 6"}},
    });
}

TEST(AttributeCommands, SolidColourSharesThePenColour)
{
    ExpectCases({
        {"written after another pen colour even when the value is the same",
         [](TJGdata& jg) {
             // A solid colour goes out as pen colour 10 with a value after it. S_Col(5, 0)
             // therefore replaces it, and the same value 0 has to be written again.
             jg.S_SCol(0);
             jg.S_Col(5, 0);
             jg.S_SCol(0);
         },
         {"lc10 0", "lc5", "lc10 0"}},
        {"counts as pen colour 10",
         [](TJGdata& jg) {
             jg.S_SCol(255);
             jg.S_Col(10, 0);
         },
         {"lc10 255"}},
        {"repeats write nothing, a new value is written",
         [](TJGdata& jg) {
             jg.S_SCol(255);
             jg.S_SCol(255);
             jg.S_SCol(65280);
         },
         {"lc10 255", "lc10 65280"}},
        {"pen colour 10 takes the last solid colour as in force",
         [](TJGdata& jg) {
             jg.S_Col(10, 0);
             // Writes nothing: the pen is already 10 and the solid value counts as 0 after the
             // reset. Only the 7 below differs.
             jg.S_SCol(0);
             jg.S_SCol(7);
         },
         {"lc10", "lc10 7"}},
        {"out of range values are 0",
         [](TJGdata& jg) {
             jg.S_SCol(5);
             jg.S_SCol(-1);
             // 16777215 is the largest value of three packed bytes; one more falls back to 0.
             jg.S_SCol(16777215);
             jg.S_SCol(16777216);
         },
         {"lc10 5", "lc10 0", "lc10 16777215", "lc10 0"}},
        {"components packed, out of range ones as 0",
         [](TJGdata& jg) {
             // Red is the lowest byte: 1 + 2 * 256 + 3 * 65536 = 197121. A component outside
             // 0..255 becomes 0 alone, so (255, -1, 256) still gives 255.
             jg.S_SColRGB(1, 2, 3);
             jg.S_SColRGB(300, 0, 0);
             jg.S_SColRGB(255, -1, 256);
         },
         {"lc10 197121", "lc10 0", "lc10 255"}},
    });
}

TEST(AttributeCommands, AttributeFlagsAreNeverTracked)
{
    // Bits 1, 2, 4, 8 and 16 stand for z1 to z5, so 24 sets z4 and z5, of which z5 alone is
    // written. The overloads with five arguments follow the same rule.
    ExpectCases({
        {"none", [](TJGdata& jg) { jg.S_Attr(0); }, {}},
        {"z4 and z5 together give z5 alone", [](TJGdata& jg) { jg.S_Attr(24); }, {"z5"}},
        {"all bits", [](TJGdata& jg) { jg.S_Attr(31); }, {"z1", "z2", "z3", "z5"}},
        {"higher bits ignored", [](TJGdata& jg) { jg.S_Attr(32 | 8); }, {"z4"}},
        {"repeated",
         [](TJGdata& jg) {
             jg.S_Attr(1);
             jg.S_Attr(1);
         },
         {"z1", "z1"}},
        {"flags",
         [](TJGdata& jg) { jg.S_Attr(true, false, true, true, false); },
         {"z1", "z3", "z4"}},
        {"integers, any non-zero counting",
         [](TJGdata& jg) { jg.S_Attr(5, 0, -1, 2, 7); },
         {"z1", "z3", "z5"}},
    });
}

TEST(AttributeCommands, ResetForcesEveryKindAgain)
{
    TJGdata jg;
    jg.WidF = true;
    jg.S_Init();
    WriteStartingAttributes(jg);
    const std::vector<std::string> first = BufferLines(jg);
    EXPECT_EQ(first, (std::vector<std::string>{"lg0", "ly0", "lc1", "lt1", "lw0", "cn1", "cc0",
                                               "cn\"$<ＭＳ ゴシック>", "pn1"}));
    // Every value is now tracked, so the buffer must stay as it was.
    WriteStartingAttributes(jg);
    EXPECT_EQ(BufferLines(jg), first);

    // S_Init leaves the lines already in the buffer, and two resets in a row count as one: the
    // nine lines appear exactly twice.
    jg.S_Init();
    jg.S_Init();
    WriteStartingAttributes(jg);
    std::vector<std::string> twice = first;
    twice.insert(twice.end(), first.begin(), first.end());
    EXPECT_EQ(BufferLines(jg), twice);
}

TEST(AttributeCommands, CallerNumbersToFileCodes)
{
    // Numbers up to 0 take the header values 7 and 5. From 10 on colours gain 91; at INT_MAX the
    // sum wraps, and INT_MIN + 90 states that result without overflowing in the test itself.
    const struct {
        int32_t in, col, ltp;
    } cases[] = {
        {INT_MIN, 7, 5}, {-5, 7, 5},
        {0, 7, 5},       {1, 1, 1},
        {9, 9, 9},       {10, 101, 11},
        {18, 109, 19},   {19, 110, 31},
        {25, 116, 37},   {INT_MAX, INT_MIN + 90, INT_MIN + 11},
    };
    for (const auto& c : cases) {
        TJGdata jg;
        jg.CurCol = 7;
        jg.CurLtp = 5;
        jg.S_Col(c.in, 1);
        jg.S_Ltp(c.in, 1);
        EXPECT_EQ(BufferLines(jg), (std::vector<std::string>{"lc" + std::to_string(c.col),
                                                             "lt" + std::to_string(c.ltp)}))
            << c.in;
    }
}

// As the append setters report them.
TEST(AttributeCommands, ColourCodesToPackedRGB)
{
    // Red is the lowest byte, so the first row has no red and 192 each of green and blue. The
    // numbers next to the two ranges, 0, 10, 100 and 117, give 0.
    const struct {
        int32_t code, rgb;
    } cases[] = {
        {1, 192 * 256 + 192 * 65536},
        {2, 0},
        {9, 255 + 128 * 256 + 255 * 65536},
        {101, 0},
        {102, 255},
        {104, 255 * 65536},
        {108, 0},
        {116, 128 + 128 * 256 + 128 * 65536},
        {-1, 0},
        {0, 0},
        {10, 0},
        {100, 0},
        {117, 0},
        {INT_MAX, 0},
    };
    for (const auto& c : cases) {
        TJGdata jg;
        jg.A_Col(c.code, 0);
        EXPECT_EQ(jg.aCol, c.rgb) << c.code;
    }
}

}  // namespace
