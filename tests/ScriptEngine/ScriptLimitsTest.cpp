// The engine's limits: runaway recursion and deep nesting end in "too much
// recursion", which a script can catch; runaway memory use ends in Error "out
// of memory", which no script can catch; and the engine is destroyed cleanly
// afterwards. Each case runs in a fresh engine on a guarded thread.

#include "ScriptEngine/FixedSizeObject.h"

#include "ScriptTestEngine.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace
{

void capturePrint(const CScriptVarScopeFncPtr& scope, void* userData)
{
    *static_cast<std::string*>(userData) += scope->parameter("text")->toText() + "\n";
}

// The outcome of one script in a fresh engine: the exception text (empty
// when the run completed) and what the script printed.
struct Outcome
{
    std::string failure;
    std::string printed;
    // The processor time the run took, all threads together: a loaded
    // machine stretches the wall time of a run that still stops at once.
    double seconds = 0;
};

Outcome runFresh(const std::string& code, std::size_t memoryLimit = CTinyJS::kDefaultMemoryLimit)
{
    Outcome outcome;
    ScriptTestEngine::runGuarded([&]() {
        ScriptTestEngine script;
        script.engine.setMemoryLimit(memoryLimit);
        script.engine.addNative("function print(text)", capturePrint, &outcome.printed);
        const std::clock_t start = std::clock();
        outcome.failure = script.failure(code, "limits.js");
        outcome.seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
        // Still usable: with room again, a small run after the failure completes.
        script.engine.setMemoryLimit(CTinyJS::kDefaultMemoryLimit);
        EXPECT_EQ(script.run("var after = 'a' + 1; after"), "a1") << code;
    });
    return outcome;
}

std::string inTry(const std::string& code)
{
    return "try { " + code + " } catch (e) { print(e); }";
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

struct Case
{
    const char* code;
    const char* failure;  // how the host's exception text starts
};

TEST(ScriptLimits, RunawayRecursionEndsInTooMuchRecursion)
{
    const Case cases[] = {
        {"function f() { return f(); } f();", "Error: too much recursion"},
        {"function F() { new F(); } new F();", "Error: too much recursion"},
        {"var o = { get x() { return this.x; } }; o.x;", "Error: too much recursion"},
        {"var o = { set x(v) { this.x = v; } }; o.x = 1;", "Error: too much recursion"},
        {"var o = { valueOf: function() { return o + 1; } }; o + 1;", "Error: too much recursion"},
        {"var o = { toString: function() { return String(o); } }; String(o);", "Error: too much recursion"},
        {"function f() { return f.call(null); } f();", "Error: too much recursion"},
        {"function f() { return f.apply(null, []); } f();", "Error: too much recursion"},
        {"function f() { return 'a'.replace('a', f); } f();", "Error: too much recursion"},
        {"function f() { return eval('f()'); } f();", "Error: too much recursion"},
        {"function f() { return Function('return f()')(); } f();", "Error: too much recursion"},
        {"function g() { function f() { return f(); } f(); yield 1; } g().next();", "Error: too much recursion"},
        {"function g() { yield g().next(); } g().next();", "Error: too much recursion"},
    };
    for (const Case& c : cases)
    {
        Outcome outcome = runFresh(c.code);
        EXPECT_TRUE(startsWith(outcome.failure, c.failure)) << c.code << "\n" << outcome.failure;
        EXPECT_EQ(outcome.printed, "") << c.code;
        // Inside try the script sees the error and goes on.
        const std::string caught =
            std::string("try { ") + c.code + " } catch (e) { print(e.message); } print('after');";
        outcome = runFresh(caught);
        EXPECT_EQ(outcome.failure, "") << caught;
        EXPECT_EQ(outcome.printed, "too much recursion\nafter\n") << caught;
    }
}

std::string repeated(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

TEST(ScriptLimits, DeepNestingEndsInTooMuchRecursion)
{
    const std::string deepArray = "var a = []; for (var i = 0; i < 100000; ++i) a = [a]; ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"var s = '('; while (s.length < 100000) s += s; eval(s);", "SyntaxError: too much recursion"},
        {"var x = " + repeated("- ", 100000) + "1;", "Error: too much recursion"},
        {deepArray + "String(a);", "Error: too much recursion"},
        {deepArray + "JSON.stringify(a);", "Error: too much recursion"},
        {deepArray + "a + '';", "Error: too much recursion"},
    };
    for (const auto& [code, failure] : cases)
    {
        const Outcome outcome = runFresh(code);
        EXPECT_TRUE(startsWith(outcome.failure, failure)) << code.substr(0, 80) << "\n" << outcome.failure;
    }
    const Outcome outcome = runFresh(deepArray + "a = null;");
    EXPECT_EQ(outcome.failure, "");
    EXPECT_FALSE(fixedSizePoolListExists());
}

TEST(ScriptLimits, ReleasingALongChainNestsNothing)
{
    const Outcome outcome = runFresh("var o = null; for (var i = 0; i < 1000000; ++i) o = {next: o}; o = null;");
    EXPECT_EQ(outcome.failure, "");
    EXPECT_FALSE(fixedSizePoolListExists());
}

constexpr std::size_t kSmallLimit = std::size_t(16) << 20;

TEST(ScriptLimits, RunawayMemoryEndsInOutOfMemoryThatNoScriptCatches)
{
    const char* const cases[] = {
        "var s = 'x'; while (true) s += s;",
        "var o = null; while (true) o = {next: o};",
        "var a = []; for (var i = 0; ; ++i) a[i] = i;",
        // The body runs on the generator's own thread; the error is handed to the caller.
        "function g() { var s = 'ab'; while (true) s += s; yield s; } g().next();",
        // Growth inside eval, a native call and a getter.
        "eval(\"var t = 'x'; while (true) t += t;\");",
        "var o = { get g() { var s = 'x'; while (true) s = s + s; } }; o.g;",
        "'a'.replace('a', function() { var s = 'x'; while (true) s += s; });",
        // Started generator bodies hold threads, which count as well.
        "var a = []; for (var i = 0; ; ++i) { var g = (function() { yield 1; yield 2; })(); g.next(); a[i] = g; }",
        // Long names take memory too.
        "var o = {}, k = 'k'; while (true) { k += k; o[k] = 1; }",
    };
    ASSERT_FALSE(fixedSizePoolListExists());
    for (const char* code : cases)
    {
        for (const std::string& text : {std::string(code), inTry(code)})
        {
            const Outcome outcome = runFresh(text, kSmallLimit);
            EXPECT_TRUE(startsWith(outcome.failure, "Error: out of memory")) << text << "\n" << outcome.failure;
            EXPECT_EQ(outcome.printed, "") << text;
            EXPECT_LT(outcome.seconds, 10.0) << text;
            // Every value, entry and token payload went with the engine.
            EXPECT_FALSE(fixedSizePoolListExists()) << text;
        }
    }
}

TEST(ScriptLimits, MemoryCountFollowsWhatValuesHold)
{
    ScriptTestEngine::runGuarded([]() {
        ScriptTestEngine script;
        const std::size_t base = script.engine.getMemoryInUse();
        EXPECT_GT(base, 0u);
        // A text of 4 MiB counts at least its bytes and at most twice them.
        EXPECT_EQ(script.failure("var s = 'x'; for (var i = 0; i < 22; ++i) s += s;"), "");
        const std::size_t withText = script.engine.getMemoryInUse() - base;
        EXPECT_GE(withText, std::size_t(4) << 20);
        EXPECT_LE(withText, std::size_t(8) << 20);
        // 10^5 array elements: each is an entry and a number value.
        EXPECT_EQ(script.failure("s = null; var a = []; for (var i = 0; i < 100000; ++i) a[i] = i + 0.5;"), "");
        const std::size_t withArray = script.engine.getMemoryInUse() - base;
        EXPECT_GE(withArray, 100000 * (sizeof(CScriptVarEntry) + sizeof(CScriptVarNumber)));
        EXPECT_LE(withArray, 2 * 100000 * (sizeof(CScriptVarEntry) + sizeof(CScriptVarNumber) + 16));
        // Released values give their count back.
        EXPECT_EQ(script.failure("a = null;"), "");
        EXPECT_LT(script.engine.getMemoryInUse() - base, std::size_t(64) << 10);
    });
}

TEST(ScriptLimits, HostsSetTheLimitAndRunOnAfterwards)
{
    ScriptTestEngine::runGuarded([]() {
        ScriptTestEngine script;
        EXPECT_EQ(script.engine.getMemoryLimit(), std::size_t(512) << 20);
        script.engine.setMemoryLimit(std::size_t(8) << 20);
        EXPECT_TRUE(startsWith(script.failure("var big = 'x'; while (true) big += big;"), "Error: out of memory"));
        // The values the failed run left behind still count until released.
        EXPECT_EQ(script.failure("big = null;"), "");
        EXPECT_EQ(script.run("var t = 'x'; for (var i = 0; i < 20; ++i) t += t; t.length"), "1048576");
        // A failure inside a generator body reaches the caller once its state is back.
        EXPECT_TRUE(startsWith(script.failure("function g() { yield 1; var s = 'x'; while (true) s += s; }"
                                              "var it = g(); it.next(); try { it.next(); } catch (e) {}"),
                               "Error: out of memory"));
        EXPECT_EQ(script.run("typeof it"), "generator");
    });
}

} // namespace
