// The engine object: declaring natives from signatures, calling natives and
// bound functions, and engines coming and going.

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CScriptResult.h"
#include "ScriptEngine/CTinyJS.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// A name that is not there gives an empty pointer, so a lookup can be passed straight to
// ASSERT_TRUE or EXPECT_EQ. The owner is dereferenced without a check: in child(child(a, "b"),
// "c") the inner name has to exist.
CScriptVarPtr child(const CScriptVarPtr& owner, const std::string& name)
{
    CScriptVarEntryPtr entry = owner->findChild(name);
    return entry ? entry->value : CScriptVarPtr();
}

// The -1 for a missing entry differs from the flags expected here (7, 3 and 1), so one comparison
// checks both that the child exists and how it was declared.
int childFlags(const CScriptVarPtr& owner, const std::string& name)
{
    CScriptVarEntryPtr entry = owner->findChild(name);
    return entry ? entry->flags : -1;
}

// What a native saw of its call.
struct Seen
{
    // Starts at -1 so that a native that never ran cannot pass for a call with zero arguments.
    int count = -1;
    std::vector<std::string> arguments;  // argumentAt(0..3) as text
    std::string x, y, self;
    bool hasLength = false;
};

// When the native is called, data has to point to a Seen that outlives the call. Tests that only
// declare functions may pass nullptr, because the pointer is not touched before a call.
void recordCall(const CScriptVarScopeFncPtr& scope, void* data)
{
    Seen& seen = *static_cast<Seen*>(data);
    seen.count = scope->argumentCount();
    seen.arguments.clear();
    // Four positions are read whatever the count is. The rows pass at most three arguments, so
    // index 3 is past the end in each row and has to read as undefined.
    for (int i = 0; i < 4; ++i)
        seen.arguments.push_back(scope->argumentAt(i)->toText());
    seen.x = scope->parameter("x")->toText();
    seen.y = scope->parameter("y")->toText();
    seen.self = scope->parameter("this")->toText();
    seen.hasLength = static_cast<bool>(scope->parameter("arguments")->findChild("length"));
    // A call without arguments leaves the result unset, which lets the first row of NativeCalls
    // check that such a call yields undefined.
    if (seen.count > 0)
        scope->setResult(newStringVar(scope->getContext(), "result"));
}

void throwTypeError(const CScriptVarScopeFncPtr& scope, void*)
{
    scope->throwScriptError(TypeError, "bad thing");
}

void throwString(const CScriptVarScopeFncPtr& scope, void*)
{
    // Throws a plain script value by handle, not an Error object, so the engine has to wrap it
    // itself when no try is active.
    throw newStringVar(scope->getContext(), "x");
}

// Engine exceptions are thrown as raw pointers, and the catcher owns them; the unique_ptr takes
// over the deletion. Null means that nothing was thrown. A thrown CScriptVarPtr is not caught here
// and passes on to the caller.
std::unique_ptr<CScriptException> catchException(const std::function<void()>& run)
{
    try
    {
        run();
    }
    catch (CScriptException* e)
    {
        return std::unique_ptr<CScriptException>(e);
    }
    return nullptr;
}

}  // namespace

TEST(ScriptEngineObject, DeclarationsFromSignatures)
{
    CTinyJS engine;
    // Neither a nor b exists yet, so the dotted path has to create both. The flags argument 3
    // applies only to the last name, c; the objects made on the way get 7.
    CScriptVarFunctionPtr c = engine.addNative("function a.b.c()", recordCall, nullptr, 3);
    CScriptVarPtr a = child(engine.rootScope, "a");
    ASSERT_TRUE(a);
    EXPECT_EQ(childFlags(engine.rootScope, "a"), 7);
    EXPECT_EQ(childFlags(a, "b"), 7);
    EXPECT_EQ(child(child(a, "b"), "c"), c);
    EXPECT_EQ(childFlags(child(a, "b"), "c"), 3);
    EXPECT_EQ(child(a, "__proto__"), engine.objectProto);
    EXPECT_EQ(childFlags(c, "prototype"), 1);
    EXPECT_EQ(c->getFunctionData()->name, "c");

    // A second declaration of a name keeps the first and returns the new one.
    CScriptVarFunctionPtr first = engine.addNative("function Tools.abs(a)", recordCall, nullptr, 3);
    // Declared with 7 where the first had 3, so the flags found under the name also tell which
    // declaration was kept.
    CScriptVarFunctionPtr second = engine.addNative("function Tools.abs(a)", recordCall, nullptr, 7);
    EXPECT_NE(first, second);
    EXPECT_EQ(child(child(engine.rootScope, "Tools"), "abs"), first);
    EXPECT_EQ(childFlags(child(engine.rootScope, "Tools"), "abs"), 3);
    EXPECT_EQ(second->getFunctionData()->name, "abs");
    EXPECT_TRUE(second->findChild("prototype"));

    // Text after ")" is not read; parameters become the function's own.
    CScriptVarFunctionPtr f = engine.addNative("function f(x , y) { return x; } ???", recordCall, nullptr, 3);
    ASSERT_EQ(f->getFunctionData()->parameters.size(), 2u);
    EXPECT_EQ(f->getFunctionData()->parameters[1].string().text, "y");
    EXPECT_EQ(child(f, "length")->toText(), "2");
    EXPECT_EQ(f->toText(), "function f(x, y) { [native code] }");

    // Each signature breaks at a different point: the keyword, the missing name, a number as
    // parameter, the missing closing parenthesis, the missing comma, and the empty name after a
    // dot.
    for (const char* bad : {"func f()", "function ()", "function f(1)", "function f(a", "function f(a b)",
                            "function g.(a)"})
    {
        SCOPED_TRACE(bad);
        auto error = catchException([&] { engine.addNative(bad, recordCall, nullptr, 3); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->errorType, SyntaxError);
    }
}

TEST(ScriptEngineObject, NativeCalls)
{
    CTinyJS engine;
    Seen seen;
    CScriptVarFunctionPtr f = engine.addNative("function f(x, y)", recordCall, &seen, 3);
    CScriptVarPtr self = newStringVar(&engine, "me");
    const CScriptVarPtr one = newNumberVar(&engine, CScriptNumber(1));
    const CScriptVarPtr two = newNumberVar(&engine, CScriptNumber(2));
    const CScriptVarPtr three = newNumberVar(&engine, CScriptNumber(3));
    struct Row
    {
        std::vector<CScriptVarPtr> arguments;
        int count;
        std::vector<std::string> texts;
        std::string x, y, result;
    };
    // Two parameters are declared, and the rows pass none, fewer and more than that. In the last
    // row the surplus 3 has no parameter name but can still be read by position.
    const std::vector<Row> rows = {
        {{}, 0, {"undefined", "undefined", "undefined", "undefined"}, "undefined", "undefined", "undefined"},
        {{one}, 1, {"1", "undefined", "undefined", "undefined"}, "1", "undefined", "result"},
        {{one, two, three}, 3, {"1", "2", "3", "undefined"}, "1", "2", "result"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.count);
        CScriptResult execute;
        CScriptVarPtr result = engine.callFunction(execute, f, row.arguments, self);
        EXPECT_TRUE(execute.isNormal());
        EXPECT_EQ(seen.count, row.count);
        EXPECT_EQ(seen.arguments, row.texts);
        EXPECT_EQ(seen.x, row.x);
        EXPECT_EQ(seen.y, row.y);
        EXPECT_EQ(seen.self, "me");
        EXPECT_TRUE(seen.hasLength);
        EXPECT_EQ(result->toText(), row.result);
        // The stack has to be back at one entry after each call; a scope left behind would pile up
        // from row to row.
        EXPECT_EQ(engine.scopeStack.size(), 1u);
    }
    // This form takes no CScriptResult, so a caller learns of a throw only through a C++
    // exception.
    EXPECT_EQ(engine.callFunctionChecked(f, {one}, self)->toText(), "result");
}

TEST(ScriptEngineObject, NativesThatThrow)
{
    CTinyJS engine;
    CScriptVarFunctionPtr typeError = engine.addNative("function f()", throwTypeError, nullptr, 3);
    CScriptVarFunctionPtr text = engine.addNative("function f2()", throwString, nullptr, 3);
    // The function stays stored as f2 in the root scope, but the error below names f: the text is
    // taken from the function data, not from the name it was declared under.
    text->getFunctionData()->name = "f";

    CScriptResult execute;
    auto error = catchException([&] { engine.callFunction(execute, typeError, {}, engine.undefinedValue); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorType, TypeError);
    EXPECT_EQ(error->message, "bad thing");
    EXPECT_EQ(error->fileName, "native function 'f'");
    EXPECT_EQ(engine.scopeStack.size(), 1u);

    // The thrown string is not an Error, so its text appears in quotes behind a general "uncaught
    // exception", with the native's name in the place of a file.
    error = catchException([&] { engine.callFunction(execute, text, {}, engine.undefinedValue); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->toString(), "Error: uncaught exception: 'x' in native function 'f'");

    // Inside a try the throw stays in the state.
    engine.tryActive = true;
    CScriptVarPtr result = engine.callFunction(execute, typeError, {}, engine.undefinedValue);
    EXPECT_TRUE(execute.isThrow());
    EXPECT_EQ(result, engine.undefinedValue);
    EXPECT_EQ(execute.throwFileName, "native function 'f'");
    EXPECT_EQ(execute.value->toText(), "TypeError: bad thing");
    try
    {
        // With no state to hand back, the script value itself travels as the C++ exception, so it
        // is caught as a CScriptVarPtr and not as a CScriptException.
        engine.callFunctionChecked(text, {}, engine.undefinedValue);
        ADD_FAILURE() << "no throw";
    }
    catch (const CScriptVarPtr& thrown)
    {
        EXPECT_EQ(thrown->toText(), "x");
    }
    EXPECT_EQ(engine.scopeStack.size(), 1u);
}

TEST(ScriptEngineObject, BoundFunctions)
{
    CTinyJS engine;
    Seen seen;
    CScriptVarFunctionPtr f = engine.addNative("function f(x, y)", recordCall, &seen, 3);
    CScriptVarFunctionPtr bound(new CScriptVarFunctionBounded(f, newStringVar(&engine, "bound"),
                                                              {newStringVar(&engine, "first")}));
    CScriptResult execute;
    // The bound argument goes before the passed one, giving two in all, and the bound this-value
    // wins over "caller".
    engine.callFunction(execute, bound, {newStringVar(&engine, "second")}, newStringVar(&engine, "caller"));
    EXPECT_EQ(seen.count, 2);
    EXPECT_EQ(seen.x, "first");
    EXPECT_EQ(seen.y, "second");
    EXPECT_EQ(seen.self, "bound");

    // A construction keeps its own this and receives the final one.
    CScriptVarPtr created = newObjectVar(&engine);
    CScriptVarPtr finalThis;
    // Passing a place for the final this makes the call a construction. The native then sees the
    // new object instead of "bound", and the same object comes back through the pointer.
    engine.callFunction(execute, bound, {}, created, &finalThis);
    EXPECT_EQ(seen.self, "[object Object]");
    EXPECT_EQ(finalThis, created);
}

TEST(ScriptEngineObject, EnginesComeAndGo)
{
    // Pools are looked up by object size, so types of equal size would share one count. Each entry
    // is compared only with its own earlier reading, which still holds in that case.
    const std::vector<std::size_t> sizes = {sizeof(CScriptVarEntry),
                                            sizeof(CScriptVarObject),
                                            sizeof(CScriptVarString),
                                            sizeof(CScriptVarNumber),
                                            sizeof(CScriptVarScope),
                                            sizeof(CScriptVarFunctionNativeClass<CTinyJS>),
                                            sizeof(CScriptVarObjectTypeTagged),
                                            sizeof(CScriptTokenDataFnc),
                                            sizeof(CScriptTokenDataString)};
    // Counts are compared with a reading taken beforehand rather than with zero, so pooled objects
    // that were alive before the test do not disturb it.
    std::vector<int> before;
    for (std::size_t size : sizes)
        before.push_back(fixedSizePoolInfo(size).liveCount);
    // Each round builds and destroys one engine, so a single object lost per engine would show up
    // as a difference of 1000.
    for (int i = 0; i < 1000; ++i)
        CTinyJS engine;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(fixedSizePoolInfo(sizes[i]).liveCount, before[i]) << "pool of size " << sizes[i];

    // Declared outside the block so that the handle outlives the engine. The engine's end has to
    // strip the value of its children and its context.
    CScriptVarPtr kept;
    {
        CTinyJS engine;
        kept = newObjectVar(&engine);
        kept->addChild("a", newNumberVar(&engine, CScriptNumber(1)));
    }
    EXPECT_TRUE(kept->getChildren().empty());
    EXPECT_EQ(kept->getContext(), nullptr);
}
