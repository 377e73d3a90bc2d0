// The clearing pass and releasing: cycles are freed, values held from native
// code survive without children, long chains neither overflow the stack when
// marked nor when destroyed, and values outliving their engine stay safe.

#include "ScriptEngine/CTinyJS.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
size_t liveValues(const CTinyJS& engine)
{
    size_t n = 0;
    for (CScriptVar* value = engine.valueListHead; value; value = value->getNextValue())
        ++n;
    return n;
}

int liveEntries()
{
    return fixedSizePoolInfo(sizeof(CScriptVarEntry)).liveCount;
}

// Objects linked through their child "next", `length` long.
CScriptVarPtr buildChain(CTinyJS& engine, int length, CScriptVarPtr& tail)
{
    CScriptVarPtr head = newObjectVar(&engine);
    tail = head;
    for (int i = 1; i < length; ++i)
    {
        CScriptVarPtr next = newObjectVar(&engine);
        tail->addChild("next", next);
        tail = next;
    }
    return head;
}

TEST(ScriptCycles, TwoObjectsHoldingEachOtherAreFreed)
{
    CTinyJS engine;
    const size_t valuesBefore = liveValues(engine);
    const int entriesBefore = liveEntries();
    {
        CScriptVarPtr a = newObjectVar(&engine);
        CScriptVarPtr b = newObjectVar(&engine);
        a->addChild("b", b);
        b->addChild("a", a);
        a->addChild("self", a);
    }
    EXPECT_EQ(liveValues(engine), valuesBefore + 2);
    engine.collectCycles();
    EXPECT_EQ(liveValues(engine), valuesBefore);
    EXPECT_EQ(liveEntries(), entriesBefore);
}

TEST(ScriptCycles, ReachableValuesStayAndUnreachableOnesGo)
{
    CTinyJS engine;
    CScriptVarPtr global = newObjectVar(&engine);
    engine.rootScope->addChild("global", global);
    CScriptVarPtr member = newStringVar(&engine, "kept");
    global->addChild("member", member);
    // A value created and never taken into a handle stays until a pass.
    new CScriptVarObject(&engine, engine.objectProto);
    const size_t valuesBefore = liveValues(engine);

    CScriptVarPtr kept = newObjectVar(&engine);
    kept->addChild("x", newNumberVar(&engine, CScriptNumber(1)));
    engine.collectCycles(kept);
    // The unheld value went; kept and its number stayed.
    EXPECT_EQ(liveValues(engine), valuesBefore - 1 + 2);
    EXPECT_TRUE(kept->findChild("x"));
    EXPECT_EQ(global->findChild("member")->value, member);
    EXPECT_EQ(member->getChildren().size(), 2u);
}

TEST(ScriptCycles, ValueHeldOnlyByANativeHandleSurvivesWithoutChildren)
{
    CTinyJS engine;
    CScriptVarPtr held = newObjectVar(&engine);
    CScriptVarPtr child = newObjectVar(&engine);
    held->addChild("child", child);
    child->addChild("back", held);
    CScriptVarPtr wrapper = newWrapperObjectVar(&engine, newStringVar(&engine, "s"), engine.stringProto);
    engine.collectCycles();
    EXPECT_TRUE(held->getChildren().empty());
    EXPECT_TRUE(child->getChildren().empty());
    EXPECT_FALSE(wrapper->getRawPrimitive());
    EXPECT_EQ(held->getRefs(), 1);
}

TEST(ScriptCycles, LongChainsAreMarkedClearedAndDestroyed)
{
    constexpr int kLength = 1000000;
    CTinyJS engine;
    const size_t valuesBefore = liveValues(engine);
    {
        CScriptVarPtr tail;
        CScriptVarPtr head = buildChain(engine, kLength, tail);
        engine.rootScope->addChild("chain", head);
        engine.collectCycles();  // marks a million values deep
        EXPECT_EQ(liveValues(engine), valuesBefore + kLength);

        // Closing the chain into a ring: only the clearing pass frees it.
        tail->addChild("next", head);
        CScriptVarEntryPtr link = engine.rootScope->findChild("chain");
        engine.rootScope->removeChild(link);
    }
    EXPECT_EQ(liveValues(engine), valuesBefore + kLength);
    engine.collectCycles();
    EXPECT_EQ(liveValues(engine), valuesBefore);

    // An open chain goes by reference counts alone, without nesting.
    {
        CScriptVarPtr tail;
        CScriptVarPtr head = buildChain(engine, kLength, tail);
    }
    EXPECT_EQ(liveValues(engine), valuesBefore);
}

TEST(ScriptCycles, CyclesThroughBoundFunctionsAndScopeLinks)
{
    CTinyJS engine;
    const size_t valuesBefore = liveValues(engine);
    const int entriesBefore = liveEntries();
    CScriptVarFunctionPtr target(newNativeCallbackVar(&engine, nullptr, nullptr, "target"));
    for (int i = 0; i < 10000; ++i)
    {
        // An object holding a function bound to it, with itself as argument.
        CScriptVarPtr object = newObjectVar(&engine);
        CScriptVarPtr bound = new CScriptVarFunctionBounded(target, object, {object});
        object->addChild("f", bound);

        // A block scope stored in its own parent scope.
        CScriptVarScopePtr parent(new CScriptVarScopeFnc(&engine, engine.rootScope));
        CScriptVarScopePtr let(new CScriptVarScopeLet(parent));
        parent->addChild("inner", let);

        // A with scope over an object that holds the scope, and a bound
        // function whose this-value is that scope.
        CScriptVarPtr withObject = newObjectVar(&engine);
        CScriptVarScopePtr with(new CScriptVarScopeWith(let, withObject));
        withObject->addChild("scope", with);
        CScriptVarPtr boundToScope = new CScriptVarFunctionBounded(target, with, {});
        with->addChild("g", boundToScope);
        let->addChild("h", boundToScope);

        // Values that hold themselves, over an older value that only they hold
        // outside their children: releasing each destroys its neighbour in the
        // value list.
        CScriptVarScopePtr lonelyParent(new CScriptVarScope(&engine));
        CScriptVarScopePtr selfHeld(new CScriptVarScopeLet(lonelyParent));
        selfHeld->addChild("self", selfHeld);
        CScriptVarPtr lonelyThis = newObjectVar(&engine);
        CScriptVarPtr selfBound = new CScriptVarFunctionBounded(target, lonelyThis, {});
        selfBound->addChild("self", selfBound);
    }
    EXPECT_GT(liveValues(engine), valuesBefore + 10000);
    engine.collectCycles();
    EXPECT_EQ(liveValues(engine), valuesBefore + 1);  // the target
    EXPECT_GE(liveEntries(), entriesBefore);
    target.clear();
    EXPECT_EQ(liveValues(engine), valuesBefore);
    EXPECT_EQ(liveEntries(), entriesBefore);
}

TEST(ScriptCycles, RemovedEntryHeldByAReferenceKeepsItsContents)
{
    CTinyJS engine;
    CScriptVarPtr object = newObjectVar(&engine);
    CScriptVarPtr value = newStringVar(&engine, "v");
    CScriptVarEntryRef ref(object->addChild("name", value, 5));
    EXPECT_EQ(ref.object, object);
    CScriptVarEntryPtr child = object->findChild("name");
    object->removeChild(child);
    EXPECT_FALSE(object->findChild("name"));
    EXPECT_EQ(ref->name, "name");
    EXPECT_EQ(ref->flags, 5);
    EXPECT_EQ(ref->value, value);
    engine.collectCycles();
    EXPECT_EQ(ref->value, value);
}

TEST(ScriptCycles, ValuesOutlivingTheirEngine)
{
    CScriptVarPtr survivor;
    {
        CTinyJS engine;
        survivor = newObjectVar(&engine);
        CScriptVarPtr other = newObjectVar(&engine);
        survivor->addChild("other", other);
        other->addChild("back", survivor);
    }
    // The engine is gone: the value lost its children and must not reach back.
    EXPECT_TRUE(survivor->getChildren().empty());
    EXPECT_EQ(survivor->getContext(), nullptr);
    survivor.clear();
}
} // namespace
