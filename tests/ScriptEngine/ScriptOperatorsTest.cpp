// Binary operators on values and the number rules behind them: kinds of the
// results, signed zeros, text operations, equality, and operands that must
// not reach undefined behaviour.

#include "ScriptEngine/CScriptResult.h"
#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/ScriptText.h"
#include "ScriptEngine/ScriptTokenizer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace script_operators_test
{
namespace
{

// Not to be confused with a NaN result, which is still a number and has a kind of its own. The
// value must differ from the CScriptNumber kinds, because check() takes it as the sign to expect
// no number at all.
constexpr int NOT_A_NUMBER_VALUE = -1;  // the result is a boolean or a string

// One operation with its expected result. The text alone cannot tell 0 from -0 or an integer from
// a whole double, so the kind is compared as well.
struct Row
{
    CScriptVarPtr a;
    int op;
    CScriptVarPtr b;
    std::string text;
    int kind;  // CScriptNumber kind, or NOT_A_NUMBER_VALUE
};

// Applies the operator of each row through the engine and compares first the text, then the kind.
// The operator is a plain character such as '+' or a LEX_ token.
void check(CTinyJS& engine, const std::vector<Row>& rows)
{
    for (const Row& row : rows)
    {
        const std::string what = row.a->toText() + " " + tokenToText(row.op) + " " + row.b->toText();
        CScriptVarPtr result = engine.binaryOperation(row.a, row.b, row.op);
        EXPECT_EQ(result->toText(), row.text) << what;
        // The typed pointer is empty when the result is not a number, so it serves both as the
        // type test and as the access to the number.
        CScriptVarPointer<CScriptVarNumber> number(result);
        if (row.kind == NOT_A_NUMBER_VALUE)
        {
            EXPECT_FALSE(number) << what;
            continue;
        }
        // A fatal failure leaves check() and skips the rows left in this table, since the next
        // line would dereference an empty pointer. The calling test goes on.
        ASSERT_TRUE(number) << what;
        EXPECT_EQ(number->getNumber().getKind(), row.kind) << what;
    }
}

}  // namespace

class ScriptOperators : public ::testing::Test
{
protected:
    CScriptVarPtr n(int32_t v) { return newNumberVar(&engine, CScriptNumber(v)); }
    CScriptVarPtr d(double v) { return newNumberVarUnshared(&engine, CScriptNumber(v)); }
    CScriptVarPtr s(const char* v) { return newStringVar(&engine, v); }

    // Must stay declared before the values below. Members are initialised in this order and they
    // read from the engine, and on destruction the engine goes last.
    CTinyJS engine;
    const CScriptVarPtr negZero = engine.negativeZeroValue;
    const CScriptVarPtr nan = engine.nanValue;
    const CScriptVarPtr inf = engine.positiveInfinityValue;
    const CScriptVarPtr null = engine.nullValue;
    const CScriptVarPtr undefined = engine.undefinedValue;
    // Short names keep the tables readable. F covers both infinities, whose sign is checked
    // through the text, and B marks a result that is not a number.
    static constexpr int I = CScriptNumber::INT;
    static constexpr int D = CScriptNumber::DOUBLE;
    static constexpr int Z = CScriptNumber::NEGATIVE_ZERO;
    static constexpr int N = CScriptNumber::NOT_A_NUMBER;
    static constexpr int F = CScriptNumber::INFINITE;
    static constexpr int B = NOT_A_NUMBER_VALUE;
};

// Results that fit int32 become integers, even 0.5 + 0.5, and larger ones move to doubles: 46340 *
// 46340 is 2147395600 and fits, while 65536 * 65536 is 4294967296 and does not. INT32_MIN % -1
// needs care because the plain C++ expression is undefined behaviour. The rows with kind Z have
// the text "0", so the kind is what shows the negative zero.
TEST_F(ScriptOperators, Arithmetic)
{
    check(engine, {
                      {n(1), '+', n(2), "3", I},
                      {d(0.5), '+', d(0.5), "1", I},
                      {n(2147483647), '+', n(1), "2147483648", D},
                      {n(46340), '*', n(46340), "2147395600", I},
                      {n(65536), '*', n(65536), "4294967296", D},
                      {n(6), '/', n(3), "2", I},
                      {n(7), '/', n(2), "3.5", D},
                      {n(1), '/', n(0), "Infinity", F},
                      {n(1), '/', negZero, "-Infinity", F},
                      {n(0), '/', n(0), "NaN", N},
                      {n(0), '*', n(-5), "0", Z},
                      {negZero, '+', n(0), "0", I},
                      {negZero, '+', negZero, "0", Z},
                      {negZero, '%', n(5), "0", I},
                      {n(5), '%', n(0), "NaN", N},
                      {n(-5), '%', n(3), "-2", I},
                      {d(5.5), '%', n(2), "1.5", D},
                      {n(INT32_MIN), '%', n(-1), "0", I},
                      {n(5), '%', inf, "5", I},
                      {n(0), '-', n(INT32_MIN), "2147483648", D},
                      {inf, '-', inf, "NaN", N},
                      {inf, '*', n(0), "NaN", N},
                      {n(-3), '*', inf, "-Infinity", F},
                      {n(1), '/', inf, "0", I},
                      {n(-1), '/', inf, "0", Z},
                      {engine.trueValue, '+', n(1), "2", I},
                  });
    // 2147483648 is one above the int32 maximum, so the negation has to leave the integer kind.
    EXPECT_EQ(CScriptNumber(INT32_MIN).negate().getKind(), D);
    EXPECT_EQ(CScriptNumber(0).negate().getKind(), Z);
    EXPECT_EQ(CScriptNumber::negativeZero().negate().getKind(), I);
}

// A shift count uses its low five bits, so shifting by 33 shifts by 1. Doubles beyond int32 become
// -2147483648 for | and <<, but the unsigned shift takes them modulo 2^32, so 4294967297 gives 1.
// Casting such doubles directly to an integer type would be undefined behaviour in C++.
TEST_F(ScriptOperators, BitsAndShifts)
{
    check(engine, {
                      {n(1), LEX_LSHIFT, n(33), "2", I},
                      {n(-1), LEX_RSHIFTU, n(0), "4294967295", D},
                      {n(-1), LEX_RSHIFTU, n(28), "15", I},
                      {n(-8), LEX_RSHIFT, n(1), "-4", I},
                      {n(4), '&', n(6), "4", I},
                      {d(1.9), '|', n(0), "1", I},
                      {d(3e9), '|', n(0), "-2147483648", I},
                      {d(3e9), LEX_LSHIFT, n(0), "-2147483648", I},
                      {n(1), LEX_LSHIFT, d(1e300), "1", I},
                      {d(1e300), LEX_RSHIFTU, n(0), "0", I},
                      {d(1e20), '|', n(0), "-2147483648", I},
                      {n(1), LEX_LSHIFT, nan, "1", I},
                      {n(1), LEX_LSHIFT, inf, "1", I},
                      {d(-1.5), LEX_RSHIFTU, n(0), "4294967295", D},
                      {d(4294967297.0), LEX_RSHIFTU, n(0), "1", I},
                  });
    struct Unary
    {
        CScriptNumber operand;
        const char* text;
    };
    // The complement of NaN stays NaN, while infinity counts as 0 and gives -1. 1e300 first
    // becomes -2147483648, whose complement is 2147483647.
    for (const Unary& row : {Unary{CScriptNumber::notANumber(), "NaN"}, Unary{CScriptNumber::infinity(1), "-1"},
                             Unary{CScriptNumber(1e300), "2147483647"}, Unary{CScriptNumber(5), "-6"},
                             Unary{CScriptNumber::negativeZero(), "-1"}})
        EXPECT_EQ(numberToText(row.operand.complement(), 10), row.text);
}

// Null adds an empty text in a concatenation, but undefined adds its name. "10" < 9 compares as
// numbers and is false, where a text comparison with "9" would be true. Texts compare by unsigned
// bytes: 0xC3 is 195 and lies above "a" at 97, but as a signed char it would be -61 and lie below.
TEST_F(ScriptOperators, TextsAndEquality)
{
    // Two objects with equal, empty contents, so the rows below show that equality goes by
    // identity.
    CScriptVarPtr o1 = newObjectVar(&engine);
    CScriptVarPtr o2 = newObjectVar(&engine);
    check(engine, {
                      {s("a"), '+', null, "a", B},
                      {null, '+', s("a"), "a", B},
                      {s("a"), '+', undefined, "aundefined", B},
                      {n(1), '+', s("2"), "12", B},
                      {s("6"), '*', s("2"), "12", I},
                      {s("10"), '<', n(9), "false", B},
                      {s("ab"), '<', s("abc"), "true", B},
                      {s("abc"), '<', s("abd"), "true", B},
                      {s("b"), '>', s("a"), "true", B},
                      {s("\xC3"), '>', s("a"), "true", B},
                      {s("6"), LEX_EQUAL, n(6), "true", B},
                      {null, LEX_EQUAL, undefined, "true", B},
                      {null, LEX_EQUAL, n(0), "true", B},
                      {null, LEX_LEQUAL, null, "false", B},
                      {nan, LEX_EQUAL, nan, "false", B},
                      {nan, LEX_NEQUAL, nan, "true", B},
                      {nan, LEX_LEQUAL, n(1), "false", B},
                      {negZero, LEX_EQUAL, n(0), "true", B},
                      {n(1), LEX_TYPEEQUAL, s("1"), "false", B},
                      {n(1), LEX_NTYPEEQUAL, s("1"), "true", B},
                      {n(1), LEX_NTYPEEQUAL, n(2), "true", B},
                      {n(2), LEX_NTYPEEQUAL, n(2), "false", B},
                      {o1, LEX_EQUAL, o2, "false", B},
                      {o1, LEX_TYPEEQUAL, o2, "false", B},
                      {o1, LEX_TYPEEQUAL, o1, "true", B},
                      {inf, '>', d(1e300), "true", B},
                      {engine.negativeInfinityValue, '<', inf, "true", B},
                  });
}
} // namespace script_operators_test
