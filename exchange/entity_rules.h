// What makes an entity too degenerate to write or to store, and the values
// that stand in for out-of-range ones; the entity commands and the append
// interface share them so that what is stored is what would be written.
#pragma once

#include "util/my_func.h"
#include "util/tolerance.h"

#include <cstdint>
#include <string>

inline constexpr int32_t kMinMarkCode = -7;
inline constexpr int32_t kMaxMarkCode = 11;
inline constexpr int32_t kDotMarkCode = -3;

inline int32_t NormalMarkCode(int32_t cod)
{
    return cod < kMinMarkCode || cod > kMaxMarkCode ? kDotMarkCode : cod;
}

// A scale of zero would make the marker vanish.
inline double NormalMarkScale(double bai)
{
    return IsNegligible(bai) ? 1.0 : bai;
}

// A segment, or a solid of two points, needs two distinct ends.
inline bool IsDegenerateLine(double x1, double y1, double x2, double y2)
{
    return PointsCoincide(x1, y1, x2, y2);
}

inline bool IsDegenerateCircle(double r)
{
    return !ExceedsTolerance(r);
}

// The direction vector of a text: without one the host cannot place it.
inline bool IsNullVector(double x, double y)
{
    return IsNegligible(x) && IsNegligible(y);
}

// Nothing but blanks, ideographic spaces and control characters.
inline bool IsBlankText(const std::u16string& m)
{
    return IsAllBlanks(m);
}

// A dimension shows its own text, or when that is blank the length of its
// line, to the nearest multiple of the tolerance.
inline std::u16string DimensionText(const std::u16string& m, double lx1, double ly1, double lx2,
                                    double ly2)
{
    if (!IsBlankText(m)) return m;
    return RealToText(RoundToTolerance(PointDist(lx1, ly1, lx2, ly2)));
}

inline bool IsDegenerateTriangle(double x1, double y1, double x2, double y2, double x3, double y3)
{
    return PointsCoincide(x1, y1, x2, y2) || PointsCoincide(x2, y2, x3, y3) ||
           PointsCoincide(x3, y3, x1, y1);
}

// Four solid corners, once coincident ones are merged, make a triangle of
// three of them, the quadrilateral, or nothing: calls `triangle` with the
// triangle's corners or `quad`, or neither. The first coincidence found
// decides.
template <class Triangle, class Quad>
void ReduceSolid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                  double y4, Triangle&& triangle, Quad&& quad)
{
    if (PointsCoincide(x1, y1, x2, y2)) return triangle(x1, y1, x3, y3, x4, y4);
    if (PointsCoincide(x1, y1, x3, y3)) return;
    if (PointsCoincide(x1, y1, x4, y4)) return triangle(x1, y1, x2, y2, x3, y3);
    if (PointsCoincide(x2, y2, x3, y3)) return triangle(x1, y1, x2, y2, x4, y4);
    if (PointsCoincide(x2, y2, x4, y4)) return;
    if (PointsCoincide(x3, y3, x4, y4)) return triangle(x1, y1, x2, y2, x3, y3);
    quad();
}

// A text needs a direction and something to show.
inline bool IsUnplaceableText(double x2, double y2, const std::u16string& m)
{
    return IsNullVector(x2, y2) || IsBlankText(m);
}

// A dimension needs a line to measure and a direction for its text.
inline bool IsDegenerateDimension(double lx1, double ly1, double lx2, double ly2, double tx2,
                                  double ty2)
{
    return IsDegenerateLine(lx1, ly1, lx2, ly2) || IsNullVector(tx2, ty2);
}

// Four corners that reduce to nothing, or to a triangle without area.
inline bool IsDegenerateQuad(double x1, double y1, double x2, double y2, double x3, double y3,
                             double x4, double y4)
{
    bool degenerate = true;
    ReduceSolid4(
        x1, y1, x2, y2, x3, y3, x4, y4,
        [&](auto... corners) { degenerate = IsDegenerateTriangle(corners...); },
        [&] { degenerate = false; });
    return degenerate;
}

// Circular solids need a radius and a non-zero ratio he.
inline bool IsDegenerateSector(double r, double he)
{
    return !ExceedsTolerance(r) || IsNegligible(he);
}

// ... and the ringed ones a second radius clearly inside the first.
inline bool IsDegenerateRing(double r, double he, double ri)
{
    return IsDegenerateSector(r, he) || !ExceedsTolerance(ri) ||
           !(kTolerance.CompareDifference(r, ri) > 0);
}

// The fill codes that "sc" and "se" lines may carry.
inline bool IsSolidCCode(int32_t cod)
{
    return cod == -1 || cod == 0 || cod == 5 || cod == 100;
}
inline bool IsSolidECode(int32_t cod)
{
    return cod == 0 || cod == 100;
}
