#include "engine/core/Maths.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace engine::maths {

namespace {

// pi / 2 in three parts, the first two with trailing zero bits, so that k times them is exact for every
// k below 2^20 quarter turns; beyond that the reduction is still the same everywhere, only less exact.
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi3 = 2.02226624879595063154e-21;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
// ln 2 in two parts, the first with trailing zero bits.
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Taylor series, each to where the next term is under 1e-16 of the result: sin and cos on |r| <= pi/4,
// exp on |r| <= ln2 / 2, and log(m) = 2 atanh(s) for s = (m - 1) / (m + 1), |s| <= 0.172.
double sinSeries(double r) {
    const double z = r * r;
    double q = -1.0 / 1307674368000.0;
    for (double c :
         {1.0 / 6227020800.0, -1.0 / 39916800.0, 1.0 / 362880.0, -1.0 / 5040.0, 1.0 / 120.0, -1.0 / 6.0})
        q = q * z + c;
    return r + r * z * q;
}

double cosSeries(double r) {
    const double z = r * r;
    double q = 1.0 / 20922789888000.0;
    for (double c : {-1.0 / 87178291200.0, 1.0 / 479001600.0, -1.0 / 3628800.0, 1.0 / 40320.0, -1.0 / 720.0,
                     1.0 / 24.0, -1.0 / 2.0})
        q = q * z + c;
    return 1.0 + z * q;
}

double expSeries(double r) {
    double p = 1.0 / 6227020800.0;
    for (double c : {1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0,
                     1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 1.0 / 2.0, 1.0})
        p = p * r + c;
    return 1.0 + r * p;
}

// ln x for a finite x > 0.
double logPositive(double x) {
    int e = 0;
    double m = std::frexp(x, &e);  // exact: x = m 2^e, m in [0.5, 1)
    if (m < 0.70710678118654752440) {
        m *= 2;
        --e;
    }
    const double s = (m - 1) / (m + 1), z = s * s;
    double q = 1.0 / 23.0;
    for (double c : {1.0 / 21.0, 1.0 / 19.0, 1.0 / 17.0, 1.0 / 15.0, 1.0 / 13.0, 1.0 / 11.0, 1.0 / 9.0,
                     1.0 / 7.0, 1.0 / 5.0, 1.0 / 3.0})
        q = q * z + c;
    return e * kLn2Hi + (2 * s + 2 * s * z * q + e * kLn2Lo);
}

double expOf(double y) {
    if (y > 710) return std::numeric_limits<double>::infinity();
    if (y < -746) return 0;
    const double k = std::nearbyint(y / (kLn2Hi + kLn2Lo));
    const double r = (y - k * kLn2Hi) - k * kLn2Lo;
    return std::ldexp(expSeries(r), static_cast<int>(k));  // exact scaling by 2^k
}

// sin (quarter 0) or cos (quarter 1) of x: x less k quarter turns lands within pi/4 of 0, and the
// quarters then rotate which series gives the answer and its sign.
float sinOrCos(float x, int quarter) {
    if (!std::isfinite(x)) return static_cast<float>(kNaN);
    if (x == 0) return quarter == 0 ? x : 1.0f;  // sin(-0) is -0
    const double d = x;
    const double k = std::nearbyint(d * kTwoOverPi);  // exact, in the default rounding mode
    const double r = ((d - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
    const long long turns = static_cast<long long>(std::fmod(k, 4.0)) + quarter;
    switch (((turns % 4) + 4) % 4) {
        case 0:
            return static_cast<float>(sinSeries(r));
        case 1:
            return static_cast<float>(cosSeries(r));
        case 2:
            return static_cast<float>(-sinSeries(r));
        default:
            return static_cast<float>(-cosSeries(r));
    }
}

}  // namespace

float sin(float radians) {
    return sinOrCos(radians, 0);
}

float cos(float radians) {
    return sinOrCos(radians, 1);
}

float pow(float x, float y) {
    if (y == 0) return 1;
    if (x == 1) return 1;
    if (std::isnan(x) || std::isnan(y)) return static_cast<float>(kNaN);
    const double b = x;
    // A whole power by repeated squaring: exact or within an ulp of double, and x < 0 keeps its sign.
    if (y == std::trunc(y) && std::fabs(y) <= 64) {
        double result = 1, square = b;
        for (int n = static_cast<int>(std::fabs(y)); n > 0; n >>= 1) {
            if (n & 1) result *= square;
            square *= square;
        }
        return static_cast<float>(y < 0 ? 1 / result : result);
    }
    if (x < 0) return static_cast<float>(kNaN);
    if (x == 0) return y > 0 ? 0.0f : std::numeric_limits<float>::infinity();
    if (std::isinf(x)) return y > 0 ? x : 0.0f;
    return static_cast<float>(expOf(y * logPositive(b)));
}

}  // namespace engine::maths
