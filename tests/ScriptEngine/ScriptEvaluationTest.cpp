// The run loop and expression evaluation: values and errors of expressions,
// skip mode, error positions, calls of natives, deep nesting and what a run
// leaves in memory.

#include "ScriptTestEngine.h"

#include "ScriptEngine/FixedSizeObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace script_evaluation_test
{
namespace
{

// Has to differ from the CScriptNumber kinds used in the rows, since it marks a row whose text
// alone is checked.
constexpr int NO_NUMBER = -1;

struct Row
{
    const char* code;
    const char* text;
    int kind = NO_NUMBER;  // CScriptNumber kind when the value must be a number
};

// The expected text is either the value of the last expression or the error message, because run
// reports both as text. The ASSERT leaves this function only, so a failure there skips the
// remaining rows but not the rest of the calling test.
void checkRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows)
    {
        // A fresh engine per row: names must not leak from one row to the next.
        ScriptTestEngine script;
        EXPECT_EQ(script.run(row.code), row.text) << row.code;
        if (row.kind == NO_NUMBER)
            continue;
        // This runs the code a second time in the same engine. A row with a kind therefore has to
        // give the same result twice, as "var s = '5'; s++" does by setting s again first.
        CScriptVarPointer<CScriptVarNumber> number(script.value(row.code));
        ASSERT_TRUE(number) << row.code;
        EXPECT_EQ(number->getNumber().getKind(), row.kind) << row.code;
    }
}

}  // namespace

TEST(ScriptEvaluation, LogicAndNames)
{
    // && and || yield one of their operands, not a boolean, so 1 && 2 is the number 2. In this
    // engine typeof null is "null", and typeof of an unknown name raises an error. A name made by
    // plain assignment can be deleted, one made by var cannot.
    checkRows({
        {"0 || ''", ""},
        {"1 && 2", "2", CScriptNumber::INT},
        {"0 || 'x'", "x"},
        {"null || 0 || false", "false"},
        {"typeof null", "null"},
        {"typeof x", "ReferenceError: x is not defined"},
        {"typeof {}", "object"},
        {"typeof 'a' + typeof 1 + typeof undefined", "stringnumberundefined"},
        {"delete x", "false"},
        {"x = 5; x", "5", CScriptNumber::INT},
        {"x = 5; delete x; typeof this.x", "undefined"},
        {"var v = 1; delete v", "false"},
        {"x", "ReferenceError: x is not defined"},
        {"x + 1", "ReferenceError: x is not defined"},
        {"this.x", "undefined"},
    });
}

TEST(ScriptEvaluation, Operators)
{
    // The results depend on grouping. 1 + 2 + 'a' + 1 + 2 runs from the left: 3, 3a, 3a1, 3a12. In
    // 1 | 2 ^ 3 & 1 the & gives 1, the ^ gives 3 and the | gives 3. An operand without a name
    // leaves the end of the TypeError text empty. The last rows check that an unknown name is
    // reported from different precedence levels.
    checkRows({
        {"1 + 2", "3", CScriptNumber::INT},
        {"1 / 2", "0.5", CScriptNumber::DOUBLE},
        {"2 * 3 + 4 * 5", "26"},
        {"10 - 2 - 3", "5"},
        {"2 + 3 * 4 % 5", "4"},
        {"1 + 2 + 'a' + 1 + 2", "3a12"},
        {"-'3'", "-3", CScriptNumber::INT},
        {"~5", "-6"},
        {"!0", "true"},
        {"void 1", "undefined"},
        {"1 < 2 == true", "true"},
        {"1 | 2 ^ 3 & 1", "3"},
        {"-1 >>> 28", "15"},
        {"(1, 2)", "2"},
        {"- - -1", "-1"},
        {"'k' in {k: 1}", "true"},
        {"'toString' in {}", "true"},
        {"var a = []; a instanceof Object", "true"},
        {"var a = {}; a instanceof Error", "false"},
        {"'k' in 5", "TypeError: invalid 'in' operand "},
        {"var o = {}; o instanceof {}", "TypeError: invalid 'instanceof' operand "},
        {"var o = {}; o instanceof o", "TypeError: invalid 'instanceof' operand o"},
        {"1 << y", "ReferenceError: y is not defined"},
        {"1 + y", "ReferenceError: y is not defined"},
        {"1 * y", "ReferenceError: y is not defined"},
        {"1 & y", "ReferenceError: y is not defined"},
        {"1 && y", "ReferenceError: y is not defined"},
        {"y ? 1 : 2", "ReferenceError: y is not defined"},
    });
}

TEST(ScriptEvaluation, PropertiesAndAssignment)
{
    // In ++n + n-- both sides give 2, hence 4. The assignment in c ? x : y = 1 belongs to the last
    // branch, so y changes only when c is false. The swap works because the right side is complete
    // before anything is stored. In the last row += reads the inherited 1 but writes 2 to o
    // itself, leaving p.k at 1: 2 + 1 is 3.
    checkRows({
        {"var o = {a: 1, b: {c: 2}}; o.b.c + o['a']", "3"},
        {"'abc'[1]", "b"},
        {"var o = {}; o.k += 1", "ReferenceError: k is not defined"},
        {"var o = {}; o.k = 1; o.k += 1; o.k", "2"},
        {"var a; a.b", "ReferenceError: a is undefined"},
        {"var b = null; b['c']", "ReferenceError: b is null"},
        {"var a = {}; a.b.c", "ReferenceError: b is undefined"},
        {"var o = {}; o.missing", "undefined"},
        {"var o = {}; (o.missing) === undefined", "true"},
        {"var s = '5'; s++", "5", CScriptNumber::INT},
        {"var s = '5'; s++; s", "6", CScriptNumber::INT},
        {"var n = 1; ++n + n--", "4"},
        {"var o = {}; o.n++; o.n", "NaN"},
        {"++5", "SyntaxError: invalid increment operand"},
        {"5--", "SyntaxError: invalid decrement operand"},
        {"++z", "ReferenceError: z is not defined"},
        {"a = b = 3; a + b", "6"},
        {"var n = 2; n *= 3; n -= 1; n <<= 1; n", "10"},
        {"var t = 'a'; t += 1; t", "a1"},
        {"var c = true, x = 0, y = 0; c ? x : y = 1; x + ',' + y", "0,0"},
        {"var c = false, x = 0, y = 0; c ? x : y = 1; x + ',' + y", "0,1"},
        {"var a, b; [a, b] = [1, 2]; a + b", "3"},
        {"var a, b; ({p: a, q: b} = {p: 'x', q: 'y'}); a + b", "xy"},
        {"var a = 1, b = 2; [a, b] = [b, a]; '' + a + b", "21"},
        {"var o = {}; [o.x, o['y']] = [3, 4]; o.x * o.y", "12"},
        {"undefined = 1; typeof undefined", "undefined"},
        {"var p = {k: 1}; var o = {}; o.__proto__ = p; o.k += 1; o.k + p.k", "3"},
    });
}

TEST(ScriptEvaluation, LiteralsHaveOnlyTheirElements)
{
    ScriptTestEngine script;
    CScriptVarPtr array = script.value("[1,,3]");
    ASSERT_TRUE(array->isArray());
    std::vector<std::string> names;
    // The prototype link and the length are stored as children too, so they are left out to see
    // the elements alone. The hole in the literal makes no child "1", yet it counts towards the
    // length of 3.
    for (const CScriptVarEntryPtr& child : array->getChildren())
        if (child->name != "__proto__" && child->name != "length")
            names.push_back(child->name);
    EXPECT_EQ(names, (std::vector<std::string>{"0", "2"}));
    EXPECT_EQ(array->getArrayLength(), 3u);

    // The leading empty string turns the additions into joining, so 2, 3, 5 and 2 give "2352"
    // instead of the sum 12.
    EXPECT_EQ(script.run("var o = {a: [1, {b: 2}], 'c d': 3, 4: 5}; '' + o.a[1].b + o['c d'] + o[4] + o.a.length"),
              "2352");
}

TEST(ScriptEvaluation, LoopingPrototypeChainEndsInstanceof)
{
    ScriptTestEngine script;
    CTinyJS& engine = script.engine;
    CScriptVarPtr a = newObjectVar(&engine);
    CScriptVarPtr b = newObjectVar(&engine);
    // With each object as the other's prototype the chain has no end. A search for a prototype
    // outside the loop has to notice this and give false, while a itself is still found by way of
    // b.
    a->addChildOrReplace("__proto__", b);
    b->addChildOrReplace("__proto__", a);
    engine.rootScope->addChild("a", a);
    EXPECT_EQ(script.run("a instanceof {prototype: {}}"), "false");
    EXPECT_EQ(script.run("a instanceof {prototype: a}"), "true");
    engine.rootScope->removeAllChildren();
}

TEST(ScriptEvaluation, ErrorsCarryTheirPositionAndLeaveTheEngineUsable)
{
    ScriptTestEngine script;
    EXPECT_EQ(script.failure("\n\n\n\nvar yyy = x;", "a.js"),
              "ReferenceError: x is not defined at Line:5 Column:11 in a.js");

    // Refused before anything runs.
    for (const char* code : {"ran = 1; 1 = 2", "ran = 1; (a) = 1", "ran = 1; (c ? x : y) = 1"})
    {
        // ran = 1 stands before the invalid assignment. That ran is still unknown afterwards shows
        // that the whole script was refused before its first statement ran.
        EXPECT_EQ(script.run(code), "ReferenceError: invalid assignment left-hand side") << code;
        EXPECT_EQ(script.run("typeof ran"), "ReferenceError: ran is not defined") << code;
    }
    EXPECT_EQ(script.run("1 + 1"), "2");
    EXPECT_EQ(script.run("var ok = 3; ok"), "3");
}

namespace
{

// thisValue is a counted handle to a script value, so it has to be cleared while the engine is
// alive whenever the record outlives the engine.
struct CallRecord
{
    CScriptVarPtr thisValue;
    std::vector<std::string> arguments;
    int calls = 0;
};

// Returns the running number of calls, so a script's result also tells which calls were made.
void recordCall(const CScriptVarScopeFncPtr& scope, void* userData)
{
    auto* record = static_cast<CallRecord*>(userData);
    record->thisValue = scope->parameter("this");
    record->arguments.clear();
    for (int i = 0; i < scope->argumentCount(); ++i)
        record->arguments.push_back(scope->argumentAt(i)->toText());
    ++record->calls;
    scope->setResult(newNumberVar(scope->getContext(), CScriptNumber(record->calls)));
}

}  // namespace

TEST(ScriptEvaluation, CallsOfNatives)
{
    CallRecord record;
    {
        ScriptTestEngine script;
        CTinyJS& engine = script.engine;
        engine.addNative("function f(a, b)", recordCall, &record);
        EXPECT_EQ(script.run("var o = {m: f}; o.m(1, 'two')"), "1");
        EXPECT_EQ(record.thisValue, engine.rootScope->findChild("o")->value);
        EXPECT_EQ(record.arguments, (std::vector<std::string>{"1", "two"}));
        // One call was made before, so these two return 2 and 3, which add up to 5. The record
        // keeps only the later call, f(), hence the empty arguments and the root scope as
        // this-value.
        EXPECT_EQ(script.run("f(3) + f()"), "5");
        EXPECT_EQ(record.thisValue.get(), engine.rootScope.get());
        EXPECT_TRUE(record.arguments.empty());
        // The result of a call has no name, so the message has nothing before "is not a function".
        // Compare n() below, where the name is shown.
        EXPECT_EQ(script.run("f()()"), "TypeError:  is not a function");
        EXPECT_EQ(script.run("u()"), "ReferenceError: u is undefined");
        EXPECT_EQ(script.run("(1)()"), "TypeError:  is not a function");
        EXPECT_EQ(script.run("var o = {}; o.m()"), "ReferenceError: m is undefined");
        EXPECT_EQ(script.run("var n = 1; n()"), "TypeError: n is not a function");
        // The record was declared outside the block and outlives the engine, so its handle is
        // released here first.
        record.thisValue.clear();
    }
}

TEST(ScriptEvaluation, DeepNestingEndsInAnError)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "- ";
    deep += "1";
    // In the second script n.x fails first, so the deep operand is only skipped over. The
    // recursion error has to come up there too, and must not end up as 'caught' in the script's
    // own handler.
    for (const std::string& code : {deep, "try { var n = null; n.x + " + deep + "; } catch (e) { 'caught'; }",
                                    std::string(20000, '(') + "1" + std::string(20000, ')')})
    {
        ScriptTestEngine script;
        const std::string text = script.run(code);
        EXPECT_TRUE(text == "Error: too much recursion" || text == "SyntaxError: too much recursion") << text;
        // The same engine has to run normal code again, so the nesting depth must have been
        // unwound after the error.
        EXPECT_EQ(script.run("2 * 3"), "6");
    }
    ScriptTestEngine script;
    // The last 1001 characters are 500 minus signs with their spaces and the 1. That depth is
    // allowed, and the even number of signs gives 1 again.
    EXPECT_EQ(script.run(deep.substr(deep.size() - 1001)), "1");
}

TEST(ScriptSkipMode, UntakenOperandsAreNotEvaluated)
{
    CallRecord f;
    CallRecord g;
    ScriptTestEngine script;
    script.engine.addNative("function f()", recordCall, &f);
    script.engine.addNative("function g()", recordCall, &g);
    EXPECT_EQ(script.run("false && f()"), "false");
    EXPECT_EQ(script.run("true || f()"), "true");
    // Skipping has to end at the ||: both calls are passed over, but the 7 is still evaluated.
    EXPECT_EQ(script.run("0 && f() && f() || 7"), "7");
    EXPECT_EQ(f.calls, 0);
    EXPECT_EQ(script.run("var c = true; c ? f() : g()"), "1");
    EXPECT_EQ(f.calls, 1);
    EXPECT_EQ(g.calls, 0);
    // The 1 is g's own first count; f stays at one call.
    EXPECT_EQ(script.run("c = false; c ? f() : g()"), "1");
    EXPECT_EQ(f.calls, 1);
    EXPECT_EQ(g.calls, 1);
    // After an error inside try nothing else of the statement runs.
    EXPECT_EQ(script.run("try { u(f(), g()); f(); } catch (e) { e.message }"), "u is undefined");
    // null.x fails first, so the remaining operands are skipped in each form: a plain call, an
    // array literal, an object literal and a conditional. The counts checked below would show one
    // that ran.
    EXPECT_EQ(script.run("try { null.x + f() + [f()][0] + {a: g()}.a + (f() ? f() : g()); } catch (e) { 'c' }"),
              "c");
    EXPECT_EQ(f.calls, 1);
    EXPECT_EQ(g.calls, 1);
    // Both records were declared before the engine and are destroyed after it, so their handles
    // are released here.
    f.thisValue.clear();
    g.thisValue.clear();
}

TEST(ScriptSkipMode, SemicolonsBetweenStatements)
{
    ScriptTestEngine script;
    EXPECT_EQ(script.run("1 + 1"), "2");
    // Empty statements neither fail nor replace the value of the last real one.
    EXPECT_EQ(script.run(";;; var a = 1;;;; a + 1;;"), "2");
    EXPECT_EQ(script.run("var b = 1\nb + 2"), "3");
    EXPECT_EQ(script.run(""), "undefined");
}

TEST(ScriptMemory, NothingLeftAfterTheEngine)
{
    {
        ScriptTestEngine script;
        // The scripts tie values together in different ways: objects and arrays that contain
        // themselves, a recursive function, an instance, closures and a caught error. They share
        // one engine, so later ones run on top of what earlier ones left.
        for (const char* code : {"var o = {a: [1, {b: 2}], s: 'x' + 1}; o.self = o; o.a[2] = o.a;",
                                 "var f = function(n) { return n ? n * f(n - 1) : 1; }; f(5)",
                                 "function F() { this.x = 1; } var i = new F(); i.me = i; i instanceof F",
                                 "var c = (function() { var n = 0; return function() { return ++n; }; })(); c()",
                                 "try { throw new Error('e'); } catch (e) { e.self = e; }",
                                 "for (let i = 0; i < 3; i++) { var g = function() { return i; }; }",
                                 "var x = 5; x++; typeof x + delete x"})
            EXPECT_EQ(script.failure(code), "") << code;
        EXPECT_EQ(script.report.str(), "");
    }
    // Checked only after the block, since the engine itself uses pooled objects. It also needs
    // every other pooled object in the process to be gone.
    EXPECT_FALSE(fixedSizePoolListExists());
}

TEST(ScriptMemory, LeakReportNamesValuesTheHostKeeps)
{
    ScriptTestEngine script;
    CScriptVarPtr kept = script.value("var o = {a: {}}; o.a");
    // The inner object is held by the host but can still be reached through o, so it is not
    // reported yet.
    EXPECT_EQ(script.report.str(), "");
    // Dropping o cuts the last path from the script, leaving only the host's handle. The report
    // then has one line, for the inner object; the outer one is not listed.
    EXPECT_EQ(script.failure("o = null"), "");
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(kept.get()));
    EXPECT_EQ(script.report.str(), std::string("object ") + address + "\n");
}

TEST(ScriptMemory, UnreachableCyclesAreCollected)
{
    ScriptTestEngine script;
    const size_t before = script.liveValues();
    EXPECT_EQ(script.failure("for (var i = 0; i < 10000; i++) {"
                             "  var a = {}; var b = {x: a}; a.y = b; var c = []; c[0] = c; c[1] = a;"
                             "}"),
              "");
    // Each round makes a pair of objects that refer to each other and an array that contains
    // itself, about 30000 values in all. The margin of 20 leaves room for the globals and the last
    // round's values, which are still reachable.
    EXPECT_LT(script.liveValues(), before + 20);
    EXPECT_EQ(script.report.str(), "");
}
} // namespace script_evaluation_test
