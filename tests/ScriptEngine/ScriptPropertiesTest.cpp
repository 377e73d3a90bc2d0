// Defining properties from descriptor objects, reading descriptors back, and
// the index characters of String objects.

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CScriptResult.h"
#include "ScriptEngine/CTinyJS.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Checks how script objects define, describe, read and write their properties, partly on the
// variables themselves and partly through the natives of the script's Object. The fixture helpers
// build values and descriptor objects, and flatten results, descriptors and thrown errors into
// plain text, so that tables of expected strings can cover success and refusal alike. A definition
// made directly on a variable reports a refusal as a returned string, empty for success; the same
// refusal reached through Object arrives as a thrown script error. Later tests follow references,
// which carry an entry together with the receiver its accessors see, and lookups by dotted path.
const char* const ACCESSOR_WITH_VALUE =
    "property descriptors must not specify a value or be writable when a getter or setter has been specified";
// Compared with the whole returned text, so the wording here and in the engine has to agree letter
// for letter.
const char* const NOT_CONFIGURABLE = "can't redefine non-configurable property";

// Sets no result; it only supplies a function value that can stand under get or set in a
// descriptor.
void noop(const CScriptVarScopeFncPtr&, void*) {}

// A getter answering "this" as text, and a setter keeping what it was given.
void readThis(const CScriptVarScopeFncPtr& scope, void*)
{
    // The receiver is fetched from the scope like a parameter, under the name "this", so the
    // answer shows which value the getter ran on.
    scope->setResult(newStringVar(scope->getContext(), "got " + scope->parameter("this")->toText()));
}

// `data` is the pointer handed over when the accessor was made, here a std::string that must
// outlive it. Storing 9 through a reference with the receiver "self" leaves "9 on self" there.
void keepArgument(const CScriptVarScopeFncPtr& scope, void* data)
{
    *static_cast<std::string*>(data) = scope->argumentAt(0)->toText() + " on " + scope->parameter("this")->toText();
}

// GoogleTest builds a new fixture for each test, so frozen objects and other changes made in one
// test can't reach the next.
class ScriptProperties : public ::testing::Test
{
protected:
    CScriptVarPtr number(int n) { return newNumberVar(&engine, CScriptNumber(n)); }
    CScriptVarPtr truth(bool on) { return on ? engine.trueValue : engine.falseValue; }

    // A descriptor object with the given own children.
    CScriptVarPtr descriptor(const std::vector<std::pair<const char*, CScriptVarPtr>>& fields)
    {
        // A field that isn't listed is really absent, which differs from being present and false:
        // a setter together with writable=false is refused, a setter with no writable field is not
        // refused on that ground.
        CScriptVarPtr d = newObjectVar(&engine);
        for (const auto& field : fields)
            d->addChild(field.first, field.second);
        return d;
    }

    // The text of the descriptor of `name`: "undefined", or its fields as
    // name=value pairs.
    std::string described(const CScriptVarPtr& target, const std::string& name)
    {
        // An absent property yields the undefined value rather than an empty pointer, so the
        // result can be used at once.
        CScriptVarPtr d = target->getOwnPropertyDescriptor(name);
        if (d->isUndefined())
            return "undefined";
        std::string out;
        // The fixed order makes the text independent of how the descriptor stores its fields. Data
        // properties lack get and set, accessors lack value and writable, and the lookup skips
        // whichever pair is missing, so one loop serves both kinds.
        for (const char* field : {"value", "writable", "get", "set", "enumerable", "configurable"})
            if (CScriptVarEntryPtr child = d->findChild(field))
                out += (out.empty() ? "" : " ") + std::string(field) + "=" + child->value->toText();
        return out;
    }

    // Calls Object.`name` (or Object.prototype.`name` when `onPrototype`);
    // a thrown error comes back as "throws: " and its message.
    std::string call(const char* name, const std::vector<CScriptVarPtr>& arguments,
                     const CScriptVarPtr& self = CScriptVarPtr(), CScriptVarPtr* result = nullptr)
    {
        // Functions such as keys sit on Object itself, those meant for instances such as
        // hasOwnProperty on its prototype. A non-empty `self` selects the prototype and also
        // becomes the receiver of the call.
        CScriptVarPtr holder = engine.rootScope->findChild("Object")->value;
        if (self)
            holder = holder->findChild("prototype")->value;
        CScriptVarFunctionPtr function(holder->findChild(name)->value);
        try
        {
            CScriptVarPtr value =
                engine.callFunctionChecked(function, arguments, self ? self : engine.undefinedValue);
            // Written only after the call has returned, so a throwing call leaves the caller's
            // pointer as it was.
            if (result)
                *result = value;
            return value->toText();
        }
        catch (CScriptException* error)
        {
            // The exception is thrown as a pointer and belongs to whoever catches it; the message
            // is copied into the return value before the owner deletes it.
            std::unique_ptr<CScriptException> owned(error);
            return "throws: " + error->message;
        }
        catch (const CScriptVarPtr& thrown)
        {
            // A thrown script value need not be an error object. With a message child that text is
            // used, otherwise the text of the value itself.
            CScriptVarEntryPtr message = thrown->findChild("message");
            return "throws: " + (message ? message->value->toText() : thrown->toText());
        }
    }

    // The values made by the helpers are bound to this engine. As a member it outlives the local
    // variables of a test body, which are released first.
    CTinyJS engine;
};

// The steps run in order on one object, and each starts from what the earlier ones left: x is
// fixed by its first definition, y never comes into being, and z goes from data to accessor and
// back.
TEST_F(ScriptProperties, DefinitionTable)
{
    CScriptVarPtr o = newObjectVar(&engine);
    CScriptVarPtr getter = newNativeCallbackVar(&engine, noop, nullptr);

    struct Step
    {
        const char* name;
        // May be partial. Fields left out keep the setting of an existing property and are false
        // for a new one. When the accessor z becomes data again, writable falls to false because
        // an accessor has no such setting to keep, while enumerable and configurable stay true.
        CScriptVarPtr descriptor;
        std::string failure;   // empty for success
        std::string afterwards;  // the descriptor of the property after the step
    };
    // Repeating a definition on the fixed x succeeds as long as nothing would change. The string
    // "1" passes as the same value as the number 1, so the comparison is looser than ===, while
    // the number 2 is refused.
    const Step steps[] = {
        // Only a value: read-only, not enumerable, not configurable.
        {"x", descriptor({{"value", number(1)}}), "", "value=1 writable=false enumerable=false configurable=false"},
        {"x", descriptor({{"value", number(1)}}), "", "value=1 writable=false enumerable=false configurable=false"},
        {"x", descriptor({{"value", newStringVar(&engine, "1")}}), "",
         "value=1 writable=false enumerable=false configurable=false"},
        {"x", descriptor({{"value", number(2)}}), NOT_CONFIGURABLE,
         "value=1 writable=false enumerable=false configurable=false"},
        {"x", descriptor({{"configurable", truth(true)}}), NOT_CONFIGURABLE,
         "value=1 writable=false enumerable=false configurable=false"},
        {"x", descriptor({{"enumerable", truth(true)}}), NOT_CONFIGURABLE,
         "value=1 writable=false enumerable=false configurable=false"},
        {"x", descriptor({{"writable", truth(true)}}), NOT_CONFIGURABLE,
         "value=1 writable=false enumerable=false configurable=false"},
        {"x", descriptor({{"get", getter}}), NOT_CONFIGURABLE,
         "value=1 writable=false enumerable=false configurable=false"},
        // get together with value defines nothing.
        {"y", descriptor({{"get", getter}, {"value", number(1)}}), ACCESSOR_WITH_VALUE, "undefined"},
        {"y", descriptor({{"set", getter}, {"writable", truth(false)}}), ACCESSOR_WITH_VALUE, "undefined"},
        // A configurable data property given only enumerable keeps its value.
        {"z", descriptor({{"value", number(5)}, {"configurable", truth(true)}, {"writable", truth(true)}}), "",
         "value=5 writable=true enumerable=false configurable=true"},
        {"z", descriptor({{"enumerable", truth(true)}}), "", "value=5 writable=true enumerable=true configurable=true"},
        // A configurable property turns into an accessor and back.
        {"z", descriptor({{"get", getter}}), "",
         "get=" + getter->toText() + " set=undefined enumerable=true configurable=true"},
        {"z", descriptor({{"value", number(7)}}), "", "value=7 writable=false enumerable=true configurable=true"},
    };
    for (const Step& step : steps)
    {
        // The name alone would not tell the rows apart, since x comes up eight times; the
        // descriptor text does.
        const std::string what = std::string(step.name) + " " + step.descriptor->getParsableString();
        EXPECT_EQ(o->defineProperty(step.name, step.descriptor), step.failure) << what;
        // Checked after refusals too, to show that a refused step left the property exactly as it
        // was.
        EXPECT_EQ(described(o, step.name), step.afterwards) << what;
    }
    // described() says "undefined" also for a property that exists and holds undefined, so real
    // absence needs this separate lookup.
    EXPECT_FALSE(o->findChild("y")) << "a refused definition adds nothing";
}

TEST_F(ScriptProperties, NonExtensibleTargetRefusesNewPropertiesOnly)
{
    CScriptVarPtr o = newObjectVar(&engine);
    // Has to be added before the object is closed. A child added this way is writable, which is
    // why its value can still become 2 afterwards.
    o->addChild("kept", number(1));
    o->setExtensible(false);
    EXPECT_EQ(o->defineProperty("added", descriptor({{"value", number(1)}})), "is not extensible");
    EXPECT_FALSE(o->findChild("added"));
    EXPECT_EQ(o->defineProperty("kept", descriptor({{"value", number(2)}})), "");
    EXPECT_EQ(o->findChild("kept")->value->toText(), "2");
}

TEST_F(ScriptProperties, UndefinedValueHasNoDescriptor)
{
    CScriptVarPtr o = newObjectVar(&engine);
    o->addChild("u", engine.undefinedValue);
    o->addChild("wrapped", newWrapperObjectVar(&engine, number(3), engine.numberProto));
    // The entry exists, but because its value is undefined it gives the same answer as a name that
    // was never added.
    EXPECT_EQ(described(o, "u"), "undefined");
    EXPECT_EQ(described(o, "missing"), "undefined");
    EXPECT_EQ(described(o, "wrapped"), "value=3 writable=true enumerable=true configurable=true")
        << "a wrapper object is described by its primitive";
}

// The characters of the wrapped string act as read-only own properties. Only the plain decimal
// spelling of an index counts, so "1" finds b while "01" finds nothing.
TEST_F(ScriptProperties, StringObjectIndexCharacters)
{
    CScriptVarPtr s = newWrapperObjectVar(&engine, newStringVar(&engine, "abc"), engine.stringProto);
    struct Case
    {
        const char* name;
        std::string value;  // "<none>" when not a property
        std::string descriptor;
    };
    // Index 3 is one past the end of "abc": a reference still comes back, holding undefined and
    // with the same flags and object as a real character, yet there is no descriptor for it.
    const Case cases[] = {
        {"1", "b", "value=b writable=false enumerable=true configurable=false"},
        {"0", "a", "value=a writable=false enumerable=true configurable=false"},
        {"01", "<none>", "undefined"},
        {"3", "undefined", "undefined"},
        {"x", "<none>", "undefined"},
    };
    for (const Case& c : cases)
    {
        CScriptVarEntryRef ref = s->findOwnProperty(c.name);
        EXPECT_EQ(ref ? ref->value->toText() : "<none>", c.value) << c.name;
        if (ref)
        {
            // The whole flag value is compared, so this also proves that the writable and
            // configurable flags are off.
            EXPECT_EQ(ref->flags, SCRIPTVARENTRY_ENUMERABLE) << c.name;
            EXPECT_EQ(ref.object.get(), s.get()) << c.name;
        }
        EXPECT_EQ(described(s, c.name), c.descriptor) << c.name;
    }
    // The characters follow the rule of any fixed data property: index 1 can't become z, but
    // defining it as the b it already is changes nothing and succeeds.
    EXPECT_EQ(s->defineProperty("1", descriptor({{"value", newStringVar(&engine, "z")}})), NOT_CONFIGURABLE);
    EXPECT_EQ(s->defineProperty("1", descriptor({{"value", newStringVar(&engine, "b")}})), "");
}

TEST_F(ScriptProperties, ObjectFunctions)
{
    CScriptVarPtr o = newObjectVar(&engine);
    o->addChild("a", number(1));
    // Asked before freezing as well, so that a function answering true for everything would not
    // pass.
    EXPECT_EQ(call("isFrozen", {o}), "false");
    // The returned text is ignored, so an error would not show here; the checks that follow would
    // fail instead.
    call("freeze", {o});
    EXPECT_EQ(call("isFrozen", {o}), "true");
    EXPECT_EQ(call("isSealed", {o}), "true");
    EXPECT_EQ(call("isExtensible", {o}), "false");
    // Freezing takes away the writable and configurable flags and leaves enumerable alone.
    EXPECT_EQ(o->findChild("a")->flags, SCRIPTVARENTRY_ENUMERABLE);

    CScriptVarPtr sealed = newObjectVar(&engine);
    sealed->addChild("a", number(1));
    // The name goes straight into the lookup on Object, so it has to be spelled the way the engine
    // registers it.
    call("seel", {sealed});
    EXPECT_EQ(call("isSealed", {sealed}), "true");
    EXPECT_EQ(call("isFrozen", {sealed}), "false") << "a sealed property stays writable";

    CScriptVarPtr empty = newObjectVar(&engine);
    empty->removeAllChildren();  // not even "__proto__"
    // With no children left, no property can be writable or configurable, so refusing new ones is
    // enough to make the object both sealed and frozen.
    call("preventExtensions", {empty});
    EXPECT_EQ(call("isSealed", {empty}), "true");
    EXPECT_EQ(call("isFrozen", {empty}), "true");

    CScriptVarPtr created;
    // The empty receiver keeps the lookup on Object itself; it is written out only because the
    // result pointer comes after it in the parameter list.
    call("create", {engine.nullValue}, CScriptVarPtr(), &created);
    ASSERT_TRUE(created);
    // A null prototype is recorded as a child holding null, not by leaving the child out.
    ASSERT_TRUE(created->findChild("__proto__"));
    EXPECT_TRUE(created->findChild("__proto__")->value->isNull());
    EXPECT_EQ(call("getPrototypeOf", {created}), "null");

    CScriptVarPtr properties = newObjectVar(&engine);
    // The outer name is the property to create and its value the descriptor. The two flags not
    // given here, writable and configurable, come out false.
    properties->addChild("p", descriptor({{"value", number(4)}, {"enumerable", truth(true)}}));
    // The frozen object can still serve as a prototype, since that changes nothing in it.
    call("create", {o, properties}, CScriptVarPtr(), &created);
    EXPECT_EQ(described(created, "p"), "value=4 writable=false enumerable=true configurable=false");
    EXPECT_EQ(created->findChild("__proto__")->value.get(), o.get());

    CScriptVarPtr bad = newObjectVar(&engine);
    bad->addChild("first", descriptor({{"value", number(1)}}));
    // A plain number stands where a descriptor is required. By then "first" has already been
    // defined on the target, which the check after the table relies on.
    bad->addChild("second", number(2));
    CScriptVarPtr target = newObjectVar(&engine);

    struct Failure
    {
        const char* name;
        std::vector<CScriptVarPtr> arguments;
        const char* message;
    };
    // A missing argument is reported in the same words as one of the wrong kind: getPrototypeOf
    // with none and keys with 1 give the same message. The rows share `target`, and only the one
    // with `bad` leaves something on it.
    const Failure failures[] = {
        {"create", {number(5)}, "throws: argument is not an object or null"},
        {"defineProperties", {target}, "throws: Object.defineProperties requires 2 arguments"},
        {"defineProperties", {target, bad}, "throws: descriptor for second is not an object"},
        {"defineProperty", {target, newStringVar(&engine, "x"), number(1)}, "throws: attributes is not an object"},
        {"keys", {number(1)}, "throws: argument is not an object"},
        {"getPrototypeOf", {}, "throws: argument is not an object"},
    };
    for (const Failure& f : failures)
        EXPECT_EQ(call(f.name, f.arguments), f.message) << f.name;
    EXPECT_TRUE(target->findChild("first")) << "properties defined before a failure stay";

    // Despite the variable's name the object is only closed to new properties, not frozen.
    CScriptVarPtr frozen = newObjectVar(&engine);
    call("preventExtensions", {frozen});
    // The text that a direct defineProperty returns for a closed object comes back here as the
    // message of the thrown error.
    EXPECT_EQ(call("defineProperty", {frozen, newStringVar(&engine, "x"), descriptor({{"value", number(1)}})}),
              "throws: is not extensible");
}

TEST_F(ScriptProperties, KeysComeInByteOrder)
{
    // Eleven elements are the fewest that tell the orders apart: as text 10 falls between 1 and 2,
    // as a number it would come last.
    CScriptVarPtr array = newArrayVar(&engine);
    for (uint32_t i = 0; i < 11; ++i)
        array->setArrayIndex(i, number(static_cast<int>(i)));
    EXPECT_EQ(call("keys", {array}), "0, 1, 10, 2, 3, 4, 5, 6, 7, 8, 9");

    CScriptVarPtr o = newObjectVar(&engine);
    o->addChild("b", number(1));
    o->addChild("a", number(1));
    // Defined with a value alone and therefore not enumerable: keys leaves it out,
    // getOwnPropertyNames lists it.
    o->defineProperty("hidden", descriptor({{"value", number(1)}}));
    EXPECT_EQ(call("keys", {o}), "a, b");
    // The underscore is byte 95 and the lowercase letters start at 97, so "__proto__" comes first.
    EXPECT_EQ(call("getOwnPropertyNames", {o}), "__proto__, a, b, hidden");

    CScriptVarPtr s = newWrapperObjectVar(&engine, newStringVar(&engine, "xy"), engine.stringProto);
    EXPECT_EQ(call("keys", {s}), "0, 1");
}

TEST_F(ScriptProperties, HasOwnProperty)
{
    CScriptVarPtr o = newObjectVar(&engine);
    o->addChild("u", engine.undefinedValue);
    o->addChild("n", engine.nullValue);
    CScriptVarPtr s = newWrapperObjectVar(&engine, newStringVar(&engine, "abc"), engine.stringProto);
    struct Case
    {
        CScriptVarPtr self;
        const char* name;
        const char* expected;
    };
    // A property holding undefined counts as not owned, one holding null as owned. toString is
    // only inherited, "1e0" equals 1 as a number but is not an index name, and 3 lies past the end
    // of "abc".
    const Case cases[] = {
        {o, "u", "false"}, {o, "n", "true"},  {o, "toString", "false"}, {s, "1", "true"},
        {s, "0", "true"},  {s, "01", "false"}, {s, "3", "false"},       {s, "1e0", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(call("hasOwnProperty", {newStringVar(&engine, c.name)}, c.self), c.expected) << c.name;
}

TEST_F(ScriptProperties, ReferencesReadAndWriteThroughAccessors)
{
    CScriptVarPtr array = newArrayVar(&engine);
    // Setting index 4 alone gives the array a length of 5.
    array->setArrayIndex(4, number(1));
    CScriptVarEntryRef length(array->findChild("length"));
    CScriptResult execute;
    CScriptVarEntryRef read = length.getValue(execute);
    EXPECT_EQ(read->value->toText(), "5") << "the native getter runs";
    // What the getter returns is a loose value, with neither an owner nor a holding object, so it
    // does not stand for a property of the array.
    EXPECT_EQ(read->owner, nullptr);
    EXPECT_FALSE(read.object);
    EXPECT_EQ(length->flags & SCRIPTVARENTRY_WRITABLE, 0);

    // Declared before the object whose accessor keeps a raw pointer to it, so it is destroyed
    // after that object.
    std::string stored;
    CScriptVarPtr o = newObjectVar(&engine);
    o->addChild("name", newStringVar(&engine, "o"));
    o->addChild("both", newAccessorVar(&engine, readThis, nullptr, keepArgument, &stored));
    o->addChild("getOnly", newAccessorVar(&engine, readThis, nullptr, nullptr, nullptr));
    o->addChild("plain", number(1));
    // Differs from the object owning the entries, so the texts reveal whether an accessor got the
    // reference's receiver or the owner.
    CScriptVarPtr self = newStringVar(&engine, "self");

    CScriptVarEntryRef both(o->findChild("both"), self);
    EXPECT_EQ(both.getValueChecked()->value->toText(), "got self");
    both.setValueChecked(number(9));
    EXPECT_EQ(stored, "9 on self");
    EXPECT_TRUE(o->findChild("both")->value->isAccessor()) << "a setter call keeps the accessor";

    CScriptVarEntryRef getOnly(o->findChild("getOnly"));
    getOnly.setValue(execute, number(3));
    EXPECT_TRUE(o->findChild("getOnly")->value->isAccessor()) << "without a setter the store is dropped";

    CScriptVarEntryRef plain(o->findChild("plain"));
    // Compares the entries themselves rather than their values, showing that reading plain data
    // makes no copy.
    EXPECT_EQ(plain.getValue(execute).entry, plain.entry) << "data reads as the reference itself";
    EXPECT_EQ(plain.setValueChecked(number(2))->value->toText(), "2");
    EXPECT_EQ(o->findChild("plain")->value->toText(), "2");

    // A plain entry handle reads through its owner as this.
    EXPECT_EQ(o->findChild("both").getValue(execute)->value->toText(), "got " + o->toText());
    // No receiver was given, so the setter sees the owner this time, not "self".
    o->findChild("both").setValueChecked(number(8));
    EXPECT_EQ(stored, "8 on " + o->toText());

    // Both halves must change places: `both` now leads to the entry "plain", and `plain` carries
    // the receiver "self".
    both.swap(plain);
    EXPECT_EQ(both->name, "plain");
    EXPECT_EQ(plain.object.get(), self.get());
}

TEST_F(ScriptProperties, ChildrenByNameAndPath)
{
    CScriptVarPtr o = newObjectVar(&engine);
    CScriptVarEntryPtr made = o->findChildOrCreate("x");
    EXPECT_TRUE(made->value->isUndefined());
    EXPECT_EQ(made->flags, SCRIPTVARENTRY_DEFAULT);
    // The second request returns the very same entry, not a fresh one.
    EXPECT_EQ(o->findChildOrCreate("x"), made);

    // A pure lookup must not create the steps it misses, or the creating call after it would prove
    // nothing.
    EXPECT_FALSE(o->findChildByPath("a.b.c"));
    CScriptVarEntryPtr c = o->findChildOrCreateByPath("a.b.c");
    ASSERT_TRUE(c);
    // Here even the last step is filled with an object, whereas findChildOrCreate leaves a new
    // child undefined.
    EXPECT_TRUE(c->value->isObject());
    EXPECT_EQ(o->findChildByPath("a.b.c"), c);
    EXPECT_EQ(o->findChildOrCreateByPath("a.b.c"), c) << "existing steps are followed, not replaced";
    // "a" exists but has no "x". The search ends there and does not fall back to the "x" lying
    // directly on the outer object.
    EXPECT_FALSE(o->findChildByPath("a.x.c"));
    EXPECT_EQ(o->findChildByPath("x"), made);
}

}  // namespace
