// Name lookup through the scope classes, the prototype walk, and the guard
// that pushes and pops let and with scopes.

#include "ScriptEngine/CScriptScopeGuard.h"
#include "ScriptEngine/CTinyJS.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

namespace
{

#if defined(__SANITIZE_ADDRESS__)
// Builds with the address sanitizer run slower, so they get twice the wait, 60 seconds against 30.
constexpr std::chrono::seconds HANG_GUARD{60};
#else
constexpr std::chrono::seconds HANG_GUARD{30};
#endif

// The text of the value a name resolves to, "<none>" when it does not resolve.
std::string resolved(const CScriptVarScopePtr& scope, const std::string& name)
{
    // A name that does not resolve gives an empty reference, so the reference is tested before the
    // value is read through it.
    CScriptVarEntryRef ref = scope->lookup(name);
    return ref ? ref->value->toText() : "<none>";
}

CScriptVarPtr text(CTinyJS& engine, const char* value)
{
    return newStringVar(&engine, value);
}

TEST(ScriptScopes, FunctionScopeFindsOwnThenClosureThenRootNames)
{
    CTinyJS engine;
    engine.rootScope->addChild("g", text(engine, "root g"));
    engine.rootScope->addChild("shadowed", text(engine, "root shadowed"));

    // The second argument is the closure, which makes the chain inner, outer, root. A search for
    // "g" from inner passes both functions before the root answers.
    CScriptVarScopePtr outer(new CScriptVarScopeFnc(&engine, engine.rootScope));
    outer->addChild("c", text(engine, "closure c"));
    outer->addChild("shadowed", text(engine, "closure shadowed"));
    CScriptVarScopePtr inner(new CScriptVarScopeFnc(&engine, outer));
    inner->addChild("own", text(engine, "own"));
    inner->addChild("c2", text(engine, "own c2"));
    // A function made without a closure still reaches the root's names.
    CScriptVarScopePtr detached(new CScriptVarScopeFnc(&engine, CScriptVarScopePtr()));

    struct Case
    {
        CScriptVarScopePtr scope;
        const char* name;
        const char* expected;
    };
    // "shadowed" stands in the root and in outer, and from inner the nearer one wins. The walk
    // only goes outwards, so outer does not see "own" of inner.
    const Case cases[] = {
        {inner, "own", "own"},
        {inner, "c", "closure c"},
        {inner, "shadowed", "closure shadowed"},
        {inner, "g", "root g"},
        {inner, "missing", "<none>"},
        {outer, "own", "<none>"},
        {detached, "g", "root g"},
        {detached, "c", "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolved(c.scope, c.name), c.expected) << c.name;

    // findInScopes works from the scope stack, so inner has to be on it for this search. "c" is
    // then found one closure further out, and the reference must name outer, where the entry
    // lives, not inner, where the search began.
    engine.scopeStack.push_back(inner);
    CScriptVarEntryRef found = engine.findInScopes("c");
    ASSERT_TRUE(found);
    EXPECT_EQ(found.object.get(), outer.get()) << "the this of a scope variable is its scope";
    engine.scopeStack.pop_back();
}

TEST(ScriptScopes, LetScopeInHeadModeReadsTheOuterName)
{
    CTinyJS engine;
    CScriptVarScopePtr function(new CScriptVarScopeFnc(&engine, engine.rootScope));
    function->addChild("x", text(engine, "outer x"));
    // Both scopes hold an "x", so the text alone tells which one answered. The pointer keeps the
    // let type because the test sets letHeadMode through it.
    CScriptVarPointer<CScriptVarScopeLet> let(new CScriptVarScopeLet(function));
    let->addChild("x", text(engine, "let x"), SCRIPTVARENTRY_VARDEFAULT);

    EXPECT_EQ(resolved(let, "x"), "let x");
    // Head mode makes the lookup pass over the let scope's own entry and ask the function instead.
    // The entry stays in place: clearing the flag brings "let x" back.
    let->letHeadMode = true;
    EXPECT_EQ(resolved(let, "x"), "outer x");
    let->letHeadMode = false;
    EXPECT_EQ(resolved(let, "x"), "let x");

    // Declarations: var goes to the function, let stays in the block.
    EXPECT_EQ(let->varDeclarationScope().get(), function.get());
    EXPECT_EQ(let->letDeclarationScope().get(), let.get());
}

TEST(ScriptScopes, WithScopeAnswersThisFindsInheritedNamesAndFallsThrough)
{
    CTinyJS engine;
    CScriptVarPtr proto = newObjectVar(&engine);
    proto->addChild("inherited", text(engine, "from proto"), SCRIPTVARENTRY_CONSTDEFAULT);
    CScriptVarPtr with = newObjectVar(&engine);
    with->addChildOrReplace("__proto__", proto, SCRIPTVARENTRY_WRITABLE);
    with->addChild("own", text(engine, "own of with"));

    CScriptVarScopePtr function(new CScriptVarScopeFnc(&engine, engine.rootScope));
    function->addChild("outer", text(engine, "outer"));
    function->addChild("own", text(engine, "shadowed by with"));
    CScriptVarScopePtr scope(new CScriptVarScopeWith(function, with));

    // The with scope answers "this" with its very object, which is why pointers are compared here
    // and not texts.
    CScriptVarEntryRef self = scope->lookup("this");
    ASSERT_TRUE(self);
    EXPECT_EQ(self->value.get(), with.get());

    CScriptVarEntryRef own = scope->lookup("own");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->value->toText(), "own of with");
    EXPECT_EQ(own.object.get(), with.get());

    // The entry on proto carries the const flags, yet the lookup hands out a separate entry with
    // default flags and no owner. Its object is the with object, not proto.
    CScriptVarEntryRef inherited = scope->lookup("inherited");
    ASSERT_TRUE(inherited);
    EXPECT_EQ(inherited->value->toText(), "from proto");
    EXPECT_EQ(inherited->flags, SCRIPTVARENTRY_DEFAULT) << "inherited names come as entries with flags 7";
    EXPECT_EQ(inherited->owner, nullptr) << "the entry is detached";
    EXPECT_EQ(inherited.object.get(), with.get());
    EXPECT_EQ(proto->findChild("inherited")->flags, SCRIPTVARENTRY_CONSTDEFAULT) << "the found entry is unchanged";

    EXPECT_EQ(resolved(scope, "outer"), "outer");
    EXPECT_EQ(resolved(scope, "missing"), "<none>");
    // Neither kind of declaration lands on the with object; both go to the function around it.
    EXPECT_EQ(scope->varDeclarationScope().get(), function.get());
    EXPECT_EQ(scope->letDeclarationScope().get(), function.get());
}

TEST(ScriptScopes, PrototypeLoopEndsTheWalkWithoutResult)
{
    CTinyJS engine;
    CScriptVarPtr a = newObjectVar(&engine);
    CScriptVarPtr b = newObjectVar(&engine);
    CScriptVarPtr c = newObjectVar(&engine);
    c->addChild("onC", text(engine, "c"));
    // The links run from a to b to c and back to a, so the chain has no end of its own and the
    // walk must notice that it is repeating itself.
    a->addChildOrReplace("__proto__", b, SCRIPTVARENTRY_WRITABLE);
    b->addChildOrReplace("__proto__", c, SCRIPTVARENTRY_WRITABLE);
    c->addChildOrReplace("__proto__", a, SCRIPTVARENTRY_WRITABLE);

    // Run in a thread so that a hang becomes a failure instead of a stuck run.
    std::packaged_task<bool()> walk([&] {
        bool ok = !a->findInPrototypeChain("missing");
        // The hit lies two links away, from a over b to c, so stopping at a loop must not cost
        // names that can be reached.
        CScriptVarEntryPtr hit = a->findInPrototypeChain("onC");
        ok = ok && hit && hit->value->toText() == "c";
        // The value itself is not searched first, but met again along the loop.
        ok = ok && static_cast<bool>(c->findInPrototypeChain("onC"));
        return ok;
    });
    // The future has to be taken before the task is moved into the thread, since a moved-from task
    // no longer has a shared state.
    std::future<bool> done = walk.get_future();
    std::thread worker(std::move(walk));
    if (done.wait_for(HANG_GUARD) != std::future_status::ready)
    {
        std::fprintf(stderr, "the prototype walk did not end\n");
        // A worker that hangs cannot be joined, and destroying a joinable thread would call
        // terminate. _Exit ends the process at once without running destructors.
        std::_Exit(1);
    }
    worker.join();
    // get also rethrows an exception the walk may have raised on its own thread.
    EXPECT_TRUE(done.get());
    EXPECT_EQ(engine.markLevel, -1) << "the walk closes its marking level";

    // Break the loop so that the values can go.
    a->removeAllChildren();
}

TEST(ScriptScopes, GuardPopsWhatItPushedWhenAnExceptionUnwinds)
{
    CTinyJS engine;
    CScriptVarScopePtr function(new CScriptVarScopeFnc(&engine, engine.rootScope));
    engine.scopeStack.push_back(function);
    const size_t depth = engine.scopeStack.size();
    CScriptVarPtr with = newObjectVar(&engine);
    with->addChild("w", text(engine, "with w"));

    try
    {
        // The guard lives inside the try block, so its destructor runs during unwinding, before
        // the handler is entered and the checks below look at the stack.
        CScriptScopeGuard guard(&engine);
        CScriptVarScopePtr let = guard.pushLetScope();
        let->addChild("l", text(engine, "let l"));
        guard.pushWithScope(with);
        EXPECT_EQ(engine.scopeStack.size(), depth) << "block scopes replace the current scope";
        EXPECT_EQ(engine.findInScopes("w")->value->toText(), "with w");
        // "l" still resolves with the with scope on top, which shows that the second push was laid
        // over the let scope and did not drop it.
        EXPECT_EQ(engine.findInScopes("l")->value->toText(), "let l");
        throw std::runtime_error("unwind");
    }
    catch (const std::runtime_error&)
    {
    }
    // The pushes left the depth unchanged, so an equal depth alone does not show that they were
    // undone; the top scope is compared as well. The depth check is an ASSERT because back() on an
    // empty stack is undefined.
    ASSERT_EQ(engine.scopeStack.size(), depth);
    EXPECT_EQ(engine.scopeStack.back().get(), function.get());
    EXPECT_FALSE(engine.findInScopes("l"));
    engine.scopeStack.pop_back();
}

}  // namespace
