// Conversions of values to booleans, primitives and text, the source form,
// type names, flag texts, the dump, and deep structures that must end in a
// script error rather than a stack overflow.

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CScriptResult.h"
#include "ScriptEngine/CTinyJS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

CScriptVarPtr number(CTinyJS& engine, const CScriptNumber& n)
{
    return newNumberVar(&engine, n);
}

CScriptVarPtr array(CTinyJS& engine, const std::vector<CScriptVarPtr>& elements)
{
    CScriptVarPtr result = newArrayVar(&engine);
    for (std::size_t i = 0; i < elements.size(); ++i)
        result->setArrayIndex(static_cast<uint32_t>(i), elements[i]);
    return result;
}

// The data pointer is handed back to the callback on each call, so whatever it points to must
// outlive the function.
CScriptVarPtr function(CTinyJS& engine, CScriptNativeCallback callback, void* data = nullptr)
{
    return newNativeCallbackVar(&engine, callback, data, "f");
}

// As valueOf or toString this never yields a primitive, which forces the conversion to fail.
void returnObject(const CScriptVarScopeFncPtr& scope, void*)
{
    scope->setResult(newObjectVar(scope->getContext()));
}

// The data must point to a std::string, which receives the first argument as text. The result is a
// number rather than a string, so the caller still has to turn 255 into text itself.
void return255(const CScriptVarScopeFncPtr& scope, void* data)
{
    *static_cast<std::string*>(data) = scope->argumentAt(0)->toText();
    scope->setResult(newNumberVar(scope->getContext(), CScriptNumber(255)));
}

// An array nested `depth` levels inside arrays.
CScriptVarPtr deepArray(CTinyJS& engine, int depth)
{
    // Building from the innermost array outwards needs no recursion, so any depth can be made
    // without using up the stack. A depth of 0 gives one empty array.
    CScriptVarPtr inner = newArrayVar(&engine);
    for (int i = 0; i < depth; ++i)
    {
        CScriptVarPtr outer = newArrayVar(&engine);
        outer->setArrayIndex(0, inner);
        inner = outer;
    }
    return inner;
}

}  // namespace

TEST(ScriptConversions, ToBoolean)
{
    CTinyJS engine;
    struct Row
    {
        const char* what;
        CScriptVarPtr value;
        bool expected;
    };
    const std::vector<Row> rows = {
        {"empty string", newStringVar(&engine, ""), false},
        {"string 0", newStringVar(&engine, "0"), true},
        {"string space", newStringVar(&engine, " "), true},
        {"0", number(engine, CScriptNumber(0)), false},
        {"-0", number(engine, CScriptNumber::negativeZero()), false},
        {"NaN", number(engine, CScriptNumber::notANumber()), false},
        {"0.5", number(engine, CScriptNumber(0.5)), true},
        {"Infinity", number(engine, CScriptNumber::infinity(-1)), true},
        {"undefined", engine.undefinedValue, false},
        {"null", engine.nullValue, false},
        {"false", engine.falseValue, false},
        {"object", newObjectVar(&engine), true},
        {"empty array", newArrayVar(&engine), true},
        {"function", function(engine, returnObject), true},
        {"wrapped false", engine.falseValue->toObject(), true},
    };
    // Only the empty string is false among strings, so "0" and a space are true. Objects are true
    // whatever they wrap, even false.
    for (const Row& row : rows)
        EXPECT_EQ(row.value->toBoolean(), row.expected) << row.what;
}

TEST(ScriptConversions, TextsByClassAndRadix)
{
    CTinyJS engine;
    std::string radixSeen;
    CScriptVarPtr custom = newObjectVar(&engine);
    custom->addChild("toString", function(engine, return255, &radixSeen));
    CScriptVarPtr self = array(engine, {number(engine, CScriptNumber(1))});
    // The array now holds itself at index 1, after the number 1 at index 0.
    self->setArrayIndex(1, self);
    CScriptVarPtr holey = newArrayVar(&engine);
    // Index 0 is never set, so the array has a hole there and a length of 2.
    holey->setArrayIndex(1, number(engine, CScriptNumber(1)));
    struct Row
    {
        const char* what;
        CScriptVarPtr value;
        int radix;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"object", newObjectVar(&engine), 10, "[object Object]"},
        {"String object", newStringVar(&engine, "abc")->toObject(), 10, "abc"},
        {"Number object", number(engine, CScriptNumber(255))->toObject(), 16, "ff"},
        {"number", number(engine, CScriptNumber(255)), 36, "73"},
        {"Boolean object", engine.trueValue->toObject(), 10, "true"},
        {"nested array", array(engine, {number(engine, CScriptNumber(1)),
                                        array(engine, {number(engine, CScriptNumber(2)),
                                                       number(engine, CScriptNumber(3))})}),
         10, "1, 2, 3"},
        {"array in itself", self, 10, "1, "},
        {"undefined and null", array(engine, {engine.undefinedValue, engine.nullValue}), 10, "undefined, null"},
        {"hole", holey, 10, "undefined, 1"},
        {"array of numbers in radix 16", array(engine, {number(engine, CScriptNumber(255))}), 16, "255"},
        {"empty array", newArrayVar(&engine), 10, ""},
        {"toString giving a number", custom, 16, "ff"},
    };
    // In radix 36, 255 is 7 * 36 + 3, hence "73". An array does not pass its radix on to its
    // elements, so 255 stays "255" under radix 16. An array met inside itself adds empty text,
    // which leaves "1, ".
    for (const Row& row : rows)
        EXPECT_EQ(row.value->toText(row.radix), row.expected) << row.what;
    // The custom toString was given the radix as its argument, and the 255 it returned was then
    // written in that same radix as "ff".
    EXPECT_EQ(radixSeen, "16");
    EXPECT_EQ(self->toText(), "1, ") << "the array is usable again";
}

TEST(ScriptConversions, NoPrimitiveRaisesTypeError)
{
    CTinyJS engine;
    // Both conversion methods return objects, so whichever is tried first, the other gives no
    // primitive either.
    CScriptVarPtr stubborn = newObjectVar(&engine);
    stubborn->addChild("valueOf", function(engine, returnObject));
    stubborn->addChild("toString", function(engine, returnObject));

    try
    {
        stubborn->toText();
        ADD_FAILURE() << "no error";
    }
    catch (CScriptException* raw)
    {
        // The exception is thrown as a raw pointer, so the catcher owns it and must delete it.
        std::unique_ptr<CScriptException> error(raw);
        EXPECT_EQ(error->errorType, TypeError);
        EXPECT_EQ(error->message, "can't convert to primitive type");
    }

    // With a result object passed in, the error arrives as a thrown script value inside it and the
    // call itself returns undefined. No C++ exception leaves the call.
    engine.tryActive = true;
    CScriptResult execute;
    EXPECT_EQ(stubborn->toPrimitive(execute), engine.undefinedValue);
    ASSERT_TRUE(execute.isThrow());
    EXPECT_EQ(execute.value->toText(), "TypeError: can't convert to primitive type");
    // An abrupt state calls nothing and gives undefined.
    EXPECT_EQ(newObjectVar(&engine)->toPrimitiveForString(execute), engine.undefinedValue);
    // The result still holds the throw from above, so this conversion does not run the methods
    // either and gives NaN. These checks depend on that order.
    EXPECT_TRUE(std::isnan(stubborn->toScriptNumber(execute).toDouble()));
}

TEST(ScriptConversions, ParsableForm)
{
    CTinyJS engine;
    CScriptVarPtr o = newObjectVar(&engine);
    o->addChild("a", number(engine, CScriptNumber(1)));
    o->addChild("b c", newStringVar(&engine, "x\ty"));
    // A key that is not an identifier is quoted, and the tab inside the string is written as an
    // escape. The form without arguments puts each member on its own line, indented by three
    // spaces.
    EXPECT_EQ(o->getParsableString(), "{\n   a : 1,\n   \"b c\" : \"x\\ty\"\n}");
    EXPECT_EQ(newObjectVar(&engine)->getParsableString(), "{\n}");
    EXPECT_EQ(newArrayVar(&engine)->getParsableString(), "[]");

    // An object met twice side by side is written twice; met inside itself
    // it is "recursion".
    CScriptVarPtr twice = array(engine, {o, o});
    bool recursion = false;
    // This overload leaves the marking to its caller: the level is raised around the calls and
    // lowered again below, and each call gets a new counter value, so marks from an earlier walk
    // are not taken for a recursion.
    ++engine.markLevel;
    std::string text = twice->getParsableString("", "", ++engine.markCounter, recursion);
    EXPECT_EQ(text, "[ { a : 1, \"b c\" : \"x\\ty\" }, { a : 1, \"b c\" : \"x\\ty\" } ]");
    EXPECT_FALSE(recursion);

    o->addChild("self", o);
    // The flag was still false after the walk above, so its true value comes from this one.
    text = o->getParsableString("", "", ++engine.markCounter, recursion);
    EXPECT_EQ(text, "{ a : 1, \"b c\" : \"x\\ty\", self : recursion }");
    EXPECT_TRUE(recursion);
    --engine.markLevel;
    // The object holds itself through "self"; removing its children breaks that cycle.
    o->removeAllChildren();
}

TEST(ScriptConversions, TypeNamesAndFlags)
{
    CTinyJS engine;
    // The same function serves as a row of its own and as the getter of the accessor row, whose
    // setter is empty.
    CScriptVarPtr native = function(engine, returnObject);
    struct Row
    {
        CScriptVarPtr value;
        const char* type;
        const char* flags;
    };
    const std::vector<Row> rows = {
        {engine.undefinedValue, "undefined", ""},
        {engine.nullValue, "null", ""},
        {engine.trueValue, "boolean", "BOOLEAN "},
        {number(engine, CScriptNumber(1)), "number", "INTEGER "},
        {number(engine, CScriptNumber(1.5)), "number", "DOUBLE "},
        {engine.nanValue, "number", "NaN "},
        {engine.negativeInfinityValue, "number", "INFINITY "},
        {newStringVar(&engine, "s"), "string", "STRING "},
        {newObjectVar(&engine), "object", "OBJECT "},
        {newArrayVar(&engine), "object", "OBJECT ARRAY "},
        {newErrorVar(&engine, TypeError, "m", "", -1, -1), "object", "OBJECT "},
        {native, "function", "FUNCTION OBJECT NATIVE "},
        {newAccessorVar(&engine, CScriptVarFunctionPtr(native), CScriptVarFunctionPtr()), "accessor", "OBJECT "},
    };
    for (const Row& row : rows)
    {
        // Several rows share a type name, so the flags label a type mismatch and the type labels a
        // flags mismatch. For example 1 and 1.5 are both "number" but differ as INTEGER and
        // DOUBLE.
        EXPECT_EQ(row.value->getVarType(), row.type) << row.flags;
        EXPECT_EQ(row.value->getFlagsText(), row.flags) << row.type;
    }
}

TEST(ScriptConversions, Trace)
{
    CTinyJS engine;
    std::ostringstream out;
    engine.setOutput(&out);
    CScriptVarPtr o = newObjectVar(&engine);
    o->addChild("a", number(engine, CScriptNumber(1)));
    // The dump goes to the stream given to setOutput. Each line has the name, the text and the
    // flags, and children are indented by two more spaces.
    o->trace("o");
    EXPECT_EQ(out.str(), "'o' = '[object Object]' OBJECT \n  'a' = '1' INTEGER \n");

    out.str("");
    o->addChild("self", o);
    // The inner occurrence is printed once with the recursion note and its children are not listed
    // again, so the dump ends.
    o->trace("o");
    EXPECT_EQ(out.str(), "'o' = '[object Object]' OBJECT \n  'a' = '1' INTEGER \n"
                         "  'self' = '[object Object]' OBJECT  recursion detected\n");
    // Breaks the cycle that "self" made.
    o->removeAllChildren();
}

// Each form must report the error in the way the engine's state asks for: a CScriptException
// pointer when tryActive is false, a thrown script value when it is true, or a throw stored in a
// result object when one is passed.
TEST(ScriptConversions, DeepStructuresRaiseTooMuchRecursion)
{
    CTinyJS engine;
    std::ostringstream out;
    engine.setOutput(&out);
    CScriptVarPtr deep = deepArray(engine, 100000);
    // The lambdas give three different calls one signature, so the loop can run each of them in
    // both modes. They capture by reference and work on the one deep array.
    const std::vector<std::pair<const char*, std::function<void()>>> forms = {
        {"toText", [&] { deep->toText(); }},
        {"parsable form", [&] { deep->getParsableString(); }},
        {"trace", [&] { deep->trace("deep"); }},
    };
    for (const auto& form : forms)
    {
        SCOPED_TRACE(form.first);
        // The previous pass left this true, so it has to be reset before the first mode is tried.
        engine.tryActive = false;
        try
        {
            form.second();
            ADD_FAILURE() << "no error";
        }
        catch (CScriptException* raw)
        {
            std::unique_ptr<CScriptException> error(raw);
            EXPECT_EQ(error->message, "too much recursion");
        }
        engine.tryActive = true;
        try
        {
            form.second();
            ADD_FAILURE() << "no error";
        }
        catch (const CScriptVarPtr& thrown)
        {
            EXPECT_EQ(thrown->toText(), "Error: too much recursion");
        }
        // At rest the level is -1. Both errors left the walk from deep inside, so this shows that
        // unwinding restored the level at every step.
        EXPECT_EQ(engine.markLevel, -1);
    }
    CScriptResult execute;
    deep->toText(execute, 10);
    ASSERT_TRUE(execute.isThrow());
    EXPECT_EQ(execute.value->toText(), "Error: too much recursion");
    // The result still carries the throw, so the array is not walked again and the text is that of
    // undefined.
    EXPECT_EQ(deep->toText(execute, 10), "undefined") << "an abrupt state converts nothing";
    // Drops the array while the engine still exists, which makes releasing 100000 nested arrays a
    // step of the test too.
    deep.clear();
}
