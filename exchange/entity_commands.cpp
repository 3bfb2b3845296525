// Entity commands: the geometry lines of every entity kind. Degenerate
// geometry is left out, since the host would draw nothing sensible for it.
#include "command_line.h"
#include "entity_rules.h"
#include "exchange/jww_gaibu.h"
#include "format.h"
#include "util/my_func.h"
#include "util/tolerance.h"

#include <array>

namespace {

// A code outside 0 to 9 falls back to index 0, so 12 gives "ch" while 3 gives "cr"; the range test
// keeps a negative code from becoming a huge index.
std::u16string_view TextWord(int32_t no)
{
    return keyword::kTexts[IsTextCode(no) ? static_cast<std::size_t>(no) : 0];
}

// x2 and y2 are the text's direction vector, not an end point. Nothing is checked here: S_Text and
// S_Dim must already have turned away a null vector.
void SendTextLine(TJGdata& jg, int32_t no, double x1, double y1, double x2, double y2,
                  std::u16string_view m)
{
    CommandLine(jg, TextWord(no)).Real(x1).Real(y1).Real(x2).Real(y2).Quoted(m);
}

// Circular solids write their h and ka before the angles, unlike arcs.
CommandLine CircularSolid(TJGdata& jg, std::u16string_view word, double x, double y, double r,
                          double h, double ka, double sa, double da)
{
    // The line is still open on return: the caller adds the last field, a fill code or a second
    // radius. The returned copy refers to the same buffer, so that field must follow before
    // anything else is sent.
    return CommandLine(jg, word).Real(x).Real(y).Real(r).Real(h).Real(ka).Real(sa).Real(da);
}

}  // namespace

// ---- Lines and polylines

void TJGdata::S_Line(double x1, double y1, double x2, double y2)
{
    if (IsDegenerateLine(x1, y1, x2, y2)) return;
    // Without a word, the first coordinate goes out with no blank before it.
    CommandLine(*this).Real(x1).Real(y1).Real(x2).Real(y2);
}

void TJGdata::S_PLineStart()
{
    SendMem(keyword::kPolyline);
}

void TJGdata::S_PLineEnd()
{
    SendMem(keyword::kEnd);
}

// Collects a segment with both its ends; nothing is written until S_PLine. The count and the
// vector's size grow together.
void TJGdata::S_PLineSet(double px1, double py1, double px2, double py2)
{
    ++t_PLineN;
    t_PLine.resize(static_cast<std::size_t>(t_PLineN));
    t_PLine.back() = TJwwPLine{px1, py1, px2, py2};
}

// Writes the collected segments but keeps them, so S_PLineReset must run before the next polyline
// is collected. A lone segment goes out as a plain line, without the enclosing "pl" and "#".
void TJGdata::S_PLine()
{
    if (t_PLineN == 0) return;
    const bool isPolyline = t_PLineN > 1;
    if (isPolyline) S_PLineStart();
    for (int32_t i = 0; i < t_PLineN; ++i) {
        const TJwwPLine& s = t_PLine[static_cast<std::size_t>(i)];
        S_Line(s.x1, s.y1, s.x2, s.y2);
    }
    if (isPolyline) S_PLineEnd();
}

void TJGdata::S_PLineReset()
{
    t_PLineN = 0;
    // Swapping with an empty temporary also gives up the storage, which clear() would keep.
    std::vector<TJwwPLine>().swap(t_PLine);
}

// ---- Points and point markers

void TJGdata::S_Ten(double x, double y)
{
    CommandLine(*this, keyword::kPoint).Real(x).Real(y);
}

// Shares "pt" with S_Ten but has five fields instead of two. Bad values are replaced, not refused:
// a code of 12 is written as -3, a scale of 0 as 1.
void TJGdata::S_Mark(double x, double y, double bai, double ang, int32_t cod)
{
    CommandLine(*this, keyword::kPoint)
        .Real(x)
        .Real(y)
        .Real(NormalMarkScale(bai))
        .Real(ang)
        .Int(NormalMarkCode(cod));
}

// ---- Circles and arcs

void TJGdata::S_Circle(double x, double y, double r)
{
    if (IsDegenerateCircle(r)) return;
    CommandLine(*this, keyword::kCircle).Real(x).Real(y).Real(r);
}

// Shares "ci" with S_Circle, with seven numbers instead of three.
void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h, double ka)
{
    if (IsDegenerateSector(r, h)) return;
    CommandLine(*this, keyword::kCircle).Real(x).Real(y).Real(r).Real(sa).Real(ea).Real(h).Real(ka);
}

// ---- Texts and dimensions

void TJGdata::S_Text(int32_t no, double x1, double y1, double x2, double y2,
                     const std::u16string& m)
{
    if (IsUnplaceableText(x2, y2, m)) return;
    SendTextLine(*this, no, x1, y1, x2, y2, m);
}

void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m)
{
    // Tested before the first send, so "msg" never goes out without its line and text.
    if (IsDegenerateDimension(lx1, ly1, lx2, ly2, tx2, ty2)) return;
    // A blank m becomes the measured length: ends (0,0) and (30,40) give the text for 50.
    const std::u16string text = DimensionText(m, lx1, ly1, lx2, ly2);
    SendMem(keyword::kDimension);
    CommandLine(*this).Real(lx1).Real(ly1).Real(lx2).Real(ly2);
    SendTextLine(*this, kDimensionTextCode, tx1, ty1, tx2, ty2, text);
}

// ---- Solids

void TJGdata::S_Solid2(double x1, double y1, double x2, double y2)
{
    if (IsDegenerateLine(x1, y1, x2, y2)) return;
    CommandLine(*this, keyword::kSolid).Real(x1).Real(y1).Real(x2).Real(y2);
}

void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3)
{
    if (IsDegenerateTriangle(x1, y1, x2, y2, x3, y3)) return;
    CommandLine(*this, keyword::kSolid).Real(x1).Real(y1).Real(x2).Real(y2).Real(x3).Real(y3);
}

void TJGdata::S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4)
{
    // Corners 1 and 2 both at (0,0), with (5,0) and (5,5), go to S_Solid3 as a triangle, which
    // S_Solid3 tests again. If instead the first match found is between opposite corners, nothing
    // is written.
    ReduceSolid4(
        x1, y1, x2, y2, x3, y3, x4, y4, [this](auto... corners) { S_Solid3(corners...); },
        [&] {
            CommandLine(*this, keyword::kSolid)
                .Real(x1)
                .Real(y1)
                .Real(x2)
                .Real(y2)
                .Real(x3)
                .Real(y3)
                .Real(x4)
                .Real(y4);
        });
}

void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod)
{
    // An unlisted fill code drops the whole solid, unlike a marker's code, which is replaced.
    if (IsDegenerateSector(r, h) || !IsSolidCCode(cod)) return;
    CircularSolid(*this, keyword::kSolidC, x, y, r, h, ka, sa, da).Int(cod);
}

void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod)
{
    // Stricter than "sc": codes -1 and 5 are refused here.
    if (IsDegenerateSector(r, h) || !IsSolidECode(cod)) return;
    CircularSolid(*this, keyword::kSolidE, x, y, r, h, ka, sa, da).Int(cod);
}

void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri)
{
    // The second radius must be smaller by more than the tolerance: r 10 with ri 10 writes
    // nothing. It takes the final place that the fill code has in "sc" and "se" lines.
    if (IsDegenerateRing(r, h, ri)) return;
    CircularSolid(*this, keyword::kSolidO, x, y, r, h, ka, sa, da).Real(ri);
}

void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri)
{
    if (IsDegenerateRing(r, h, ri)) return;
    CircularSolid(*this, keyword::kSolidG, x, y, r, h, ka, sa, da).Real(ri);
}
