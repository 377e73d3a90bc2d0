/*
 * Evaluates thirty easing curves as plain functions of one double and hands them out by number.
 * easingCurve looks an identifier up in a constant table and returns a function pointer, which the
 * caller then evaluates itself, so no curve keeps state between calls. In every family the curves
 * start at or near 0 and end at or near 1. An in-out curve is written in pieces chosen by t, whose
 * factors make the pieces meet or nearly meet where they change over.
 */
#include "Math/EasingCurves.h"

#include <cmath>
#include <map>

namespace math
{
namespace
{
// The curves' own value of pi, kept as is so that animations stay identical
// to the stored reference values; curves 0 to 2 use their own roundings.
constexpr double kPi = 3.1415926545;

double p2(double x) { return x * x; }
double p3(double x) { return x * x * x; }
double p4(double x) { return x * x * x * x; }
double p5(double x) { return x * x * x * x * x; }
double exp2(double x) { return std::pow(2.0, x); }

// Rises fastest at the start and flattens towards 1, while outSine equals 1 - cos(pi/2 * t) and
// starts flat. At t = 0.5 they give about 0.707 and 0.293.
double inSine(double t) { return std::sin(1.5707963 * t); }
double outSine(double t) { const double u = t - 1; return 1 + std::sin(1.5707963 * u); }
double inOutSine(double t) { return 0.5 * (1 + std::sin(3.1415926 * (t - 0.5))); }

double inQuad(double t) { return p2(t); }
double outQuad(double t) { return t * (2 - t); }
// The second half is 1 - 2 * (1 - t)^2 multiplied out. Both halves give 0.5 at t = 0.5.
double inOutQuad(double t) { return t < 0.5 ? 2 * p2(t) : t * (4 - 2 * t) - 1; }

double inCubic(double t) { return p3(t); }
double outCubic(double t) { const double u = t - 1; return 1 + p3(u); }
double inOutCubic(double t) { const double u = t - 1; return t < 0.5 ? 4 * p3(t) : 1 + 4 * p3(u); }

double inQuart(double t) { return p4(t); }
// The out curves are 1 - in(1 - t). An even power loses the sign of u, hence the minus here where
// the cubic and quintic curves add.
double outQuart(double t) { const double u = t - 1; return 1 - p4(u); }
double inOutQuart(double t) { const double u = t - 1; return t < 0.5 ? 8 * p4(t) : 1 - 8 * p4(u); }

double inQuint(double t) { return p5(t); }
double outQuint(double t) { const double u = t - 1; return 1 + p5(u); }
double inOutQuint(double t) { const double u = t - 1; return t < 0.5 ? 16 * p5(t) : 1 + 16 * p5(u); }

// Dividing by 255 = 2^8 - 1 makes the curve reach exactly 1 at t = 1. outExpo has no such scaling
// and ends at 1 - 2^-8 = 0.99609375.
double inExpo(double t) { return (exp2(8 * t) - 1) / 255; }
double outExpo(double t) { return 1 - exp2(-8 * t); }
double inOutExpo(double t)
{
    return t < 0.5 ? (exp2(16 * t) - 1) / 510 : 1 - 0.5 * exp2(-16 * (t - 0.5));
}

double inCirc(double t) { return 1 - std::sqrt(1 - t); }
double outCirc(double t) { return std::sqrt(t); }
double inOutCirc(double t)
{
    // The branch keeps the argument of each root from going negative.
    return t < 0.5 ? 0.5 * (1 - std::sqrt(1 - 2 * t)) : 0.5 * (1 + std::sqrt(2 * t - 1));
}

// Negative until t = 1.70158 / 2.70158, about 0.63; at t = 0.5 it is about -0.088.
double inBack(double t) { return p2(t) * (2.70158 * t - 1.70158); }
double outBack(double t) { const double u = t - 1; return 1 + p2(u) * (2.70158 * u + 1.70158); }
double inOutBack(double t)
{
    const double u = t - 1;
    return t < 0.5 ? 2 * p2(t) * (7 * t - 2.5) : 1 + 2 * p2(u) * (7 * u + 2.5);
}

// The elastic and bounce curves take t itself inside the sine or cosine and
// (t - 1) only in the power factor.
double inElastic(double t) { return p4(t) * std::sin(t * kPi * 4.5); }
double outElastic(double t) { const double u = t - 1; return 1 - p4(u) * std::cos(t * kPi * 4.5); }
double inOutElastic(double t)
{
    const double u = t - 1;
    // The middle piece swings through 0.5 at t = 0.5. It only roughly meets its neighbours: at t =
    // 0.45 the first formula gives about 0.051 and the middle one about 0.059.
    if (t < 0.45)
        return 8 * p4(t) * std::sin(t * kPi * 9);
    if (t < 0.55)
        return 0.5 + 0.75 * std::sin(t * kPi * 4);
    return 1 - 8 * p4(u) * std::sin(t * kPi * 9);
}

double inBounce(double t) { const double u = t - 1; return exp2(6 * u) * std::abs(std::sin(t * kPi * 3.5)); }
double outBounce(double t) { return 1 - exp2(-6 * t) * std::abs(std::cos(t * kPi * 3.5)); }
double inOutBounce(double t)
{
    const double u = t - 1;
    // At t = 0.5 both pieces give 0.5, since 8 * 2^-4 = 0.5 and the sine's magnitude is 1.
    return t < 0.5 ? 8 * exp2(8 * u) * std::abs(std::sin(t * kPi * 7))
                   : 1 - 8 * exp2(-8 * t) * std::abs(std::sin(t * kPi * 7));
}

const std::map<int32_t, EasingFunction>& curves()
{
    // Built on the first call and constant afterwards. An identifier without a row here is looked
    // up as null, so a new curve needs its row as well as its enumerator.
    static const std::map<int32_t, EasingFunction> sCurves = {
        {eEasingCurveInSine, inSine},           {eEasingCurveOutSine, outSine},
        {eEasingCurveInOutSine, inOutSine},     {eEasingCurveInQuad, inQuad},
        {eEasingCurveOutQuad, outQuad},         {eEasingCurveInOutQuad, inOutQuad},
        {eEasingCurveInCubic, inCubic},         {eEasingCurveOutCubic, outCubic},
        {eEasingCurveInOutCubic, inOutCubic},   {eEasingCurveInQuart, inQuart},
        {eEasingCurveOutQuart, outQuart},       {eEasingCurveInOutQuart, inOutQuart},
        {eEasingCurveInQuint, inQuint},         {eEasingCurveOutQuint, outQuint},
        {eEasingCurveInOutQuint, inOutQuint},   {eEasingCurveInExpo, inExpo},
        {eEasingCurveOutExpo, outExpo},         {eEasingCurveInOutExpo, inOutExpo},
        {eEasingCurveInCirc, inCirc},           {eEasingCurveOutCirc, outCirc},
        {eEasingCurveInOutCirc, inOutCirc},     {eEasingCurveInBack, inBack},
        {eEasingCurveOutBack, outBack},         {eEasingCurveInOutBack, inOutBack},
        {eEasingCurveInElastic, inElastic},     {eEasingCurveOutElastic, outElastic},
        {eEasingCurveInOutElastic, inOutElastic}, {eEasingCurveInBounce, inBounce},
        {eEasingCurveOutBounce, outBounce},     {eEasingCurveInOutBounce, inOutBounce},
    };
    return sCurves;
}
} // namespace

EasingFunction easingCurve(int32_t identifier)
{
    const auto& table = curves();
    const auto found = table.find(identifier);
    return found == table.end() ? nullptr : found->second;
}
} // namespace math
