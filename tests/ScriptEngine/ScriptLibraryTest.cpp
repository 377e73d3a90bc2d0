// The complete engine as a script finds it after construction, the general
// library (trace, dump, the array functions) and the engine's JSON text form.

#include "ScriptTestEngine.h"

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CTinyJS.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

using Row = ScriptTestEngine::Row;

// Every native function reachable from the engine's roots, with the flags of
// every property that holds it (the "constructor" links aside).
struct NativeCensus
{
    // The two prototypes are roots of their own, so that their natives are counted even where no
    // path of properties leads to them from the root scope.
    explicit NativeCensus(CTinyJS& engine)
    {
        visit(engine.rootScope);
        visit(engine.generatorProto);
        visit(engine.functionProto);
    }

    // Walks the properties depth first. The flags are noted before the recursion and outside the
    // check for repeats, so a native held by several properties collects the flags of them all.
    void visit(const CScriptVarPtr& value)
    {
        // Values refer to each other in circles, such as a function and its prototype's
        // "constructor", so without this check the walk would not end.
        if (!seen.insert(value.get()).second)
            return;
        for (const CScriptVarEntryPtr& child : value->getChildren())
        {
            // A "constructor" link is left out of the flags only; the value behind it is still
            // visited below.
            if (child->value->isNative() && child->name != "constructor")
                flags[child->value.get()].insert(child->flags);
            visit(child->value);
        }
    }

    // Plain pointers that own nothing: the census is valid only as long as the engine keeps these
    // values alive.
    std::set<CScriptVar*> seen;
    // Distinct flag values per native; a set of one element means that all its properties agree.
    std::map<CScriptVar*, std::set<int>> flags;
};

// Gives "?" for a native without function data, so that the census can go on instead of following
// a null pointer.
std::string nameOf(CScriptVar* native)
{
    CScriptTokenDataFnc* data = CScriptVarFunctionPtr(native)->getFunctionData();
    return data ? data->name : std::string("?");
}

}  // namespace

// The prototype chain ends in an object that is its own __proto__, not in null, so code that walks
// the chain has to stop when a step leads nowhere new. Function.prototype shares valueOf and
// toString with Object.prototype but does not offer hasOwnProperty. MIN_VALUE is the smallest
// normal double, not the smallest denormal one. An error prototype has its own name, while its
// empty message is inherited.
TEST(ScriptConstruction, PrototypeChainsAndConstants)
{
    ScriptTestEngine::checkRows({
        {"var top = Object.prototype.__proto__; top !== Object.prototype && top.__proto__ === top", "true"},
        {"typeof Function.prototype.hasOwnProperty", "undefined"},
        {"Function.prototype.valueOf === Object.prototype.valueOf && "
         "Function.prototype.toString === Object.prototype.toString",
         "true"},
        {"Number.MIN_VALUE === 2.2250738585072014e-308", "true"},
        {"Number.MAX_VALUE === 1.7976931348623157e308", "true"},
        {"Number.POSITIVE_INFINITY === Infinity && Number.NEGATIVE_INFINITY === -Infinity", "true"},
        {"typeof Object.seel + ' ' + typeof Object.seal", "function undefined"},
        {"EvalError.prototype.message === '' && !EvalError.prototype.hasOwnProperty('message')", "true"},
        {"EvalError.prototype.hasOwnProperty('name') && EvalError.prototype.name", "EvalError"},
        {"Error.prototype.lineNumber", "-1"},
        {"typeof StopIteration", "object"},
        {"StopIteration.prototype === StopIteration.__proto__ && "
         "StopIteration.__proto__.__proto__ === Object.prototype",
         "true"},
        {"typeof JSON.parse + typeof JSON.stringify + typeof Math.abs + typeof ''.indexOf + typeof trace",
         "functionfunctionfunctionfunctionfunction"},
    });
}

// Compares the addresses of the values, not the values: NaN is unequal even to itself, and equal
// numbers could still be two separate objects.
TEST(ScriptConstruction, SharedValuesAreTheGlobalOnes)
{
    CTinyJS engine;
    CScriptVarPtr number = engine.rootScope->findChild("Number")->value;
    EXPECT_EQ(number->findChild("NaN")->value.get(), engine.rootScope->findChild("NaN")->value.get());
    EXPECT_EQ(number->findChild("POSITIVE_INFINITY")->value.get(),
              engine.rootScope->findChild("Infinity")->value.get());
    EXPECT_EQ(engine.nanValue.get(), engine.rootScope->findChild("NaN")->value.get());
}

TEST(ScriptConstruction, EveryNativeWithItsFlagsAndPrototype)
{
    CTinyJS engine;
    NativeCensus census(engine);
    // Counts distinct native functions, not properties, so an alias of an existing native leaves
    // the number alone. Adding or removing a native means changing it here.
    EXPECT_EQ(census.flags.size(), 126u);

    // Constructors and their "__constructor__" twins are held without any
    // attribute; every other native is writable and configurable only.
    const std::set<std::string> constructors = {
        "Object", "Array",     "String",     "Number",         "Boolean",     "Iterator",  "Function",
        "Error",  "EvalError", "RangeError", "ReferenceError", "SyntaxError", "TypeError"};
    const std::set<std::string> generatorMethods = {"Generator.next", "Generator.send", "Generator.close",
                                                    "Generator.throw"};
    for (const auto& [native, flags] : census.flags)
    {
        const std::string name = nameOf(native);
        // A set with a single element, so the comparison also fails when two properties hold the
        // same native with different flags.
        const std::set<int> expected = {constructors.count(name) ? 0 : SCRIPTVARENTRY_NATIVEDEFAULT};
        EXPECT_EQ(flags, expected) << name;
        // Checks both directions: the four generator methods must lack a "prototype" property, and
        // every other native must have one.
        EXPECT_EQ(!native->findChild("prototype"), generatorMethods.count(name) == 1) << name;
    }
}

TEST(ScriptConstruction, TraceAndDumpWriteToTheEngineStream)
{
    ScriptTestEngine script;
    script.run("var x = {a: 1}; trace()");
    // rfind with position 0 can match only at the start of the text, so it tests for a prefix
    // without searching the rest.
    EXPECT_EQ(script.report.str().rfind("'root' = ", 0), 0u) << script.report.str();
    // Searched for anywhere, because the root holds many other names. Each level indents by two
    // spaces: x stands at two and its member at four.
    EXPECT_NE(script.report.str().find("\n  'x' = '[object Object]' OBJECT \n    'a' = '1' INTEGER \n"),
              std::string::npos);

    // Empties the stream, since the next check looks only at its very beginning.
    script.report.str("");
    script.run("trace(5)");
    EXPECT_EQ(script.report.str().rfind("'' = '5' INTEGER \n", 0), 0u) << script.report.str();

    script.report.str("");
    // x is still there from the first run in the same engine. It is now the outermost value, so
    // its member is indented by two spaces instead of four.
    script.run("x.dump()");
    EXPECT_EQ(script.report.str().rfind("'> ' = '[object Object]' OBJECT \n  'a' = '1' INTEGER \n", 0), 0u)
        << script.report.str();
}

// The form is meant for this engine's own parser and is wider than standard JSON: NaN and
// undefined are written as words, and names stay bare unless they are empty, a keyword or no
// identifier. Members come in byte order, here "", _a$1, if, my-key. Numbers get up to 17
// significant digits, hence 0.10000000000000001 for 0.1. A getter is not called, and a function
// passed as second argument is never run.
TEST(ScriptJson, StringifyWritesTheEngineTextForm)
{
    ScriptTestEngine::checkRows({
        {"JSON.stringify({a: 1, b: [1, 'x'], c: true})",
         "{\n   a : 1,\n   b : [\n      1,\n      \"x\"\n   ],\n   c : true\n}"},
        {"JSON.stringify({})", "{\n}"},
        {"JSON.stringify([])", "[]"},
        {"JSON.stringify([1, 2])", "[\n   1,\n   2\n]"},
        {"JSON.stringify(5)", "5"},
        {"JSON.stringify('a\"b')", "\"a\\\"b\""},
        {"JSON.stringify()", "undefined"},
        {"JSON.stringify(0.1)", "0.10000000000000001"},
        {"JSON.stringify(-0)", "0"},
        {"JSON.stringify(1e21)", "1e+21"},
        {"JSON.stringify(NaN)", "NaN"},
        {"JSON.stringify({'my-key': 1, 'if': 2, _a$1: 3, '': 4})",
         "{\n   \"\" : 4,\n   _a$1 : 3,\n   \"if\" : 2,\n   \"my-key\" : 1\n}"},
        {"JSON.stringify({get a() { return 1; }})", "{\n   a : \n}"},
        {"JSON.stringify([1], function() { throw 1; })", "[\n   1\n]"},
    });
}

// An object is an error only when it turns up inside itself, at whatever depth, so the check has
// to follow the path from the outermost value down to the current one. Remembering everything
// already written would reject [o, o]. Holes in an array are written as undefined, which keeps the
// later elements at their index.
TEST(ScriptJson, OnlyARealCycleIsAnError)
{
    ScriptTestEngine::checkRows({
        {"var o = {}; o.self = o; JSON.stringify(o)", "TypeError: cyclic object value"},
        {"var a = [1]; a[1] = [a]; JSON.stringify(a)", "TypeError: cyclic object value"},
        {"var r; try { var o = {}; o.o = o; JSON.stringify(o); } catch (e) { r = e.name; } r", "TypeError"},
        // The same object twice side by side is data, not a cycle.
        {"var o = {a: 1}; JSON.stringify([o, o])", "[\n   {\n      a : 1\n   },\n   {\n      a : 1\n   }\n]"},
        {"JSON.stringify([true, true])", "[\n   true,\n   true\n]"},
        {"var a = []; a[2] = 1; JSON.stringify(a)", "[\n   undefined,\n   undefined,\n   1\n]"},
    });
}

// The parser takes what stringify writes and a little more: single quotes, bare names, arithmetic
// on literals such as (1+2), and function literals, which become functions without being called.
// Empty text gives undefined. The last row makes a round trip: the text of the parsed copy must
// equal the first text, and the tab must survive its escape.
TEST(ScriptJson, ParseReadsOneValue)
{
    ScriptTestEngine::checkRows({
        {"var v = JSON.parse(\"{a:1, 'b':[1,2]}\"); v.a + ',' + v.b[0] + v.b[1] + ',' + v.b.length", "1,12,2"},
        {"JSON.parse('(1+2)')", "3"},
        {"typeof JSON.parse('')", "undefined"},
        {"JSON.parse(\"[-5, 'x']\").join('|')", "-5|x"},
        {"JSON.parse('[undefined, NaN, -Infinity]').join(' ')", "undefined NaN -Infinity"},
        {"typeof JSON.parse('[function (a) { return a(); }]')[0]", "function"},
        {"var o = {a: [1, {b: 'x\\ty', c: null}], d: -2.5, e: true, f: 'caf\\xe9'}; var t = JSON.stringify(o); "
         "JSON.stringify(JSON.parse(t)) === t && JSON.parse(t).a[1].b",
         "x\ty"},
    });
}

// Besides calls and assignments, plain reads of a variable, `this` and member access are refused,
// even where nothing would be called. The last text holds a good value followed by a surplus
// token, which is an error as well.
TEST(ScriptJson, ParseRunsNoCode)
{
    // Each text would run code; none is evaluated, so the counter stays 0.
    const char* const texts[] = {"count()",
                                 "[count()]",
                                 "new count",
                                 "[new count]",
                                 "x = 1",
                                 "(x = 1)",
                                 "[i++]",
                                 "[--i]",
                                 "[delete o.a]",
                                 "text",
                                 "reviver",
                                 "this",
                                 "{a: count}",
                                 "[(function () { count(); })()]",
                                 "[(function () { count(); }).call()]",
                                 "[{valueOf: function () { count(); return 1; }} + 1]",
                                 "[{get a() { count(); return 1; }}.a]",
                                 "[{a: 1}['a']]",
                                 "[1, 2] 3"};
    for (const char* text : texts)
    {
        // A fresh engine per text keeps one failure from influencing the next case.
        ScriptTestEngine script;
        int calls = 0;
        // The lambda captures nothing, so it can serve as a plain function pointer; the counter
        // reaches it through the data pointer.
        script.engine.addNative(
            "function count()", [](const CScriptVarScopeFncPtr&, void* data) { ++*static_cast<int*>(data); },
            &calls);
        // Passing the text as a variable avoids quoting it inside a script. It also makes the case
        // "text" a name that does exist, so its refusal is not just a failed lookup.
        script.engine.rootScope->addChild("text", newStringVar(&script.engine, text));
        script.engine.rootScope->addChild("i", newNumberVar(&script.engine, CScriptNumber(1)));
        try
        {
            // Calls the engine directly, because the checks below need the exception object and
            // not just its text.
            script.engine.execute("JSON.parse(text)");
            // Records the failure without leaving the loop body, so the two checks after the catch
            // still run.
            ADD_FAILURE() << text << " was accepted";
        }
        catch (CScriptException* e)
        {
            // The exception was thrown as a pointer; taking ownership first frees it however the
            // handler is left.
            std::unique_ptr<CScriptException> owned(e);
            EXPECT_EQ(e->errorType, SyntaxError) << text << ": " << e->toString();
            // The file name shows that the error arose while reading the text, not in the script
            // that called JSON.parse.
            EXPECT_EQ(e->fileName, "JSON.parse") << text;
        }
        EXPECT_EQ(calls, 0) << text;
        // Covers the increment and decrement texts, and shows that the engine still runs scripts
        // after the error.
        EXPECT_EQ(script.run("i"), "1") << text;
    }
}

// After a parse error the engine must return to reading the calling script where it was: the rest
// of the try block is skipped, and the catch block and the code after it run. The function p shows
// this by parsing again after a failure.
TEST(ScriptJson, ParseErrorsReachATryOrTheHost)
{
    ScriptTestEngine::checkRows({
        {"var r; try { JSON.parse('f()'); r = 'parsed'; } catch (e) { r = e.name + ' ' + e.fileName; } r",
         "SyntaxError JSON.parse"},
        {"var log = ''; try { JSON.parse('[1,2] 3'); log += 'x'; } catch (e) { log += 'c'; } log += 'd'; log",
         "cd"},
        {"var r; try { JSON.parse('[1,2] 3'); } catch (e) { r = e.message; } r.indexOf('Got unexpected ')", "0"},
        {"function p(t) { try { return JSON.parse(t); } catch (e) { return 'bad'; } } "
         "p('{') + ',' + p('[1]')[0] + ',' + p('x')",
         "bad,1,bad"},
    });

    ScriptTestEngine script;
    // The doubled backslash puts the line break inside the parsed text, while the other two
    // separate the script's own lines.
    const std::string failure = script.failure("var a = 1;\nJSON.parse('[1,\\n 2] 3');\na = 2;");
    EXPECT_EQ(failure.rfind("SyntaxError: Got unexpected ", 0), 0u) << failure;
    EXPECT_NE(failure.find("JSON.parse"), std::string::npos) << failure;
    // The first statement took effect and the one after the failing call did not, so a is 1 and
    // not 2.
    EXPECT_EQ(script.run("a"), "1");
}

// contains() compares loosely, so '1' matches 1. remove() deletes all matches: in the row with
// holes, 2, 1 and 3 stand at 1, 2 and 4; removing 1 leaves 2 at index 1, moves 3 down to index 2
// and makes the length 3. join() without an argument uses the text "undefined" as separator. On a
// receiver that is no array, join gives empty text and contains gives false.
TEST(ScriptArrayLibrary, ContainsRemoveAndJoin)
{
    ScriptTestEngine::checkRows({
        {"['1'].contains(1)", "true"},
        {"[].contains(undefined)", "false"},
        {"[1, 2].contains(3)", "false"},
        {"var a = [1, 2, 1, 3]; a.remove(1); a.join(',') + ' ' + a.length", "2,3 2"},
        // A hole before the first match stays; the holes after it close up.
        {"var a = []; a[1] = 2; a[2] = 1; a[4] = 3; a.remove(1); ('0' in a) + ',' + a[1] + ',' + a[2] + ',' + a.length",
         "false,2,3,3"},
        {"var a = [1, 2]; a.remove(5); a.join(',')", "1,2"},
        {"[1, 2, 3].join()", "1undefined2undefined3"},
        {"[1, null].join('-')", "1-null"},
        {"[].join()", ""},
        {"Array.prototype.join.call({0: 'a', length: 1}, '-') + Array.prototype.contains.call('abc', 'a')",
         "false"},
    });
}
