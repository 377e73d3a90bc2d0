/*
 * Implements script numbers as a tagged value: an int32, a double, or a kind of its own for NaN,
 * infinity and negative zero. The double constructor picks the kind, and calculated results go
 * back through it, so a whole result within int32 range becomes INT again. The binary operations
 * settle the special kinds first and only then calculate, which is why the order of their tests
 * matters.
 */
#include "ScriptEngine/ScriptVar.h"

#include <cmath>
#include <cstring>
#include <limits>

CScriptNumber::CScriptNumber(uint32_t v)
{
    if (v <= 0x7FFFFFFFu)
        value.intValue = static_cast<int32_t>(v);
    else
    {
        kind = DOUBLE;
        value.doubleValue = static_cast<double>(v);
    }
}

CScriptNumber::CScriptNumber(double v)
{
    if (std::isnan(v))
    {
        kind = NOT_A_NUMBER;
        value.doubleValue = 0;
    }
    else if (std::isinf(v))
    {
        kind = INFINITE;
        value.doubleValue = 0;
        value.sign = v < 0 ? -1 : 1;
    }
    else if (v == 0 && std::signbit(v))
    {
        // Both zeros compare equal to 0, so the sign bit has to tell them apart. This test must
        // come before the INT one, which would store -0.0 as a plain 0.
        kind = NEGATIVE_ZERO;
        value.doubleValue = 0;
    }
    else if (v >= -2147483648.0 && v <= 2147483647.0 && std::trunc(v) == v)
    {
        // Whole values within int32 range are stored as INT, so 3.0 and 3 share one form, whereas
        // 0.5 and 2147483648.0 become DOUBLE.
        kind = INT;
        value.intValue = static_cast<int32_t>(v);
    }
    else
    {
        kind = DOUBLE;
        value.doubleValue = v;
    }
}

CScriptNumber CScriptNumber::negativeZero()
{
    return CScriptNumber(-0.0);
}

CScriptNumber CScriptNumber::notANumber()
{
    return CScriptNumber(std::numeric_limits<double>::quiet_NaN());
}

CScriptNumber CScriptNumber::infinity(int sign)
{
    return CScriptNumber(sign < 0 ? -std::numeric_limits<double>::infinity()
                                  : std::numeric_limits<double>::infinity());
}

CScriptNumber CScriptNumber::fromSize(std::size_t n)
{
    return n <= 0x7FFFFFFFu ? CScriptNumber(static_cast<int32_t>(n)) : CScriptNumber(static_cast<double>(n));
}

double CScriptNumber::toDouble() const
{
    switch (kind)
    {
    case NEGATIVE_ZERO:
        return -0.0;
    case INT:
        return value.intValue;
    case DOUBLE:
        return value.doubleValue;
    case INFINITE:
        return value.sign < 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

// --- arithmetic

int CScriptNumber::sign() const
{
    // Zeros have a sign too: INT 0 counts as positive and NEGATIVE_ZERO as negative, so multiply()
    // and divide() can choose between 0 and -0. NaN yields 1, but both have dealt with it before
    // they ask.
    switch (kind)
    {
    case NEGATIVE_ZERO:
        return -1;
    case INT:
        return value.intValue < 0 ? -1 : 1;
    case DOUBLE:
        return value.doubleValue < 0 ? -1 : 1;
    case INFINITE:
        return value.sign;
    default:
        return 1;
    }
}

bool CScriptNumber::isZero() const
{
    return kind == NEGATIVE_ZERO || (kind == INT && value.intValue == 0) || (kind == DOUBLE && value.doubleValue == 0);
}

CScriptNumber CScriptNumber::add(const CScriptNumber& b) const
{
    if (isNaN() || b.isNaN())
        return notANumber();
    // isInfinity() is compared as a sign here: equal infinities add up to themselves, opposite
    // ones give NaN.
    if (isInfinity() && b.isInfinity())
        return isInfinity() == b.isInfinity() ? *this : notANumber();
    if (isInfinity())
        return *this;
    if (b.isInfinity())
        return b;
    // Negative zero is neutral in a sum, so -0 + 0 gives 0 while -0 + -0 stays -0.
    if (isNegativeZero())
        return b;
    if (b.isNegativeZero())
        return *this;
    if (isDouble() || b.isDouble())
        return CScriptNumber(toDouble() + b.toDouble());
    // The sum is formed in 64 bits because it can leave the int32 range: 2147483647 + 1 gives
    // 2147483648, which is then stored as DOUBLE.
    const int64_t sum = static_cast<int64_t>(value.intValue) + b.value.intValue;
    return CScriptNumber(static_cast<double>(sum));
}

CScriptNumber CScriptNumber::negate() const
{
    switch (kind)
    {
    case NEGATIVE_ZERO:
        return CScriptNumber(0);
    case INT:
        if (value.intValue == 0)
            return negativeZero();
        // Negated as a double, since the negative of INT32_MIN does not fit an int32: -2147483648
        // becomes the DOUBLE 2147483648.
        return CScriptNumber(-static_cast<double>(value.intValue));
    case DOUBLE:
        return CScriptNumber(-value.doubleValue);
    case INFINITE:
        return infinity(-value.sign);
    default:
        return *this;
    }
}

CScriptNumber CScriptNumber::multiply(const CScriptNumber& b) const
{
    if (isNaN() || b.isNaN())
        return notANumber();
    // Infinity times either zero is NaN. Otherwise the signs decide, so -Infinity * -2 is
    // Infinity.
    if (isInfinity() || b.isInfinity())
        return isZero() || b.isZero() ? notANumber() : infinity(sign() * b.sign());
    if (isZero() || b.isZero())
        return sign() == b.sign() ? CScriptNumber(0) : negativeZero();
    // The double product of two Ints is exact below 2^53, and a larger one is
    // a Double whatever its rounding, so normalising it gives the Int product
    // wherever that fits.
    return CScriptNumber(toDouble() * b.toDouble());
}

CScriptNumber CScriptNumber::divide(const CScriptNumber& b) const
{
    if (isNaN() || b.isNaN())
        return notANumber();
    const int s = sign() * b.sign();
    if (isInfinity() && b.isInfinity())
        return notANumber();
    if (isInfinity())
        return infinity(s);
    if (b.isInfinity())
        return s > 0 ? CScriptNumber(0) : negativeZero();
    // 0 / 0 is NaN, while any other dividend left at this point gives an infinity: 1 / -0 has s =
    // -1 and yields -Infinity.
    if (b.isZero())
        return isZero() ? notANumber() : infinity(s);
    return CScriptNumber(toDouble() / b.toDouble());
}

CScriptNumber CScriptNumber::remainder(const CScriptNumber& b) const
{
    if (isNaN() || isInfinity() || b.isNaN() || b.isZero())
        return notANumber();
    if (b.isInfinity())
        return *this;
    if (isZero())
        return CScriptNumber(0);
    // INT32_MIN % -1 is undefined behaviour in C++ integer arithmetic, so it takes the double path
    // together with the fractions. There 5.5 % 2 gives t = 2 and the result 5.5 - 4 = 1.5.
    if (isDouble() || b.isDouble() || (value.intValue == INT32_MIN && b.value.intValue == -1))
    {
        const double t = std::trunc(toDouble() / b.toDouble());
        return CScriptNumber(toDouble() - t * b.toDouble());
    }
    return CScriptNumber(static_cast<int32_t>(value.intValue % b.value.intValue));
}

CScriptNumber CScriptNumber::complement() const
{
    switch (kind)
    {
    // Both kinds count as 0 in toInt32(), so the result is ~0, which is -1.
    case NEGATIVE_ZERO:
    case INFINITE:
        return CScriptNumber(-1);
    case NOT_A_NUMBER:
        return *this;
    default:
        return CScriptNumber(static_cast<int32_t>(~toInt32()));
    }
}

int32_t CScriptNumber::toInt32() const
{
    if (kind == INT)
        return value.intValue;
    if (kind != DOUBLE)
        return 0;
    const double truncated = std::trunc(value.doubleValue);
    if (truncated < -2147483648.0 || truncated > 2147483647.0)
        return INT32_MIN;
    return static_cast<int32_t>(truncated);
}

uint32_t CScriptNumber::toUint32Bits() const
{
    if (kind == INT)
        return static_cast<uint32_t>(value.intValue);
    if (kind != DOUBLE)
        return 0;
    // The low 32 bits of the truncated value, computed without converting an
    // out-of-range double to an integer type.
    double low = std::fmod(std::trunc(value.doubleValue), 4294967296.0);
    // fmod() keeps the sign of its dividend, so a negative rest moves up by 2^32: -1.5 truncates
    // to -1 and ends as 4294967295, the bit pattern of int32 -1.
    if (low < 0)
        low += 4294967296.0;
    return static_cast<uint32_t>(low);
}

bool CScriptNumber::equals(const CScriptNumber& b) const
{
    if (isNaN() || b.isNaN())
        return false;
    if (isInfinity() || b.isInfinity())
        return isInfinity() == b.isInfinity();
    // Must come before the comparison of kinds below, which would call INT 0 and NEGATIVE_ZERO
    // different.
    if (isZero() && b.isZero())
        return true;
    if (isDouble() || b.isDouble())
        return toDouble() == b.toDouble();
    return kind == b.kind && value.intValue == b.value.intValue;
}

// Returns 1 for true, 0 for false and -1 where a NaN leaves the order undefined, so the result
// must not be used as a plain bool.
int CScriptNumber::lessThan(const CScriptNumber& b) const
{
    if (isNaN() || b.isNaN())
        return -1;
    if (isInfinity() || b.isInfinity())
    {
        if (isInfinity() && b.isInfinity())
            return isInfinity() < 0 && b.isInfinity() > 0 ? 1 : 0;
        return isInfinity() ? (isInfinity() < 0 ? 1 : 0) : (b.isInfinity() > 0 ? 1 : 0);
    }
    if (isZero() && b.isZero())
        return 0;
    return toDouble() < b.toDouble() ? 1 : 0;
}
