// The one tolerance of the library: two coordinates are equal when they
// differ by less than 1e-10, and a radius, size or vector is zero when its
// magnitude is at most 1e-10.
//
// 1e-10 is meant as the exact decimal value. The double nearest to it lies
// above it, so comparing with a double constant would refuse a scale typed
// as 1e-10; extended precision holds the value closely enough to accept it.
#pragma once

#include <cmath>

inline constexpr long double kTolerance = 1e-10L;

// |v| <= 1e-10
inline bool IsNegligible(double v)
{
    return std::fabs(static_cast<long double>(v)) <= kTolerance;
}

// v > 1e-10
inline bool ExceedsTolerance(double v)
{
    return static_cast<long double>(v) > kTolerance;
}

// |a - b| < 1e-10
inline bool NearlyEqual(double a, double b)
{
    return std::fabs(static_cast<long double>(a) - static_cast<long double>(b)) < kTolerance;
}

inline bool PointsCoincide(double x1, double y1, double x2, double y2)
{
    return NearlyEqual(x1, x2) && NearlyEqual(y1, y2);
}

// The length L brought to the nearest multiple of 1e-10, as
// trunc(L / 1e-10 + 0.5) * 1e-10, in floating point so that no length is too
// long for it.
inline double RoundToTolerance(double length)
{
    return static_cast<double>(std::trunc(static_cast<long double>(length) / kTolerance + 0.5L) *
                               kTolerance);
}
