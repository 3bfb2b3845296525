// The tolerances of the library: two coordinates are equal when they differ
// by less than 1e-10, and a radius, size or vector is zero when its
// magnitude is at most 1e-10; the reader merges solid corners that differ by
// at most 1e-12.
//
// These bounds are meant as the exact decimal values, which no binary
// floating type holds. Comparing with the nearest double misjudges the
// values between the two (the double nearest to 1e-10 lies above it, so a
// scale typed as 1e-10 would be refused), and a difference rounded before it
// is compared can cross the bound. So the comparisons are made on exact
// values, in double arithmetic alone: they decide alike whatever the width
// of long double.
#pragma once

#include <array>
#include <cmath>
#include <compare>
#include <cstddef>
#include <tuple>
#include <utility>

// The exact sum of two doubles as the rounded sum and what rounding lost
// (Knuth's two-sum, which needs no ordering of its terms).
inline std::pair<double, double> ExactSum(double a, double b)
{
    const double sum = a + b;
    const double bPart = sum - a;
    const double aPart = sum - bPart;
    return {sum, (a - aPart) + (b - bPart)};
}

// The exact product of two doubles as the rounded product and what rounding
// lost; exact whenever the product is a multiple of the smallest denormal,
// as it is for a product by a whole number.
inline std::pair<double, double> ExactProduct(double a, double b)
{
    const double product = a * b;
    return {product, std::fma(a, b, -product)};
}

// The sign of the exact sum of `terms`. Each term joins an expansion of the
// ones before it whose components do not overlap (Shewchuk's growth of an
// expansion), so that its largest component carries the sign of the whole.
template <std::size_t N>
int ExactSumSign(const std::array<double, N>& terms)
{
    std::array<double, N> expansion{};
    std::size_t size = 0;
    for (const double term : terms) {
        double carried = term;
        for (std::size_t i = 0; i < size; ++i)
            std::tie(carried, expansion[i]) = ExactSum(carried, expansion[i]);
        expansion[size++] = carried;
    }
    for (std::size_t i = size; i-- > 0;) {
        if (expansion[i] != 0) return expansion[i] > 0 ? 1 : -1;
    }
    return 0;
}

// The decimal bound 10^-k, for a whole k from 1 to 22 (10^k is then a
// double exactly).
class DecimalBound {
public:
    explicit constexpr DecimalBound(int k) : scale_(PowerOfTen(k)), nearest_(1.0 / scale_) {}

    // How the exact difference a - b compares with the bound: unordered when
    // it is not a number, and never equal, since the bound is no double.
    std::partial_ordering CompareDifference(double a, double b) const
    {
        const double rounded = a - b;
        if (std::isnan(rounded)) return std::partial_ordering::unordered;
        // Rounding moves a difference by a relative 2^-53 at most: only a
        // difference near the bound needs the exact test.
        if (rounded < nearest_ / 2) return std::partial_ordering::less;
        if (rounded > nearest_ * 2) return std::partial_ordering::greater;
        const double lost = ExactSum(a, -b).second;
        // (rounded + lost) * 10^k - 1, from exact products.
        const auto [high, low] = ExactProduct(rounded, scale_);
        const auto [lostHigh, lostLow] = ExactProduct(lost, scale_);
        return ExactSumSign<4>({high - 1, low, lostHigh, lostLow}) <=> 0;
    }

    // v > the bound.
    bool IsExceededBy(double v) const { return CompareDifference(v, 0) > 0; }

    // |a - b| <= the bound.
    bool Covers(double a, double b) const
    {
        return CompareDifference(a, b) < 0 && CompareDifference(b, a) < 0;
    }

private:
    static constexpr double PowerOfTen(int k)
    {
        double power = 1;
        for (int i = 0; i < k; ++i) power *= 10;
        return power;
    }

    double scale_;
    double nearest_;  // the double nearest to the bound
};

inline constexpr DecimalBound kTolerance{10};

// |v| <= 1e-10
inline bool IsNegligible(double v)
{
    return kTolerance.Covers(v, 0);
}

// v > 1e-10
inline bool ExceedsTolerance(double v)
{
    return kTolerance.IsExceededBy(v);
}

// |a - b| < 1e-10
inline bool NearlyEqual(double a, double b)
{
    return kTolerance.Covers(a, b);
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
    constexpr long double kStep = 1e-10L;
    return static_cast<double>(std::trunc(static_cast<long double>(length) / kStep + 0.5L) * kStep);
}
