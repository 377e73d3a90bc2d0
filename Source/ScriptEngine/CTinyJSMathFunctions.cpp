// The Math library: thirty natives and eight constants on the global object
// Math. Every native works on the engine's number kinds: NaN, the infinities
// and the zeros are settled by explicit rules before the C library function
// runs, and its double result is normalised back into the engine's kinds.

#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/ScriptRandom.h"
#include "ScriptEngine/ScriptVar.h"

#include <cmath>
#include <initializer_list>
#include <optional>

namespace
{

constexpr double kPi = 3.141592653589793;

using Number = CScriptNumber;
using Special = std::optional<Number>;

Number numberParameter(const CScriptVarScopeFncPtr& scope, const char* name)
{
    return scope->parameter(name)->toScriptNumber();
}

void setNumberResult(const CScriptVarScopeFncPtr& scope, const Number& number)
{
    scope->setResult(newNumberVar(scope->getContext(), number));
}

// Goes by the engine's own sign and negate, so no conversion to double takes place.
Number absolute(const Number& x)
{
    return x.sign() < 0 ? x.negate() : x;
}

// True for the zeros, the integers and doubles without a fractional part.
bool isIntegral(const Number& x)
{
    if (x.isNegativeZero() || x.isInt())
        return true;
    return x.isDouble() && std::trunc(x.doubleValue()) == x.doubleValue();
}

// Only a clear 1 from lessThan counts; any other answer makes this false. Callers that must tell
// NaN apart test for it before comparing.
bool less(const Number& a, const Number& b)
{
    return a.lessThan(b) == 1;
}

const Number kOne(1);

// The natives of one argument "a": special cases in their order, each ending
// the call, then the C library function on the double.
template <Special (*Cases)(const Number&), double (*Function)(double)>
void unaryNative(const CScriptVarScopeFncPtr& scope, void*)
{
    const Number x = numberParameter(scope, "a");
    // The C library function sees only values that Cases left open by returning nothing; a
    // returned Number is the final result.
    if (Special special = Cases(x))
        setNumberResult(scope, *special);
    else
        setNumberResult(scope, Number(Function(x.toDouble())));
}

// sin, tan and asinh.
Special sinCases(const Number& x)
{
    // A zero is returned as it came, so negative zero keeps its sign.
    if (x.isNaN() || x.isInfinity() || x.isZero())
        return x;
    return std::nullopt;
}

Special cosCases(const Number& x)
{
    if (x.isNaN() || x.isInfinity())
        return x;
    // Gives the integer 1 for both zeros without a detour through the cosine.
    if (x.isZero())
        return Number(1);
    return std::nullopt;
}

Special asinCases(const Number& x)
{
    if (x.isNaN() || x.isZero())
        return x;
    // The domain is -1 to 1 with both ends included. 1.5 ends here as NaN, and so do the
    // infinities, whose size is above 1.
    if (less(kOne, absolute(x)))
        return Number::notANumber();
    return std::nullopt;
}

Special acosCases(const Number& x)
{
    if (x.isNaN() || x.isInfinity())
        return x;
    if (less(kOne, absolute(x)))
        return Number::notANumber();
    // Yields an exact integer 0 at the upper end of the domain; -1 goes on to std::acos and gives
    // pi.
    if (x.equals(kOne))
        return Number(0);
    return std::nullopt;
}

Special atanCases(const Number& x)
{
    if (x.isNaN() || x.isZero())
        return x;
    // The sign sits in the divisor: 1 gives pi / 2 and -1 gives pi / -2, about -1.5708.
    if (x.isInfinity())
        return Number(kPi / (2 * x.sign()));
    return std::nullopt;
}

// The infinities need no rule here, since std::sinh returns them with their sign.
Special sinhCases(const Number& x)
{
    if (x.isNaN() || x.isZero())
        return x;
    return std::nullopt;
}

Special coshCases(const Number& x)
{
    if (x.isNaN())
        return x;
    // The function is even, so both infinities lead to the positive one. Zero is left to
    // std::cosh, which gives 1.
    if (x.isInfinity())
        return Number::infinity(1);
    return std::nullopt;
}

Special tanhCases(const Number& x)
{
    if (x.isNaN() || x.isZero())
        return x;
    // The limits are 1 and -1, which is the sign itself.
    if (x.isInfinity())
        return Number(x.sign());
    return std::nullopt;
}

Special acoshCases(const Number& x)
{
    if (x.isNaN() || x.isInfinity())
        return x;
    // The test looks at the size only. 0.5 is settled here, while -2 passes and gets its NaN from
    // std::acosh.
    if (less(absolute(x), kOne))
        return Number::notANumber();
    return std::nullopt;
}

Special atanhCases(const Number& x)
{
    if (x.isNaN() || x.isZero())
        return x;
    // Sizes above 1 lie outside the domain and are sorted out first. Exactly 1 or -1 is a pole and
    // gives the infinity of the same sign, so atanh(-1) is -Infinity.
    const Number size = absolute(x);
    if (less(kOne, size))
        return Number::notANumber();
    if (size.equals(kOne))
        return Number::infinity(x.sign());
    return std::nullopt;
}

// Serves log and log10. The zero test has to come before the sign test, or negative zero would
// count as a negative number and give NaN instead of -Infinity. The infinity test comes last, so
// -Infinity is already NaN by then.
Special logCases(const Number& x)
{
    if (x.isNaN())
        return x;
    if (x.isZero())
        return Number::infinity(-1);
    if (x.sign() < 0)
        return Number::notANumber();
    if (x.isInfinity())
        return x;
    return std::nullopt;
}

Special expCases(const Number& x)
{
    if (x.isNaN())
        return x;
    if (x.isZero())
        return Number(1);
    // isInfinity returns the sign of the infinity, not just a yes or no: the positive one stays,
    // the negative one becomes 0.
    if (x.isInfinity())
        return x.isInfinity() > 0 ? x : Number(0);
    return std::nullopt;
}

Special sqrtCases(const Number& x)
{
    // Zeros leave before the sign test, so the root of negative zero is negative zero. After the
    // sign test only the positive infinity can remain.
    if (x.isNaN() || x.isZero())
        return x;
    if (x.sign() < 0)
        return Number::notANumber();
    if (x.isInfinity())
        return x;
    return std::nullopt;
}

// toDegrees and toRadians: the engine's multiplication by the factor.
template <const double& Factor>
void scaleNative(const CScriptVarScopeFncPtr& scope, void*)
{
    const Number x = numberParameter(scope, "a");
    // Both factors are positive, so returning an infinity unchanged also gives it the right sign.
    setNumberResult(scope, x.isNaN() || x.isInfinity() ? x : Number(Factor).multiply(x));
}

// The factors are 180 / pi and pi / 180. scaleNative takes them by reference as template
// arguments, which requires objects of static storage, so they cannot become locals.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

void nativeAbs(const CScriptVarScopeFncPtr& scope, void*)
{
    setNumberResult(scope, absolute(numberParameter(scope, "a")));
}

void nativeRound(const CScriptVarScopeFncPtr& scope, void*)
{
    Number x = numberParameter(scope, "a");
    // Values not held as doubles are returned unchanged. From -0.5 up to but not including 0 the
    // result is set to negative zero, because floor(-0.3 + 0.5) would give a plain 0. Otherwise
    // 2.5 becomes floor(3.0) = 3 and -2.5 becomes floor(-2.0) = -2.
    if (x.isDouble())
    {
        const double d = x.doubleValue();
        // Halves round upward; the sum is rounded in double precision first,
        // so 0.49999999999999994 gives 1.
        x = d >= -0.5 && d < 0 ? Number::negativeZero() : Number(std::floor(d + 0.5));
    }
    setNumberResult(scope, x);
}

void nativeCeil(const CScriptVarScopeFncPtr& scope, void*)
{
    const Number x = numberParameter(scope, "a");
    // A value not held as a double has no fraction to remove and is returned as it is; nativeFloor
    // does the same.
    setNumberResult(scope, x.isDouble() ? Number(std::ceil(x.doubleValue())) : x);
}

void nativeFloor(const CScriptVarScopeFncPtr& scope, void*)
{
    const Number x = numberParameter(scope, "a");
    setNumberResult(scope, x.isDouble() ? Number(std::floor(x.doubleValue())) : x);
}

// min and max: the first NaN ends the walk before later
// arguments are converted; of equal values the earlier one stays.
template <bool Maximum>
void extremeNative(const CScriptVarScopeFncPtr& scope, void*)
{
    // Starts from the infinity that any other number beats, which is also the answer for a call
    // without arguments: max() gives -Infinity and min() gives Infinity.
    Number result = Number::infinity(Maximum ? -1 : 1);
    const int count = scope->argumentCount();
    for (int i = 0; i < count; ++i)
    {
        const Number x = scope->argumentAt(i)->toScriptNumber();
        if (x.isNaN())
        {
            result = x;
            break;
        }
        if (Maximum ? less(result, x) : less(x, result))
            result = x;
    }
    setNumberResult(scope, result);
}

// Converts the named parameters in order. The first NaN becomes the call's
// result at once, and the parameters after it are not converted.
template <std::size_t N>
bool readNumbersUntilNaN(const CScriptVarScopeFncPtr& scope, const char* const (&names)[N], Number (&numbers)[N])
{
    for (std::size_t i = 0; i < N; ++i)
    {
        numbers[i] = numberParameter(scope, names[i]);
        if (numbers[i].isNaN())
        {
            setNumberResult(scope, numbers[i]);
            return false;
        }
    }
    return true;
}

void nativeRange(const CScriptVarScopeFncPtr& scope, void*)
{
    Number n[3];
    // A false return means that the NaN is already set as the result, so there is nothing left to
    // do here.
    if (!readNumbersUntilNaN(scope, {"x", "a", "b"}, n))
        return;
    const Number &x = n[0], &a = n[1], &b = n[2];
    // Crossed bounds leave no valid range: range(5, 10, 1) is NaN.
    if (less(b, a))
        return setNumberResult(scope, Number::notANumber());
    // Both bounds belong to the range. range(12, 0, 10) fails the first test, passes the second as
    // 10 < 12, and gives 10.
    setNumberResult(scope, less(x, a) ? a : less(b, x) ? b : x);
}

void nativeSign(const CScriptVarScopeFncPtr& scope, void*)
{
    const Number x = numberParameter(scope, "a");
    if (x.isNaN())
        return setNumberResult(scope, x);
    // Both zeros give a plain 0. They need their own case because sign() tells the two zeros
    // apart, as atan2Of relies on.
    setNumberResult(scope, x.isZero() ? Number(0) : Number(x.sign()));
}

void nativeRandom(const CScriptVarScopeFncPtr& scope, void*)
{
    // The cast makes this a floating-point division even if draw() returns an integer. The
    // parameter "a" of the signature is not read.
    setNumberResult(scope, Number(ScriptRandom::draw() / static_cast<double>(ScriptRandom::kMaximum)));
}

void nativeSqr(const CScriptVarScopeFncPtr& scope, void*)
{
    const Number x = numberParameter(scope, "a");
    // Multiplies in the engine's numbers, so no conversion to double is made here.
    setNumberResult(scope, x.multiply(x));
}

// Expects operands without NaN, which nativeAtan2 has filtered out. The tests run from zeros
// through infinities to ordinary values, so std::atan2 gets only finite numbers other than zero.
Number atan2Of(const Number& a, const Number& b)
{
    const int sa = a.sign();
    const int sb = b.sign();
    if (a.isZero())
    {
        // The signs of both operands choose among four results: atan2(0, -5) is pi, atan2(-0, -5)
        // is -pi, and with a positive second operand the zero keeps the sign of the first.
        if (sa > 0)
            return sb > 0 ? Number(0) : Number(kPi);
        return sb > 0 ? Number::negativeZero() : Number(-kPi);
    }
    // Only the sign of the first operand counts: atan2(3, 0) is 1 * pi * 0.5, about 1.5708.
    if (b.isZero())
        return Number(sa * kPi * 0.5);
    // s is 1 or -1 for an infinity and 0, hence false, otherwise, so it serves both as the test
    // and as the sign of the result.
    if (const int s = a.isInfinity())
    {
        if (b.isInfinity() > 0)
            return Number(kPi / (4 * s));
        // The numerator is 3 * pi, so the result is 3/4 of pi, about 2.3562, with the sign of the
        // first operand.
        if (b.isInfinity() < 0)
            return Number(9.42477796076938 / (4 * s));
        return Number(kPi / (2 * s));
    }
    // A finite first operand vanishes beside an infinite second one, leaving an angle of zero or
    // pi that carries its sign.
    if (b.isInfinity() > 0)
        return sa > 0 ? Number(0) : Number::negativeZero();
    if (b.isInfinity() < 0)
        return Number(sa * kPi);
    return Number(std::atan2(a.toDouble(), b.toDouble()));
}

void nativeAtan2(const CScriptVarScopeFncPtr& scope, void*)
{
    Number n[2];
    if (readNumbersUntilNaN(scope, {"a", "b"}, n))
        setNumberResult(scope, atan2Of(n[0], n[1]));
}

// The order of the tests decides the result. A zero exponent gives 1 even for a NaN base, so it is
// tested before the base is, while a NaN exponent wins over everything.
Number powOf(const Number& a, const Number& b)
{
    if (b.isNaN())
        return b;
    if (b.isZero())
        return Number(1);
    if (a.isNaN())
        return a;
    if (b.equals(kOne))
        return a;
    if (b.isInfinity())
    {
        const Number size = absolute(a);
        if (size.equals(kOne))
            return Number::notANumber();
        // The power grows when a size above 1 meets +Infinity or a size below 1 meets -Infinity.
        // For 0.5 and -Infinity both sides are false, hence equal, and the result is Infinity; for
        // 2 and -Infinity they differ, and it is 0.
        const bool growing = less(kOne, size) == (b.isInfinity() > 0);
        return growing ? Number::infinity(1) : Number(0);
    }
    // The test for odd asks whether (b + 1) / 2 is whole: 3 gives 2 and is odd, 2 gives 1.5 and is
    // not, and neither is 2.5 with 1.75.
    const bool negativeExponent = b.sign() < 0;
    // An odd integer exponent keeps the sign of an infinite or zero base.
    const bool odd = isIntegral(b.add(kOne).divide(Number(2)));
    if (a.isInfinity() > 0)
        return negativeExponent ? Number(0) : a;
    // Examples for a base of -Infinity: exponent 3 gives -Infinity, 2 gives Infinity, -3 gives
    // negative zero and -2 gives 0.
    if (a.isInfinity() < 0)
    {
        if (!negativeExponent)
            return Number::infinity(odd ? -1 : 1);
        return odd ? Number::negativeZero() : Number(0);
    }
    // Takes the positive zero only, because negative zero also depends on whether the exponent is
    // odd: 0 to the power -1 is Infinity, negative zero to the power -1 is -Infinity.
    if (a.isInt() && a.intValue() == 0)
        return negativeExponent ? Number::infinity(1) : a;
    if (a.isNegativeZero())
    {
        if (negativeExponent)
            return Number::infinity(odd ? -1 : 1);
        return odd ? Number::negativeZero() : Number(0);
    }
    // A negative base with a fractional exponent has no rule above; std::pow answers it with NaN.
    return Number(std::pow(a.toDouble(), b.toDouble()));
}

void nativePow(const CScriptVarScopeFncPtr& scope, void*)
{
    // Does not use readNumbersUntilNaN, which would end pow(NaN, 0) with NaN where powOf gives 1.
    // Both arguments are therefore converted on every call.
    const Number a = numberParameter(scope, "a");
    const Number b = numberParameter(scope, "b");
    setNumberResult(scope, powOf(a, b));
}

// The functions in std are overloaded for several floating-point types. These wrappers give
// unaryNative one plain function of double to double for each.
double sinOf(double x) { return std::sin(x); }
double cosOf(double x) { return std::cos(x); }
double tanOf(double x) { return std::tan(x); }
double asinOf(double x) { return std::asin(x); }
double acosOf(double x) { return std::acos(x); }
double atanOf(double x) { return std::atan(x); }
double sinhOf(double x) { return std::sinh(x); }
double coshOf(double x) { return std::cosh(x); }
double tanhOf(double x) { return std::tanh(x); }
double asinhOf(double x) { return std::asinh(x); }
double acoshOf(double x) { return std::acosh(x); }
double atanhOf(double x) { return std::atanh(x); }
double logOf(double x) { return std::log(x); }
double log10Of(double x) { return std::log10(x); }
double expOf(double x) { return std::exp(x); }
double sqrtOf(double x) { return std::sqrt(x); }

struct MathNative
{
    const char* signature;
    CScriptNativeCallback callback;
};

void addConstant(const CScriptVarPtr& math, CTinyJS* engine, const char* name, double value)
{
    // Without the writable flag, a constant is not open to assignment the way a writable property
    // is.
    math->addChild(name, newNumberVar(engine, Number(value)), SCRIPTVARENTRY_CONFIGURABLE);
}

void addNatives(CTinyJS* engine, std::initializer_list<MathNative> natives)
{
    // The natives of this library ignore their user data, so a null pointer is enough.
    for (const MathNative& native : natives)
        engine->addNative(native.signature, native.callback, nullptr, SCRIPTVARENTRY_NATIVEDEFAULT);
}

}  // namespace

void CTinyJS::registerMathFunctions(CTinyJS* engine)
{
    CScriptVarPtr math = newObjectVar(engine);
    // The object is put on the root scope before the natives are added, because their signatures
    // name it as Math.
    engine->rootScope->addChild("Math", math, 0);

    // Parameter names in a signature must match those the native asks for, since numberParameter
    // looks them up by name. min and max declare none because they walk the arguments by position.
    addNatives(engine, {
                           {"function Math.abs(a)", nativeAbs},
                           {"function Math.round(a)", nativeRound},
                           {"function Math.ceil(a)", nativeCeil},
                           {"function Math.floor(a)", nativeFloor},
                           {"function Math.min()", extremeNative<false>},
                           {"function Math.max()", extremeNative<true>},
                           {"function Math.range(x,a,b)", nativeRange},
                           {"function Math.sign(a)", nativeSign},
                           {"function Math.random(a)", nativeRandom},
                       });

    addConstant(math, engine, "LN2", std::log(2.0));
    addConstant(math, engine, "LN10", std::log(10.0));
    // The logarithm of e to base 2 by change of base: 1 / 0.693147 is about 1.442695.
    addConstant(math, engine, "LOG2E", std::log(std::exp(1.0)) / std::log(2.0));
    addConstant(math, engine, "LOG10E", std::log10(std::exp(1.0)));
    addConstant(math, engine, "SQRT1_2", std::sqrt(0.5));
    addConstant(math, engine, "SQRT2", std::sqrt(2.0));
    addConstant(math, engine, "PI", kPi);

    addNatives(engine, {
                           {"function Math.toDegrees(a)", scaleNative<kDegreesPerRadian>},
                           {"function Math.toRadians(a)", scaleNative<kRadiansPerDegree>},
                           {"function Math.sin(a)", unaryNative<sinCases, sinOf>},
                           {"function Math.asin(a)", unaryNative<asinCases, asinOf>},
                           {"function Math.cos(a)", unaryNative<cosCases, cosOf>},
                           {"function Math.acos(a)", unaryNative<acosCases, acosOf>},
                           {"function Math.tan(a)", unaryNative<sinCases, tanOf>},
                           {"function Math.atan(a)", unaryNative<atanCases, atanOf>},
                           {"function Math.atan2(a,b)", nativeAtan2},
                           {"function Math.sinh(a)", unaryNative<sinhCases, sinhOf>},
                           {"function Math.asinh(a)", unaryNative<sinCases, asinhOf>},
                           {"function Math.cosh(a)", unaryNative<coshCases, coshOf>},
                           {"function Math.acosh(a)", unaryNative<acoshCases, acoshOf>},
                           {"function Math.tanh(a)", unaryNative<tanhCases, tanhOf>},
                           {"function Math.atanh(a)", unaryNative<atanhCases, atanhOf>},
                       });

    addConstant(math, engine, "E", std::exp(1.0));

    // log and log10 can share logCases, since the domain and the limits do not depend on the base.
    addNatives(engine, {
                           {"function Math.log(a)", unaryNative<logCases, logOf>},
                           {"function Math.log10(a)", unaryNative<logCases, log10Of>},
                           {"function Math.exp(a)", unaryNative<expCases, expOf>},
                           {"function Math.pow(a,b)", nativePow},
                           {"function Math.sqr(a)", nativeSqr},
                           {"function Math.sqrt(a)", unaryNative<sqrtCases, sqrtOf>},
                       });
}
