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
        kind = NEGATIVE_ZERO;
        value.doubleValue = 0;
    }
    else if (v >= -2147483648.0 && v <= 2147483647.0 && std::trunc(v) == v)
    {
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
