// Append interface: tools built on the library set working attributes and
// add entities to the store; the whole-store output writes them after the
// entities that were read.
#include "attribute_rules.h"
#include "entity_rules.h"
#include "exchange/jww_gaibu.h"
#include "format.h"
#include "growth.h"
#include "util/tolerance.h"

#include <utility>

namespace {

// Runs a plain append and, when it added a record, gives that record the
// explicit attributes. Returns the record, or nullptr when nothing was added.
template <class Record, class PlainAppend>
Record* WithAttributes(const TJwwEntAttr& at, const int32_t& count, std::vector<Record>& array,
                       PlainAppend&& append)
{
    // `at` may lie in a record of the store that the append reallocates.
    const TJwwEntAttr copy = at;
    // `count` refers to the store's own counter, so the value before the append has to be kept in
    // order to see whether the append added anything.
    const int32_t before = count;
    append();
    // Plain appends return early on degenerate input. Without this test the attributes would land
    // on the previous record, or with a count of 0 the index would wrap around far past the array.
    if (count == before) return nullptr;
    // Taken only after the append, because growing the array may move its records.
    Record& record = array[static_cast<std::size_t>(count) - 1];
    // Replaces the whole attribute record, including a colour the plain append has just set, such
    // as the point colour in A_Ten.
    record.att = copy;
    return &record;
}

// A template because the circular solids use two record types. The one field in which they differ,
// `fl` or `ri`, is left to the caller.
template <class Record>
void SetCircular(Record& solid, int32_t color, double ax, double ay, double ar, double ah,
                 double aka, double asa, double ada)
{
    solid.Color = color;
    solid.cx = ax;
    solid.cy = ay;
    solid.cr = ar;
    solid.he = ah;
    solid.ka = aka;
    solid.sa = asa;
    solid.da = ada;
}

}  // namespace

// Attribute setters

void TJGdata::A_LGrp(int32_t lgrp)
{
    // Stored as given, with no range check and no command written, unlike S_LGrp.
    w_LGrp = lgrp;
}

void TJGdata::A_Lay(int32_t lay)
{
    w_Lay = lay;
}

void TJGdata::A_Col(int32_t col, int32_t mode)
{
    // Mode 1 maps the caller's number through ConvCol: 0 or less gives the current colour, 1 to 9
    // stay as they are, and 10 becomes 101. In other modes the number is stored unchanged.
    w_Col = mode == 1 ? ConvCol(col) : col;
    // Derived from the converted number, not from the argument. A colour outside both tables of
    // ColToRGB gives 0.
    aCol = ColToRGB(w_Col);
}

void TJGdata::A_Ltp(int32_t ltp, int32_t mode)
{
    // With mode 1, 9 stays 9, 10 becomes 11, 18 becomes 19 and 19 becomes 31; 0 or less takes the
    // current line type.
    w_Ltp = mode == 1 ? ConvLtp(ltp) : ltp;
}

void TJGdata::A_Wid(int32_t wid)
{
    // Stored whether or not WidF is set; S_Wid, by contrast, does nothing without it.
    w_Wid = NormalWidth(wid, CurWid);
}

void TJGdata::A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode)
{
    // The colour is converted before the normalisation, as in S_Mjs, so both routes give the same
    // size for the same arguments. The five working values below come from the result, not from
    // the arguments.
    const TextSizeKind size = NormalTextSize({mjs, mw, mh, md, mode == 1 ? ConvCol(col) : col},
                                             {CurMjs, CurMjsW, CurMjsH, CurMjsD, CurMjsC});
    w_Mjs = size.mjs;
    w_MjsW = size.mw;
    w_MjsH = size.mh;
    w_MjsD = size.md;
    w_MjsC = size.col;
    // A_Col, A_Mjs and A_PCol share `aCol`, so it reflects whichever of them was called last.
    aCol = ColToRGB(size.col);
}

void TJGdata::A_Mbs(int32_t mbs)
{
    w_Mbs = NormalMbs(mbs);
}

void TJGdata::A_Font(const std::u16string& fnt)
{
    w_Font = NormalFont(fnt, CurFont);
}

void TJGdata::A_PCol(int32_t col, int32_t mode)
{
    // Kept apart from the pen colour in `w_Col`, so that points and markers can differ in colour
    // from lines.
    w_PtCol = mode == 1 ? ConvCol(col) : col;
    aCol = ColToRGB(w_PtCol);
}

void TJGdata::A_SCol(int32_t col)
{
    w_SlCol = aSCol = NormalSolidColour(col);
}

void TJGdata::A_SColRGB(int32_t r, int32_t g, int32_t b)
{
    w_SlCol = aSCol = PackSolidRGB(r, g, b);
}

void TJGdata::A_Attr(int32_t att)
{
    // The flags form a bit set as packed by the five-flag S_Attr, the first in bit 0 and the fifth
    // in bit 4: the first and third together are 1 + 4 = 5.
    w_Attr = NormalAttrBits(att);
}

// Lines, points and markers

void TJGdata::A_Line(double ax1, double ay1, double ax2, double ay2)
{
    // The test must come before AppendEntity, so that a refused line leaves the count unchanged.
    // WithAttributes relies on that.
    if (IsDegenerateLine(ax1, ay1, ax2, ay2)) return;
    TJwwEntLine& line = AppendEntity(jww::kKindLine, EntLineN, EntLine);
    line.x1 = ax1;
    line.y1 = ay1;
    line.x2 = ax2;
    line.y2 = ay2;
}

void TJGdata::A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2)
{
    WithAttributes(at, EntLineN, EntLine, [&] { A_Line(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Ten(double ax, double ay)
{
    TJwwEntPnt& point = AppendEntity(jww::kKindPoint, EntPntN, EntPnt);
    // Points take the point colour instead of the pen colour. There is no degenerate case here, so
    // a call always adds a record.
    point.att.Col = w_PtCol;
    point.px = ax;
    point.py = ay;
}

void TJGdata::A_Ten(const TJwwEntAttr& at, double ax, double ay)
{
    WithAttributes(at, EntPntN, EntPnt, [&] { A_Ten(ax, ay); });
}

void TJGdata::A_Mark(double ax, double ay, double abai, double aang, int32_t acod)
{
    TJwwEntMark& mark = AppendEntity(jww::kKindMark, EntMarkN, EntMark);
    mark.att.Col = w_PtCol;
    mark.px = ax;
    mark.py = ay;
    mark.bai = NormalMarkScale(abai);
    mark.ang = aang;
    mark.cod = NormalMarkCode(acod);
}

void TJGdata::A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang,
                     int32_t acod)
{
    // The colour in `at` ends up on the marker in place of `w_PtCol`, since the attributes are
    // assigned after the plain append has finished.
    WithAttributes(at, EntMarkN, EntMark, [&] { A_Mark(ax, ay, abai, aang, acod); });
}

// Circles and arcs

void TJGdata::A_Circle(double ax, double ay, double ar)
{
    if (IsDegenerateCircle(ar)) return;
    TJwwEntCircle& circle = AppendEntity(jww::kKindCircle, EntCircN, EntCirc);
    circle.cx = ax;
    circle.cy = ay;
    circle.cr = ar;
}

void TJGdata::A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar)
{
    WithAttributes(at, EntCircN, EntCirc, [&] { A_Circle(ax, ay, ar); });
}

void TJGdata::A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka)
{
    // Only the radius is tested; the start and end angles are stored as given, even when they are
    // equal.
    if (IsDegenerateCircle(ar)) return;
    TJwwEntArc& arc = AppendEntity(jww::kKindArc, EntArcN, EntArc);
    arc.cx = ax;
    arc.cy = ay;
    arc.cr = ar;
    arc.sa = asa;
    arc.ea = aea;
    // A ratio of zero would flatten the arc to nothing; 1 keeps it circular.
    arc.he = IsNegligible(ah) ? 1.0 : ah;
    arc.ka = aka;
}

void TJGdata::A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea,
                    double ah, double aka)
{
    WithAttributes(at, EntArcN, EntArc, [&] { A_Arc(ax, ay, ar, asa, aea, ah, aka); });
}

// Texts and dimensions

void TJGdata::A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2, std::u16string am)
{
    // Judges the direction vector and the string, not the start point. It has to read `am` before
    // the string is moved away below.
    if (IsUnplaceableText(ax2, ay2, am)) return;
    TJwwEntText& text = AppendEntity(jww::kKindText, EntTextN, EntText);
    // A code that IsTextCode does not accept becomes 0, so the text is still added.
    FillText(text, IsTextCode(ano) ? ano : 0, ax1, ay1, ax2, ay2, std::move(am));
}

void TJGdata::A_Text(const TJwwEntAttr& at, int32_t ano, double ax1, double ay1, double ax2,
                     double ay2, std::u16string am)
{
    // Moving out of the captured string is sound because WithAttributes runs the append exactly
    // once.
    WithAttributes(at, EntTextN, EntText, [&] { A_Text(ano, ax1, ay1, ax2, ay2, std::move(am)); });
}

void TJGdata::A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, std::u16string m)
{
    // Either a degenerate dimension line or a bad text vector can refuse the dimension, so both
    // are passed; the text's start point is not.
    if (IsDegenerateDimension(lx1, ly1, lx2, ly2, tx2, ty2)) return;
    TJwwEntDim& dim = AppendEntity(jww::kKindDim, EntDimN, EntDim);
    // A dimension nests a line and a text that have attribute records of their own, so the outer
    // attributes are copied into each.
    dim.lin.att = dim.att;
    dim.lin.CrvNo = 0;
    dim.lin.x1 = lx1;
    dim.lin.y1 = ly1;
    dim.lin.x2 = lx2;
    dim.lin.y2 = ly2;
    // Copied before FillText runs, so that whatever FillText sets in the text's attributes is not
    // overwritten.
    dim.txt.att = dim.att;
    FillText(dim.txt, kDimensionTextCode, tx1, ty1, tx2, ty2, DimensionText(m, lx1, ly1, lx2, ly2));
}

void TJGdata::A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2,
                    double tx1, double ty1, double tx2, double ty2, std::u16string m)
{
    TJwwEntDim* dim = WithAttributes(
        at, EntDimN, EntDim, [&] { A_Dim(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, std::move(m)); });
    if (dim == nullptr) return;
    // WithAttributes changed only the outer record; the nested line and text still hold what the
    // plain append gave them.
    dim->lin.att = dim->txt.att = dim->att;
    // Unlike a text, a dimension's text keeps the colour of its size kind.
    const int32_t cn = dim->txt.cn;
    // Size kinds count from 1 and the table from 0, so kind 3 reads Mojisyu[2]. With any other
    // size the text keeps the colour from `at`.
    if (IsNumberedSizeKind(cn)) dim->txt.att.Col = Mojisyu[static_cast<std::size_t>(cn) - 1].col;
}

// Solids of two, three and four points

void TJGdata::A_Solid2(double ax1, double ay1, double ax2, double ay2)
{
    if (IsDegenerateLine(ax1, ay1, ax2, ay2)) return;
    TJwwEntSld2& solid = AppendEntity(jww::kKindSolid2, EntSld2N, EntSld2);
    // The fill colour lies outside `att`, so the overload with explicit attributes still fills
    // with the working solid colour.
    solid.Color = w_SlCol;
    solid.x1 = ax1;
    solid.y1 = ay1;
    solid.x2 = ax2;
    solid.y2 = ay2;
}

void TJGdata::A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2)
{
    WithAttributes(at, EntSld2N, EntSld2, [&] { A_Solid2(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3)
{
    if (IsDegenerateTriangle(ax1, ay1, ax2, ay2, ax3, ay3)) return;
    TJwwEntSld3& solid = AppendEntity(jww::kKindSolid3, EntSld3N, EntSld3);
    solid.Color = w_SlCol;
    solid.x1 = ax1;
    solid.y1 = ay1;
    solid.x2 = ax2;
    solid.y2 = ay2;
    solid.x3 = ax3;
    solid.y3 = ay3;
}

void TJGdata::A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3)
{
    WithAttributes(at, EntSld3N, EntSld3, [&] { A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3); });
}

void TJGdata::A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                       double ax4, double ay4)
{
    // Wrapped in a lambda so that no 4-point record exists until ReduceSolid4 decides to call it.
    const auto quad = [&] {
        TJwwEntSld4& solid = AppendEntity(jww::kKindSolid4, EntSld4N, EntSld4);
        solid.Color = w_SlCol;
        solid.x1 = ax1;
        solid.y1 = ay1;
        solid.x2 = ax2;
        solid.y2 = ay2;
        solid.x3 = ax3;
        solid.y3 = ay3;
        solid.x4 = ax4;
        solid.y4 = ay4;
    };
    // A shape reduced to a triangle goes through A_Solid3, whose own degenerate test may still
    // refuse it.
    ReduceSolid4(
        ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4, [this](auto... corners) { A_Solid3(corners...); },
        quad);
}

void TJGdata::A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3, double ax4, double ay4)
{
    // The plain append adds a 4-point solid or a 3-point one in its place.
    const TJwwEntAttr copy = at;
    // WithAttributes below watches only the 4-point count, so a triangle added instead has to be
    // detected separately.
    const int32_t triangles = EntSld3N;
    WithAttributes(copy, EntSld4N, EntSld4,
                   [&] { A_Solid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4); });
    // If the count went from 4 to 5, the new triangle is at index 4. When nothing was added,
    // neither array is touched.
    if (EntSld3N != triangles) EntSld3[static_cast<std::size_t>(EntSld3N) - 1].att = copy;
}

// Circular solids

void TJGdata::A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod)
{
    // Unlike A_Text, which replaces an unaccepted code with 0, this refuses the whole solid.
    if (IsDegenerateSector(ar, ah) || !IsSolidCCode(acod)) return;
    TJwwEntSldC& solid = AppendEntity(jww::kKindSolidC, EntSldCN, EntSldC);
    SetCircular(solid, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
    solid.fl = acod;
}

void TJGdata::A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int32_t acod)
{
    WithAttributes(at, EntSldCN, EntSldC, [&] { A_SolidC(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod)
{
    if (IsDegenerateSector(ar, ah) || !IsSolidECode(acod)) return;
    // Uses the same record type as A_SolidC but a separate array, counter and code test, so the
    // two sets must not be mixed.
    TJwwEntSldC& solid = AppendEntity(jww::kKindSolidE, EntSldEN, EntSldE);
    SetCircular(solid, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
    solid.fl = acod;
}

void TJGdata::A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int32_t acod)
{
    // The counter and array must be the pair the plain append uses; with another pair the new
    // record would go unnoticed and keep the working attributes.
    WithAttributes(at, EntSldEN, EntSldE, [&] { A_SolidD(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari)
{
    // The ring test also needs `ari`, which this record type stores in `ri` where the other
    // circular solids have a code.
    if (IsDegenerateRing(ar, ah, ari)) return;
    TJwwEntSldD& solid = AppendEntity(jww::kKindSolidO, EntSldON, EntSldO);
    SetCircular(solid, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
    solid.ri = ari;
}

void TJGdata::A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari)
{
    WithAttributes(at, EntSldON, EntSldO, [&] { A_SolidO(ax, ay, ar, ah, aka, asa, ada, ari); });
}

void TJGdata::A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari)
{
    // Same test and record layout as A_SolidO; the kind, counter and array tell the two apart.
    if (IsDegenerateRing(ar, ah, ari)) return;
    TJwwEntSldD& solid = AppendEntity(jww::kKindSolidG, EntSldGN, EntSldG);
    SetCircular(solid, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
    solid.ri = ari;
}

void TJGdata::A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari)
{
    WithAttributes(at, EntSldGN, EntSldG, [&] { A_SolidG(ax, ay, ar, ah, aka, asa, ada, ari); });
}
