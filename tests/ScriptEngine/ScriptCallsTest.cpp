// Script functions, closures and construction; statements and control flow;
// uncaught throws; and the recursion limit.

#include "ScriptTestEngine.h"

#include "ScriptEngine/FixedSizeObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// A native that makes a bound function: bind(target, thisValue, arguments...).
void nativeBind(const CScriptVarScopeFncPtr& scope, void*)
{
    std::vector<CScriptVarPtr> arguments;
    // The native is declared with two parameters, so the values to bind ahead are the extra
    // arguments from index 2 on, read by position.
    for (int i = 2; i < scope->argumentCount(); ++i)
        arguments.push_back(scope->argumentAt(i));
    scope->setResult(new CScriptVarFunctionBounded(CScriptVarFunctionPtr(scope->argumentAt(0)), scope->argumentAt(1),
                                                   arguments));
}

// A native that calls its argument back: callBack(function).
void nativeCallBack(const CScriptVarScopeFncPtr& scope, void*)
{
    CTinyJS* engine = scope->getContext();
    // Enters the script again from native code, so a script function that passes itself to
    // callBack nests script and native calls in turn.
    scope->setResult(engine->callFunctionChecked(CScriptVarFunctionPtr(scope->argumentAt(0)), {},
                                                 engine->undefinedValue));
}

}  // namespace

// A plain call inherits the caller's this: g called inside o.m sees o and gives 7, while g called
// at the top level sees the root object and gives 3. Of two parameters with the same name the last
// one wins, and the name of a function expression is known only inside its own body. "1313" is a =
// 1, three arguments, the first argument 1 and the third argument 3.
TEST(ScriptCalls, ArgumentsNamesAndThis)
{
    ScriptTestEngine::checkRows({
        {"function f(a, b) { return arguments.length + ',' + typeof b + ',' + arguments[1]; } f(1)",
         "1,undefined,undefined"},
        {"function f(a) { return '' + a + arguments.length + arguments[0] + arguments[2]; } f(1, 2, 3)", "1313"},
        {"function f(a, a) { return a; } f(1, 2)", "2"},
        {"var f = function g(n) { return n ? n * g(n - 1) : 1; }; f(5)", "120"},
        {"var f = function g() {}; typeof g", "ReferenceError: g is not defined"},
        {"typeof function h() {}", "function"},
        {"var o = {v: 7, m: function() { function g() { return this.v; } return g(); }}; o.m()", "7"},
        {"var v = 3; function g() { return this.v; } g()", "3"},
        {"var c = (function() { var n = 0; return function() { return ++n; }; })(); c(); c()", "2"},
        {"function f() { return; } typeof f()", "undefined"},
        {"function f() {} f.length + ',' + (function(a, b) {}).length", "0,2"},
        {"function f(x) x * 2; f(4)", "8"},
        {"function f(x) x * 2;\nf(4) + 1", "9"},
        {"function outer() { var x = 'in'; return function() { return x; }; } var x = 'out'; outer()()", "in"},
        {"function f() { return g(); function g() { return 'hoisted'; } } f()", "hoisted"},
        {"var o = {n: 1, inc: function() { this.n++; return this; }}; o.inc().inc().n", "3"},
    });
}

// An object returned by the constructor replaces the new one, while a returned number is ignored.
// The TypeError names the last part of the called expression, such as k for o.k, and has an empty
// name for a literal, hence the two spaces in that row.
TEST(ScriptCalls, Construction)
{
    ScriptTestEngine::checkRows({
        {"function F() { this.x = 1; } var o = new F(); o.x + ',' + (o instanceof F)", "1,true"},
        {"function F() { this.x = 1; } F.prototype.get = function() { return this.x; }; new F().get()", "1"},
        {"function G() { return {y: 2}; } new G().y", "2"},
        {"function H() { return 3; } var h = new H; typeof h + (h instanceof H)", "objecttrue"},
        {"new 5", "TypeError:  is not a constructor"},
        {"var o = {}; new o.k()", "TypeError: k is not a constructor"},
        {"var n = 1; new n", "TypeError: n is not a constructor"},
        {"var a = {b: {C: function(v) { this.v = v; }}}; new a.b.C(4).v", "4"},
    });

    ScriptTestEngine script;
    script.engine.addNative("function bind(f, t)", nativeBind, nullptr);
    // Construction through a bound function keeps the bound argument but not the bound this: s is
    // 1 + 2 = 3, and tag is undefined because this is the new object.
    EXPECT_EQ(script.run("function K(a, b) { this.s = a + b; this.t = this.tag; }"
                         "var bound = {tag: 'bound'}; var BK = bind(K, bound, 1);"
                         "var k = new BK(2); k.s + ',' + k.t + ',' + (k instanceof BK)"),
              "3,undefined,true");
    // Called without new, the same function writes to the bound object: s is 1 + 5 = 6 and t is
    // its own tag. It relies on the variables left in the engine by the script before.
    EXPECT_EQ(script.run("BK(5); bound.s + bound.t"), "6bound");
}

TEST(ScriptCalls, CompiledFunctions)
{
    ScriptTestEngine script;
    CTinyJS& engine = script.engine;
    CScriptVarFunctionPtr add(engine.compileFunction("a, b", "return a + b")->value);
    ASSERT_TRUE(add);
    EXPECT_EQ(engine.callFunctionChecked(add, {newNumberVar(&engine, CScriptNumber(2)),
                                               newNumberVar(&engine, CScriptNumber(3))},
                                         engine.undefinedValue)
                  ->toText(),
              "5");
    EXPECT_FALSE(add->findChild("__function_closure__"));

    CScriptVarFunctionPtr broken(engine.compileFunction("", "\n  return q")->value);
    try
    {
        engine.callFunctionChecked(broken, {}, engine.undefinedValue);
        ADD_FAILURE() << "no error";
    }
    catch (CScriptException* e)
    {
        std::unique_ptr<CScriptException> owned(e);
        EXPECT_EQ(e->toString(), "ReferenceError: q is not defined at Line:2 Column:10");
    }

    // The texts must make exactly one function.
    for (const auto& texts : std::vector<std::pair<const char*, const char*>>{
             {"a", "return +"}, {"", "}; x = 1; function y() {"}, {"a) { }, (b", ""}})
    {
        // The first pair is a plain syntax error. The second closes the body early to add an
        // assignment and another function, and the third closes the parameter list early and opens
        // a second one. The last two have brackets that would match again once put between those
        // of a function, so a check of balance alone would let them pass.
        try
        {
            engine.compileFunction(texts.first, texts.second);
            ADD_FAILURE() << texts.second;
        }
        catch (CScriptException* e)
        {
            std::unique_ptr<CScriptException> owned(e);
            EXPECT_EQ(e->errorType, SyntaxError) << texts.second;
        }
    }
    // The refused text with x = 1 must not have run in part either.
    EXPECT_EQ(script.run("typeof x"), "ReferenceError: x is not defined");
}

// A write to a property with only a getter is ignored. An inherited setter runs with the written
// object as this, so seen lands on o and not on p. A gap in a pattern skips one element: [x, , y]
// takes 1 and 3 from [1, 2, 3], which gives 4.
TEST(ScriptCalls, AccessorsAndDestructuringParameters)
{
    ScriptTestEngine::checkRows({
        {"var o = {v: 2, get d() { return this.v * 2; }, set d(x) { this.v = x; }}; o.d = 5; o.d + ',' + o.v",
         "10,5"},
        {"var o = {get d() { return 1; }}; o.d = 5; o.d", "1"},
        {"var p = {set d(x) { this.seen = x; }}; var o = {}; o.__proto__ = p; o.d = 4; o.seen + ',' + p.seen",
         "4,undefined"},
        {"function f({a, b}) { return a + b; } f({a: 1, b: 2})", "3"},
        {"function f({a, b}) { return typeof b; } f({a: 1})", "undefined"},
        {"function f([x, , y]) { return x + y; } f([1, 2, 3])", "4"},
        {"function f({a: [p, q], b: {c}}) { return p + q + c; } f({a: [1, 2], b: {c: 3}})", "6"},
        {"var [a, , b] = [1, 2, 3], {c} = {c: 4}; a + b + c", "8"},
    });
}

// Inside a switch, break leaves the switch but continue goes on with the loop around it. In the
// row that gives "0one.2", the values 0 and 2 take the default and skip the dot, and only 1
// reaches it. The loop with two counters adds 10 + 8 + 6 + 4 + 2 = 30 and stops when both are 5.
TEST(ScriptStatements, Jumps)
{
    ScriptTestEngine::checkRows({
        {"var s = ''; outer: for (var i = 0; i < 3; i++) { for (var j = 0; j < 3; j++) {"
         " if (j == 1) continue outer; if (i == 2) break outer; s += i + '' + j + ' '; } } s",
         "00 10 "},
        {"var s = ''; for (var i = 0; i < 3; i++) { switch (i) { case 1: s += 'one'; break;"
         " default: s += i; continue; } s += '.'; } s",
         "0one.2"},
        {"var s = 'a'; b: { s += 'b'; break b; s += 'c'; } s + 'd'", "abd"},
        {"var n = 0; while (true) { if (++n > 4) break; } n", "5"},
        {"var n = 0; do { n++; } while (n < 3); n", "3"},
        {"var n = 0; do n++; while (false); n", "1"},
        {"var s = ''; a: b: for (var i = 0; i < 3; i++) { for (;;) { s += i; continue a; } } s", "012"},
        {"var n = 0; for (;;) { if (n++ == 2) break; } n", "3"},
        {"var s = 0; for (var i = 0, j = 10; i < j; i++, j--) s += j - i; s", "30"},
        {"if (0) 'a'; else if (1) 'b'; else 'c'", "b"},
        {"var o = {k: 1}; with (o) { k = 2; } o.k", "2"},
    });
}

// A return or throw in finally replaces the pending return, and an empty finally keeps it.
// Conditional catch clauses are tried in order, and a value that none of them accepts goes on to
// the next try or to the host. The catch variable is separate from an outer variable of the same
// name.
TEST(ScriptStatements, TryAndFinally)
{
    ScriptTestEngine::checkRows({
        {"function f() { try { return 1; } finally { return 2; } } f()", "2"},
        {"function f() { try { return 1; } finally { throw 3; } } try { f(); } catch (e) { 'caught ' + e }",
         "caught 3"},
        {"function f() { try { return 1; } finally { } } f()", "1"},
        {"var s = ''; try { throw 2; } catch (e if e == 1) { s = 'one'; } catch (e if e == 2) { s = 'two'; }"
         " catch (e) { s = 'other'; } s",
         "two"},
        {"try { try { throw 3; } catch (e if e == 1) { } catch (e if e == 2) { } } catch (x) { 'outer ' + x }",
         "outer 3"},
        {"try { throw 3; } catch (e if e == 1) { }", "Error: uncaught exception: '3'"},
        {"var s = ''; try { s += 'a'; throw 1; s += 'b'; } catch (e) { s += 'c'; } finally { s += 'd'; } s",
         "acd"},
        {"try { undefinedName; } catch (e) { e.name + ': ' + e.message }", "ReferenceError: undefinedName is not defined"},
        {"try { null.x; } catch ({message}) { message }", " is null"},
        {"try { try { throw 1; } catch (e) { throw 2; } } catch (e) { e }", "2"},
        {"var e = 'outer'; try { throw 'inner'; } catch (e) { } e", "outer"},
    });
}

// default stands between the cases but is taken only when none matches: f(5) starts there and
// falls into case 2, giving "db", while f(1) falls through it and gives "adb". Cases compare
// strictly, so '1' does not match 1. The closures made in the loop share one i and see its final
// 3. In let (a = a + 1, b = a) both initialisers read the outer a, so b is 1.
TEST(ScriptStatements, SwitchesAndDeclarations)
{
    ScriptTestEngine::checkRows({
        {"function f(v) { var s = ''; switch (v) { case 1: s += 'a'; default: s += 'd'; case 2: s += 'b'; break;"
         " case 3: s += 'c'; } return s; } f(1) + ',' + f(2) + ',' + f(5) + ',' + f(3)",
         "adb,b,db,c"},
        {"var r = 0; switch (9) { case 1: r = 1; } r", "0"},
        {"switch ('1') { case 1: 'number'; break; case '1': 'text'; }", "text"},
        {"var fs = []; for (let i = 0; i < 3; i++) fs[i] = function() { return i; }; '' + fs[0]() + fs[1]() + fs[2]()",
         "333"},
        {"function f() { { const c = 1; } c = 5; return c; } f()", "1"},
        {"const k = 2; k = 3; k++; k", "2"},
        {"var x = 1; var x; x", "1"},
        {"var x = 1; { function x() {} } typeof x", "function"},
        {"function x() {} var x = 1; typeof x", "number"},
        {"let a = 1; { let a = 2; } a", "1"},
        {"var a = 1; let (a = a + 1, b = a) { a + ',' + b }", "2,1"},
        {"var a = 5; let (a = 1) a + 1", "2"},
        {"var v = 'g'; function f() { var v = 'l'; return v; } f() + v", "lg"},
        {"function f() { w = 'global'; } f(); w", "global"},
    });
}

// A value thrown outside any try is wrapped with the position of the throw, even if it is an Error
// object. An Error that passes through a try without a catch reaches the host under its own type
// and message, while a plain value is still wrapped.
TEST(ScriptStatements, UncaughtThrows)
{
    ScriptTestEngine script;
    EXPECT_EQ(script.failure("throw 5"), "Error: uncaught exception: '5' at Line:1 Column:1");
    EXPECT_EQ(script.failure("\n  throw new Error('boom')", "t.js"),
              "Error: uncaught exception: 'Error: boom' at Line:2 Column:3 in t.js");
    EXPECT_EQ(script.failure("try { throw new TypeError('bad'); } finally { }"), "TypeError: bad");
    EXPECT_EQ(script.failure("try { throw 'x'; } finally { }"), "Error: uncaught exception: 'x' at Line:1 Column:7");
    // The invalid assignment is refused while the script is parsed, so the catch in it never gets
    // a chance and ran is never declared, as the next check shows.
    EXPECT_EQ(script.run("var ran = 1; try { 1 = 2; } catch (e) { }"),
              "ReferenceError: invalid assignment left-hand side");
    EXPECT_EQ(script.run("typeof ran"), "ReferenceError: ran is not defined");
    EXPECT_EQ(script.run("var after = 2; after"), "2");
}

TEST(ScriptRecursion, RunawayRecursionEndsInAnError)
{
    // Each program recurses by another path: a direct call, two functions in turn, construction, a
    // getter, valueOf, toString, a native callback and a function whose body is an expression. A
    // depth check missing on one of these paths would show up here.
    const std::vector<const char*> programs = {
        "function f() { return f(); } f()",
        "function a() { return b(); } function b() { return a(); } a()",
        "function F() { new F(); } new F()",
        "var o = { get p() { return this.p; } }; o.p",
        "var o = { valueOf: function() { return o + 1; } }; o + 1",
        "var o = { toString: function() { return 'x' + o; } }; '' + o",
        "function r() { return callBack(r); } r()",
        "var f = function(n) n + f(n + 1);\nf(0)",
    };
    for (const char* code : programs)
    {
        ScriptTestEngine::runGuarded([code]() {
            ScriptTestEngine script;
            script.engine.addNative("function callBack(f)", nativeCallBack, nullptr);
            const std::string failure = script.failure(code);
            // The 25 characters compared are just "Error: too much recursion". The position after
            // them depends on where the limit is hit.
            EXPECT_EQ(failure.substr(0, 25), "Error: too much recursion") << code << ": " << failure;
            // Inside try the error is an ordinary Error object, and the script goes on.
            EXPECT_EQ(script.run(std::string("var m; try { ") + code + "; } catch (e) { m = e.message + ' ' +"
                                 " (e instanceof Error); } m + '!'"),
                      "too much recursion true!")
                << code;
            // After two runs into the limit the engine must still run a script, so the depth has
            // to be unwound each time.
            EXPECT_EQ(script.run("'fine'"), "fine");
        });
    }
}

TEST(ScriptRecursion, CyclesOfClosuresAndScopesAreCollected)
{
    {
        ScriptTestEngine script;
        script.engine.addNative("function bind(f, t)", nativeBind, nullptr);
        // Taken after bind is added, so the native itself does not count as growth.
        const size_t before = script.liveValues();
        // Each round makes values that refer to each other: f reaches itself through its scope, b
        // binds f twice and hangs on it, and o is held by its own method and by o.self. Reference
        // counts alone would never drop to zero here.
        EXPECT_EQ(script.failure("for (var i = 0; i < 10000; i++) {"
                                 "  let k = i; var f = function() { return k + f; };"
                                 "  var b = bind(f, f); f.b = b;"
                                 "  var o = {m: function() { return o; }}; o.self = o;"
                                 "}"),
                  "");
        // The last round's values are still reachable, hence the allowance of 40. A single value
        // left over from each round would add 10000.
        EXPECT_LT(script.liveValues(), before + 40);
        EXPECT_EQ(script.report.str(), "");
    }
    // The inner block has destroyed the engine by now, and this check needs that: no list of
    // memory pools may outlive it.
    EXPECT_FALSE(fixedSizePoolListExists());
}
