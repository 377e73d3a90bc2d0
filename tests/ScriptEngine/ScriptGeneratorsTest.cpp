// Generators and their coroutine threads, iterators, and the for-in,
// for-each and for-of loops.

#include "ScriptTestEngine.h"

#include "ScriptEngine/CScriptVarGenerator.h"
#include "ScriptEngine/FixedSizeObject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The "Threads:" line of the process status.
int threadCount()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The label is eight characters long, so substr(8) starts at the white space before the
    // number, which std::stoi skips.
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    // Reached when the file cannot be opened or has no such line; -1 cannot be mistaken for a real
    // count.
    return -1;
}

// The thread count once it reaches `expected`, or after half a minute. A
// joined thread has ended, but the kernel drops it from the process's count a
// moment later: on a loaded machine a count read at once can still hold it.
int threadCountSettlingAt(int expected)
{
    // A steady clock keeps the half minute right even if the system time is changed during the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int count = threadCount();
    while (count != expected && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = threadCount();
    }
    // After a timeout this is the last count read, so the caller's EXPECT_EQ fails and prints the
    // number really seen.
    return count;
}

// A native that fails the way the Function constructor does on a syntax error.
void nativeHostFailure(const CScriptVarScopeFncPtr&, void*)
{
    // Exceptions travel as pointers, so whoever catches one has to delete it. Line and column are
    // passed counting from zero: 1 and 2 here come out as "Line:2 Column:3" in the text the host
    // gets.
    throw new CScriptException(SyntaxError, "bad text", "f.js", 1, 2);
}

}  // namespace

// Calling a generator function runs none of its body; the first next() does. The argument of
// send() becomes the value of the yield the body is waiting at: with send(5), x is 5 and x * 2
// yields 10. A newborn generator has no such yield, so only undefined may be sent, and a refused
// send leaves it newborn. Once the body has returned or thrown, further next() calls throw
// StopIteration.
TEST(ScriptGenerators, ResumingAndValues)
{
    ScriptTestEngine::checkRows({
        {"var log = ''; function g() { log += 'a'; yield 1; log += 'b'; } var it = g(); '[' + log + ']'", "[]"},
        {"var log = ''; function g() { log += 'a'; yield 1; log += 'b'; } var it = g(); it.next() + log", "1a"},
        {"function g() { yield; } typeof g().next()", "undefined"},
        {"function g() { var x = yield 1; yield x * 2; } var it = g(); it.next(); it.send(5)", "10"},
        {"function g() { var x = yield 1; yield typeof x; } var it = g(); it.next(); it.next()", "undefined"},
        {"function g() { yield 1; } var it = g(); var m; try { it.send(1); } catch (e) { m = e.name + ': ' + e.message; }"
         " m + ',' + it.next()",
         "TypeError: attempt to send value to newborn generator,1"},
        {"function g() { yield 1; } g().send(undefined)", "1"},
        {"function g() { yield 1; } var it = g(); it.next(); var s = '';"
         " for (var i = 0; i < 2; i++) try { it.next(); } catch (e) { s += (e === StopIteration); } s",
         "truetrue"},
        {"function g() { yield 1; throw 'x'; } var it = g(); it.next(); var a, b;"
         " try { it.next(); } catch (e) { a = e; } try { it.next(); } catch (e) { b = e === StopIteration; } a + b",
         "xtrue"},
        {"function g(a, b) { yield a; yield b + arguments.length; } var it = g(1, 2); it.next() + it.next()", "5"},
        {"var g = function(n) { while (n > 0) yield n--; }; var it = g(3); '' + it.next() + it.next() + it.next()",
         "321"},
    });
}

// On a newborn generator, close() and throw() finish it without running its body, so log stays
// empty. On a suspended one, throw(5) raises 5 at the waiting yield, where a catch block may yield
// again: 5 + 1 gives 6. Closing also enters a catch block around the yield, but a yield from there
// is a TypeError, while a finally block adds nothing to log. The methods check their receiver, so
// borrowing them for a plain object fails.
TEST(ScriptGenerators, CloseAndThrow)
{
    ScriptTestEngine::checkRows({
        {"var log = ''; function g() { log += 'ran'; yield 1; } var it = g(); typeof it.close() + '[' + log + ']'"
         " + (function() { try { it.next(); } catch (e) { return e === StopIteration; } })()",
         "undefined[]true"},
        {"var log = ''; function g() { log += 'ran'; yield 1; } var it = g(); var t;"
         " try { it.throw(7); } catch (e) { t = '' + e; } try { it.next(); } catch (e) { t += e === StopIteration; } t + log",
         "7true"},
        {"var log = ''; function g() { try { yield 1; log += 'after'; } finally { log += 'finally'; } }"
         " var it = g(); it.next(); typeof it.close() + '[' + log + ']'",
         "undefined[]"},
        {"function g() { try { yield 1; } catch (e) { yield 2; } } var it = g(); it.next();"
         " try { it.close(); } catch (e) { e.name + ': ' + e.message }",
         "TypeError: yield from closing generator function"},
        {"function g() { try { yield 1; } catch (e) { yield e + 1; } } var it = g(); it.next(); it.throw(5)", "6"},
        {"function g() { yield 1; yield 2; } var it = g(); it.next(); var t;"
         " try { it.throw('x'); } catch (e) { t = e; } try { it.next(); } catch (e) { t += e === StopIteration; } t",
         "xtrue"},
        {"function g() { yield 1; } var o = {next: g().next}; o.next()",
         "TypeError: next method called on incompatible Object"},
        {"function g() { yield 1; } var o = {close: g().close}; o.close()",
         "TypeError: close method called on incompatible Object"},
    });
}

// An error earlier in the expression means the yield is only read past, not executed, so its value
// 1 never comes out. The reader must then stop exactly after the operand, at the closing
// parenthesis, comma or bracket that follows, or the rest of the body would be misread and the
// second yield not reached.
TEST(ScriptGenerators, SkippedYieldLeavesTheReaderAfterItsOperand)
{
    ScriptTestEngine::checkRows({
        {"function g() { try { u(yield 1); } catch (e) { } yield 2; } g().next()", "2"},
        {"function g() { try { null.x, yield 1, 3; } catch (e) { } yield 2; } g().next()", "2"},
        {"function g() { try { null.x + [yield 1][0]; } catch (e) { } yield 'after'; } g().next()", "after"},
    });
}

TEST(ScriptGenerators, CloneIsNewborn)
{
    ScriptTestEngine::runGuarded([]() {
        ScriptTestEngine script;
        CScriptVarPtr original = script.value("function g() { yield 1; yield 2; } var it = g(); it.next(); it");
        CScriptVarPtr copy = original->clone();
        // An ASSERT macro returns from the enclosing function, which here is just the lambda.
        ASSERT_TRUE(copy->isGenerator());
        script.engine.rootScope->addChild("copy", copy);
        // The original is already waiting at its first yield, but the copy starts at the top of
        // the body: 1 from the copy, 2 from the original, then 2 from the copy.
        EXPECT_EQ(script.run("'' + copy.next() + it.next() + copy.next()"), "122");
        // Drops the global names while the two local pointers still hold the generators. Those
        // pointers are declared after the engine, so they are released before it is destroyed.
        script.engine.rootScope->removeAllChildren();
    });
}

// A C++ exception thrown by a native inside the body has to cross from the generator's thread to
// the caller. The script's own try around it.next() does not stop it; the host receives it.
TEST(ScriptGenerators, HostErrorsInABodyReachTheCaller)
{
    ScriptTestEngine::runGuarded([]() {
        ScriptTestEngine script;
        script.engine.addNative("function hostFailure()", nativeHostFailure, nullptr);
        EXPECT_EQ(script.failure("function g() { yield 1; hostFailure(); yield 2; } var it = g(); it.next();"
                                 " try { it.next(); } catch (e) { }"),
                  "SyntaxError: bad text at Line:2 Column:3 in f.js");
        // The failed generator counts as finished, and the engine accepts further scripts.
        EXPECT_EQ(script.run("try { it.next(); } catch (e) { e === StopIteration }"), "true");
        EXPECT_EQ(script.run("var after = 1; after"), "1");
        // Nothing of the aborted resume may stay behind: no generator is still marked as running,
        // and the scope stack is back to a single scope.
        EXPECT_TRUE(script.engine.runningGenerators.empty());
        EXPECT_EQ(script.engine.scopeStack.size(), 1u);
    });
}

// A body that resumes its own generator would wait for itself forever, so the call throws a
// TypeError, which the body here catches and yields as text. The recursion limit must also hold
// inside a body, which has a thread and stack of its own; the error can be caught there or pass to
// the caller. Resuming a different generator from a body is allowed.
TEST(ScriptGenerators, NoDeadlockAndNoRunawayRecursion)
{
    ScriptTestEngine::checkRows({
        {"var it; function g() { try { it.next(); } catch (e) { yield e.name + ': ' + e.message; } } it = g(); it.next()",
         "TypeError: already running generator"},
        {"function g() { function r() { return r(); } r(); yield 1; } g().next()", "Error: too much recursion"},
        {"function g() { function r() { return r(); } try { r(); } catch (e) { yield e.message; } } g().next()",
         "too much recursion"},
        {"function inner() { yield 'in'; } function outer() { var i = inner(); yield i.next() + 'out'; }"
         " outer().next()",
         "inout"},
    });
}

TEST(ScriptGenerators, ThreadsEndWithTheirGenerators)
{
    ScriptTestEngine::runGuarded([]() {
        const int before = threadCount();
        {
            ScriptTestEngine script;
            // Ten thousand generators are started and dropped while suspended inside a try block.
            // Only the last one stays alive, held both by `kept` and by the object in `cycle`.
            EXPECT_EQ(script.failure("function g() { try { yield 1; } finally { } }"
                                     " for (var i = 0; i < 10000; i++) g().next();"
                                     " var kept = g(); kept.next(); var cycle = {g: kept};"),
                      "");
            EXPECT_EQ(threadCount(), before + 1);
            // Both references have to go before the generator is released and its thread ends.
            EXPECT_EQ(script.failure("kept = null; cycle = null;"), "");
            EXPECT_EQ(threadCountSettlingAt(before), before);
            EXPECT_EQ(script.report.str(), "");
            // This generator is left suspended on purpose, so that the end of the block makes the
            // engine's destructor end its thread.
            EXPECT_EQ(script.failure("var held = g(); held.next();"), "");
        }
        EXPECT_EQ(threadCountSettlingAt(before), before);
    });
    EXPECT_FALSE(fixedSizePoolListExists());
}

// Names come in text order, so "10" precedes "2", and a property added during the loop is not
// visited, nor are inherited ones. for-in gives names or indexes, for-each and for-of give values,
// and a generator or the result of __iterator__ supplies its own values until StopIteration. In
// the labelled loops x adds "xp", q continues the outer loop, and y breaks out before adding
// anything.
TEST(ScriptIteration, LoopsOverObjectsGeneratorsAndIterators)
{
    ScriptTestEngine::checkRows({
        {"var o = {b: 1, 10: 1, 2: 1, a: 1}; var s = ''; for (var k in o) { s += k + ','; o.z = 1; } s",
         "10,2,a,b,"},
        {"var p = {q: 1}; var o = {r: 1}; o.__proto__ = p; var s = ''; for (var k in o) s += k; s", "r"},
        {"function g() { yield 1; yield 2; } var s = 0; for (var v in g()) s += v; s", "3"},
        {"function g() { yield 1; yield 2; } var o = {__iterator__: function() { return g(); }}; var s = 0;"
         " for (var v in o) s += v; s",
         "3"},
        {"var o = {a: 'x', b: 'y'}; var s = ''; for each (var v in o) s += v; s", "xy"},
        {"var o = {a: 'x', b: 'y'}; var s = ''; for (var v of o) s += v; s", "xy"},
        {"var s = ''; for (let k in {a: 1, b: 2}) s += k; s", "ab"},
        {"var o = {}; var s = ''; for (o.k in {a: 1}) s += o.k; s", "a"},
        {"var o = {__iterator__: function() { return {}; }}; for (var k in o) { }",
         "TypeError: '[object Object]' is not iterable"},
        {"var s = ''; outer: for (var a in {x: 1, y: 1}) { for (var b in {p: 1, q: 1}) { if (b == 'q') continue outer;"
         " if (a == 'y') break outer; s += a + b; } } s",
         "xp"},
        {"function g() { yield 1; throw 'bad'; } try { for (var v in g()) { } } catch (e) { 'caught ' + e }",
         "caught bad"},
        {"function g() { yield 1; throw 'bad'; } for (var v in g()) { }", "Error: uncaught exception: 'bad'"},
        {"var s = ''; for (var k in 'ab') s += k; s", "01"},
        {"var s = ''; for (var k in [5, 6]) s += k; for (var v of [5, 6]) s += v; s", "0156"},
    });
}

TEST(ScriptIteration, NextOutsideALoopReachesTheHost)
{
    ScriptTestEngine::runGuarded([]() {
        ScriptTestEngine script;
        EXPECT_EQ(script.run("function g() { yield 1; yield 2; } var it = g(); it.next() + it.next()"), "3");
        // Only a loop swallows StopIteration. The third next() has no loop around it, so the
        // exception ends the run like any other uncaught one.
        EXPECT_EQ(script.failure("it.next()"),
                  "Error: uncaught exception: '[object StopIteration]' in native function 'Generator.next'");
    });
}
