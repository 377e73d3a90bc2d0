// The Math library: results with their number kinds, the special cases of
// NaN, the infinities and the zeros, the constants and the random draw.

#include "LibraryCaller.h"
#include "ScriptTestEngine.h"

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/ScriptRandom.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

// One row of a results table. The arguments are script literals held as text, so "'-7'" passes a
// string while "-7" passes a number, and an empty list calls the function with no arguments at
// all.
struct MathCase
{
    const char* function;
    std::vector<std::string> arguments;
    // Holds the number kind as well as the value: "Int 3" and "Double 3" would be different
    // results. NaN, the infinities and negative zero stand without a kind word, which keeps "-0"
    // apart from "Int 0".
    const char* expected;
};

// Natives called directly through `caller`, and script texts run by `script`,
// each on an engine with the libraries.
class ScriptMath : public ::testing::Test
{
protected:
    // Each row calls Math[function] with its arguments.
    void expectRows(const std::vector<MathCase>& rows)
    {
        // EXPECT_EQ does not leave the loop, so one failing row still lets the rows after it run
        // and report.
        for (const MathCase& row : rows)
        {
            // The call text serves the failure message alone. It stays open here, and the message
            // adds the closing parenthesis.
            std::string call = std::string(row.function) + "(";
            for (std::size_t i = 0; i < row.arguments.size(); ++i)
                call += (i ? ", " : "") + row.arguments[i];
            EXPECT_EQ(caller.call(caller.global("Math"), row.function, "undefined", row.arguments), row.expected)
                << call << ")";
        }
    }

    // The two members are separate engines, so a variable made by a script is not visible to the
    // direct calls. GoogleTest builds a new fixture for each test, hence nothing carries over from
    // one test to the next.
    LibraryCaller caller;
    ScriptTestEngine script;
};

}  // namespace

// A whole result comes back as an integer: cos of pi is exactly -1 as a double and is expected as
// "Int -1". The infinity rows for cos, sin, tan and acos expect an infinity where the C library
// gives NaN, so a plain forward to the C functions fails them. In atan2 the signs of the zeros
// choose the result: (0, -0) gives pi, (-0, -0) gives minus pi and (0, 0) gives 0.
TEST_F(ScriptMath, TrigonometricFunctions)
{
    expectRows({
        {"cos", {"0"}, "Int 1"},
        {"cos", {"-0"}, "Int 1"},
        {"cos", {"Infinity"}, "Infinity"},
        {"cos", {"3.141592653589793"}, "Int -1"},
        {"sin", {"-0"}, "-0"},
        {"sin", {"-Infinity"}, "-Infinity"},
        {"sin", {"NaN"}, "NaN"},
        {"sin", {"'x'"}, "NaN"},
        {"tan", {"-0"}, "-0"},
        {"tan", {"Infinity"}, "Infinity"},
        {"acos", {"1"}, "Int 0"},
        {"acos", {"2"}, "NaN"},
        {"acos", {"-1"}, "Double 3.141592653589793"},
        {"acos", {"Infinity"}, "Infinity"},
        {"asin", {"Infinity"}, "NaN"},
        {"asin", {"-0"}, "-0"},
        {"atan", {"Infinity"}, "Double 1.5707963267948966"},
        {"atan", {"-Infinity"}, "Double -1.5707963267948966"},
        {"atan", {"-0"}, "-0"},
        {"atan2", {"0", "-0"}, "Double 3.141592653589793"},
        {"atan2", {"-0", "0"}, "-0"},
        {"atan2", {"-0", "-0"}, "Double -3.141592653589793"},
        {"atan2", {"0", "0"}, "Int 0"},
        {"atan2", {"1", "0"}, "Double 1.5707963267948966"},
        {"atan2", {"Infinity", "-Infinity"}, "Double 2.356194490192345"},
        {"atan2", {"-Infinity", "Infinity"}, "Double -0.7853981633974483"},
        {"atan2", {"-1", "-Infinity"}, "Double -3.141592653589793"},
        {"atan2", {"1", "Infinity"}, "Int 0"},
        {"atan2", {"NaN", "1"}, "NaN"},
        {"atan2", {"1", "1"}, "Double 0.7853981633974483"},
    });
}

// acosh has no real result below 1, so 0.5 and -2 give NaN, but negative infinity is expected to
// pass through. sinh(1000) is about 1e434, beyond the largest double, and so becomes Infinity.
TEST_F(ScriptMath, HyperbolicFunctions)
{
    expectRows({
        {"acosh", {"-Infinity"}, "-Infinity"},
        {"acosh", {"0.5"}, "NaN"},
        {"acosh", {"1"}, "Int 0"},
        {"acosh", {"-2"}, "NaN"},
        {"tanh", {"-Infinity"}, "Int -1"},
        {"tanh", {"-0"}, "-0"},
        {"atanh", {"1"}, "Infinity"},
        {"atanh", {"-1"}, "-Infinity"},
        {"atanh", {"-2"}, "NaN"},
        {"cosh", {"-Infinity"}, "Infinity"},
        {"cosh", {"0"}, "Int 1"},
        {"sinh", {"-Infinity"}, "-Infinity"},
        {"sinh", {"1000"}, "Infinity"},
        {"asinh", {"-Infinity"}, "-Infinity"},
    });
}

// The sqr rows sit around the int32 limit: 46341 * 46341 is 2147488281, which is 4634 above
// 2147483647, so the product must move to a double instead of wrapping. Squaring -0 multiplies two
// negative signs and gives plain 0, while sqrt keeps the sign of -0.
TEST_F(ScriptMath, LogarithmsExponentAndRoots)
{
    expectRows({
        {"log", {"0"}, "-Infinity"},
        {"log", {"-0"}, "-Infinity"},
        {"log", {"-1"}, "NaN"},
        {"log", {"-Infinity"}, "NaN"},
        {"log", {"Infinity"}, "Infinity"},
        {"log", {"1"}, "Int 0"},
        {"log10", {"1000"}, "Int 3"},
        {"log10", {"-0"}, "-Infinity"},
        {"exp", {"-Infinity"}, "Int 0"},
        {"exp", {"0"}, "Int 1"},
        {"exp", {"Infinity"}, "Infinity"},
        {"sqrt", {"-0"}, "-0"},
        {"sqrt", {"-4"}, "NaN"},
        {"sqrt", {"-Infinity"}, "NaN"},
        {"sqrt", {"16"}, "Int 4"},
        {"sqrt", {"2"}, "Double 1.4142135623730951"},
        {"sqr", {"46341"}, "Double 2147488281"},
        {"sqr", {"3"}, "Int 9"},
        {"sqr", {"-0"}, "Int 0"},
        {"sqr", {"-Infinity"}, "Infinity"},
    });
}

// Halves round upwards, as floor(x + 0.5) does: 2.5 gives 3 and -2.5 gives -2. The same sum
// explains 0.49999999999999994, because adding 0.5 to it rounds to exactly 1.0 in double
// arithmetic. A negative input that rounds to zero keeps its sign, so -0.2 gives -0. The absolute
// value of -2147483648 does not fit int32 and becomes a double, and 1e20 stays one for the same
// reason.
TEST_F(ScriptMath, RoundingAbsoluteValueAndSign)
{
    expectRows({
        {"abs", {"-2147483648"}, "Double 2147483648"},
        {"abs", {"-0"}, "Int 0"},
        {"abs", {"-Infinity"}, "Infinity"},
        {"abs", {"-1.5"}, "Double 1.5"},
        {"round", {"2.5"}, "Int 3"},
        {"round", {"-2.5"}, "Int -2"},
        {"round", {"-0.2"}, "-0"},
        {"round", {"-0.5"}, "-0"},
        {"round", {"0.49999999999999994"}, "Int 1"},
        {"round", {"7"}, "Int 7"},
        {"round", {"1e20"}, "Double 1e+20"},
        {"ceil", {"-0.5"}, "-0"},
        {"ceil", {"1.2"}, "Int 2"},
        {"floor", {"1e20"}, "Double 1e+20"},
        {"floor", {"-1.5"}, "Int -2"},
        {"floor", {"-0"}, "-0"},
        {"sign", {"-0"}, "Int 0"},
        {"sign", {"-Infinity"}, "Int -1"},
        {"sign", {"NaN"}, "NaN"},
        {"sign", {"0.5"}, "Int 1"},
        {"toDegrees", {"3.141592653589793"}, "Int 180"},
        {"toDegrees", {"-0"}, "-0"},
        {"toRadians", {"180"}, "Double 3.141592653589793"},
        {"toRadians", {"-Infinity"}, "-Infinity"},
    });
}

// With no arguments min and max return the value that any number would replace. The two zeros
// compare as equal and the earlier argument stays, so max(-0, 0) is -0 and min(0, -0) is 0. range
// takes a value, a lower and an upper bound: -1 is raised to 0 and 11 lowered to 10 for the bounds
// 0 and 10. Reversed bounds or a missing one give NaN.
TEST_F(ScriptMath, MinMaxAndRange)
{
    expectRows({
        {"min", {}, "Infinity"},
        {"max", {}, "-Infinity"},
        {"max", {"1", "5", "3"}, "Int 5"},
        {"min", {"1", "-5", "'-7'"}, "Int -7"},
        {"max", {"-0", "0"}, "-0"},
        {"min", {"0", "-0"}, "Int 0"},
        {"max", {"1", "NaN", "3"}, "NaN"},
        {"range", {"5", "0", "10"}, "Int 5"},
        {"range", {"-1", "0", "10"}, "Int 0"},
        {"range", {"11", "0", "10"}, "Int 10"},
        {"range", {"5", "10", "0"}, "NaN"},
        {"range", {"NaN", "0", "10"}, "NaN"},
        {"range", {"5", "0"}, "NaN"},
    });
}

// A base of 1 or -1 with an infinite exponent, and 1 with NaN, must give NaN, whereas the C
// library's pow returns 1 there, so these cases need handling of their own. For a base of -0 or
// -Infinity an odd whole exponent keeps the sign and an even one drops it: -Infinity to the power
// -3 is -0, to the power -2 it is 0.
TEST_F(ScriptMath, Powers)
{
    expectRows({
        {"pow", {"2", "10"}, "Int 1024"},
        {"pow", {"NaN", "0"}, "Int 1"},
        {"pow", {"NaN", "-0"}, "Int 1"},
        {"pow", {"NaN", "1"}, "NaN"},
        {"pow", {"1", "NaN"}, "NaN"},
        {"pow", {"-0", "1"}, "-0"},
        {"pow", {"-8", "0.3333333333333333"}, "NaN"},
        {"pow", {"2", "0.5"}, "Double 1.4142135623730951"},
        {"pow", {"1", "Infinity"}, "NaN"},
        {"pow", {"-1", "-Infinity"}, "NaN"},
        {"pow", {"0.5", "-Infinity"}, "Infinity"},
        {"pow", {"0.5", "Infinity"}, "Int 0"},
        {"pow", {"-3", "Infinity"}, "Infinity"},
        {"pow", {"3", "-Infinity"}, "Int 0"},
        {"pow", {"Infinity", "-1"}, "Int 0"},
        {"pow", {"Infinity", "0.5"}, "Infinity"},
        {"pow", {"-Infinity", "3"}, "-Infinity"},
        {"pow", {"-Infinity", "2"}, "Infinity"},
        {"pow", {"-Infinity", "-3"}, "-0"},
        {"pow", {"-Infinity", "-2"}, "Int 0"},
        {"pow", {"0", "-1"}, "Infinity"},
        {"pow", {"0", "2"}, "Int 0"},
        {"pow", {"-0", "-3"}, "-Infinity"},
        {"pow", {"-0", "-2"}, "Infinity"},
        {"pow", {"-0", "3"}, "-0"},
        {"pow", {"-0", "2"}, "Int 0"},
    });
}

TEST_F(ScriptMath, ConstantsAreReadOnlyAndHidden)
{
    CScriptVarPtr math = caller.global("Math");
    const struct
    {
        const char* name;
        const char* expected;
    } constants[] = {
        {"LN2", "Double 0.6931471805599453"},     {"LN10", "Double 2.302585092994046"},
        {"LOG2E", "Double 1.4426950408889634"},   {"LOG10E", "Double 0.4342944819032518"},
        {"SQRT1_2", "Double 0.7071067811865476"}, {"SQRT2", "Double 1.4142135623730951"},
        {"PI", "Double 3.141592653589793"},       {"E", "Double 2.718281828459045"},
    };
    for (const auto& constant : constants)
    {
        CScriptVarEntryPtr entry = math->findChild(constant.name);
        // Stops the test on a missing constant, because the next two lines dereference the entry.
        ASSERT_TRUE(entry) << constant.name;
        EXPECT_EQ(describeValue(entry->value), constant.expected) << constant.name;
        // Compares the whole flag word, so an extra flag that made the constant writable or
        // enumerable would fail here too.
        EXPECT_EQ(entry->flags, SCRIPTVARENTRY_CONFIGURABLE) << constant.name;
    }
    EXPECT_EQ(caller.engine.rootScope->findChild("Math")->flags, 0);
    EXPECT_EQ(math->findChild("atan2")->flags, SCRIPTVARENTRY_NATIVEDEFAULT);

    // Thirty functions and eight constants, none of them enumerable.
    std::set<std::string> all;
    math->keys(all, false, 0);
    // The full key list may also hold this link to the prototype, which is not part of the
    // library's own count.
    all.erase("__proto__");
    // The exact count makes an added or removed member show up, so it has to change together with
    // the library.
    EXPECT_EQ(all.size(), 38u);
    std::set<std::string> enumerable;
    math->keys(enumerable, true, 0);
    EXPECT_TRUE(enumerable.empty());
}

TEST_F(ScriptMath, MinAndMaxStopConvertingAtTheFirstNaN)
{
    int conversions = 0;
    // The lambda captures nothing and reaches its counter through the data pointer given at
    // registration. The counter therefore has to outlive each call that can convert x.
    auto countingValueOf = [](const CScriptVarScopeFncPtr& scope, void* data) {
        ++*static_cast<int*>(data);
        scope->setResult(newNumberVar(scope->getContext(), CScriptNumber(2)));
    };
    CScriptVarPtr x = newObjectVar(&caller.engine);
    x->addChild("valueOf", newNativeCallbackVar(&caller.engine, countingValueOf, &conversions));
    CTinyJS& engine = caller.engine;
    CScriptVarPtr math = caller.global("Math");
    auto number = [&](double v) { return newNumberVar(&engine, CScriptNumber(v)); };

    // The NaN in second place settles the result, so x in third place is not converted and the
    // counter stays at 0.
    EXPECT_EQ(caller.call(math, "max", engine.undefinedValue, {number(1), engine.nanValue, x}), "NaN");
    EXPECT_EQ(conversions, 0);
    // Without the NaN, x is converted once and its 2 beats the 1. This also proves that the
    // callback is connected, without which the zero count above would mean nothing.
    EXPECT_EQ(caller.call(math, "max", engine.undefinedValue, {number(1), x}), "Int 2");
    EXPECT_EQ(conversions, 1);

    // An exception from a conversion passes through unchanged.
    auto throwingValueOf = [](const CScriptVarScopeFncPtr& scope, void*) {
        scope->throwScriptError(RangeError, "no number here");
    };
    CScriptVarPtr bad = newObjectVar(&engine);
    bad->addChild("valueOf", newNativeCallbackVar(&engine, throwingValueOf, nullptr));
    // The first argument throws before x has its turn, so the counter is still 1 afterwards.
    EXPECT_EQ(caller.call(math, "min", engine.undefinedValue, {bad, x}), "RangeError: no number here");
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(caller.call(math, "abs", engine.undefinedValue, {bad}), "RangeError: no number here");
}

TEST_F(ScriptMath, RandomStaysWithinZeroAndOne)
{
    CScriptVarPtr math = caller.global("Math");
    CScriptVarFunctionPtr random(math->findChild("random")->value);
    // Guards against a generator that yields nothing but the integers 0 and 1, which would pass
    // the range checks.
    bool sawFraction = false;
    for (int i = 0; i < 100000; ++i)
    {
        const CScriptNumber r = caller.engine.callFunctionChecked(random, {}, caller.engine.undefinedValue)
                                    ->toScriptNumber();
        // Both ends are possible draws and arrive as integers, so either kind is accepted. The
        // assertions end the test at the first bad draw instead of reporting up to 100000 of them.
        ASSERT_TRUE(r.isInt() || r.isDouble()) << describeValue(newNumberVar(&caller.engine, r));
        ASSERT_GE(r.toDouble(), 0.0);
        ASSERT_LE(r.toDouble(), 1.0);
        sawFraction = sawFraction || r.isDouble();
    }
    EXPECT_TRUE(sawFraction);
}

TEST_F(ScriptMath, RandomEndsAreIntegers)
{
    // The replaced draw is shared by the process, so the destructor takes it out again on any way
    // out of the test.
    struct RestoreDraw
    {
        ~RestoreDraw() { ScriptRandom::setDraw(nullptr); }
    } restore;
    CScriptVarPtr math = caller.global("Math");
    const struct
    {
        int draw;
        // The last row expects 16384 / 32767 = 0.500015259254738, so it ties the test to a
        // division by 32767. The ends divide to whole numbers and become integers.
        const char* expected;
    } rows[] = {{0, "Int 0"}, {ScriptRandom::kMaximum, "Int 1"}, {16384, "Double 0.500015259254738"}};
    for (const auto& row : rows)
    {
        // The lambda refers to the current row, so it must not be called after the loop. The next
        // pass or the destructor of restore replaces it in time.
        ScriptRandom::setDraw([&row] { return row.draw; });
        EXPECT_EQ(caller.call(math, "random", "undefined", {}), row.expected) << row.draw;
    }
}

TEST_F(ScriptMath, FromScripts)
{
    const struct
    {
        const char* code;
        const char* expected;
    } rows[] = {
        {"Math.cos(0)", "Int 1"},
        {"Math.toDegrees(Math.PI)", "Int 180"},
        {"Math.round(0.49999999999999994)", "Int 1"},
        {"Math.sqr(46341)", "Double 2147488281"},
        {"Math.max(-0, 0)", "-0"},
        {"Math.pow(2, 10)", "Int 1024"},
        // Read-only constants and functions, none of them enumerable.
        {"Math.PI = 3; Math.PI", "Double 3.141592653589793"},
        {"Object.keys(Math).length", "Int 0"},
        {"var listed = 0; for (var name in Math) listed++; listed", "Int 0"},
        {"var converted = false; var x = { valueOf: function() { converted = true; return 2; } };"
         "Math.max(1, NaN, x)",
         "NaN"},
        {"converted", "false"},
        {"Math.max(1, x) + (converted ? 10 : 0)", "Int 12"},
    };
    // The rows share one engine and depend on their order: the row that defines x and converted
    // must run before the two that read them. There, converted is still false because max stopped
    // at NaN. Then max(1, x) gives 2 and sets converted before the right side is read, which makes
    // 12.
    for (const auto& row : rows)
        EXPECT_EQ(describeValue(script.value(row.code)), row.expected) << row.code;
}
