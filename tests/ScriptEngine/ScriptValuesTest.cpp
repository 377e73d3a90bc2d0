// Value classes: child order and array indices, number normalisation and the
// shared number values, clones, handles and the exception text form.

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CTinyJS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// The result is a reference, so a handle must still hold the number value while it is read. The
// calls below read it within the same full expression, where even a temporary argument is still
// alive.
const CScriptNumber& numberOf(const CScriptVarPtr& value)
{
    return CScriptVarPointer<CScriptVarNumber>(value)->getNumber();
}

// The names come out in the order the children are stored, so comparing the result checks the
// order as well as the set.
std::vector<std::string> childNames(const CScriptVarPtr& value)
{
    std::vector<std::string> names;
    for (const CScriptVarEntryPtr& child : value->getChildren())
        names.push_back(child->name);
    return names;
}

// Calls the getter of an accessor child with `thisValue`, as a property read would.
CScriptVarPtr callGetter(CTinyJS& engine, const CScriptVarPtr& holder, const std::string& name)
{
    // Finding the child does not run the accessor: its value is an object that holds the getter
    // function as a child of its own, so the function has to be fetched in a second step.
    CScriptVarEntryPtr accessor = holder->findChild(name);
    CScriptVarPointer<CScriptVarFunctionNative> getter(accessor->value->findChild("__accessor_get__")->value);
    // The scope has an empty parent, so the getter is given nothing but the "this" added next.
    CScriptVarScopeFncPtr scope(new CScriptVarScopeFnc(&engine, CScriptVarScopePtr()));
    scope->addChild("this", holder);
    getter->callFunction(scope);
    // The result is left in the scope as a child named "return" and can be read only after the
    // call. The returned handle keeps the value alive once the scope is gone.
    return scope->findChild("return")->value;
}

// A name is an index only in its plain decimal form: no sign, fraction, leading zero or trailing
// letter. The range ends at 4294967294, so that the largest index plus one still fits in 32 bits
// as a length.
TEST(ScriptValues, ArrayIndexNames)
{
    const struct
    {
        const char* name;
        uint32_t index;
    } cases[] = {
        {"0", 0},
        {"2", 2},
        {"10", 10},
        {"4294967294", 4294967294u},
        {"4294967295", SCRIPT_NOT_AN_INDEX},
        {"4294967296", SCRIPT_NOT_AN_INDEX},
        {"99999999999", SCRIPT_NOT_AN_INDEX},
        {"01", SCRIPT_NOT_AN_INDEX},
        {"-1", SCRIPT_NOT_AN_INDEX},
        {"1.5", SCRIPT_NOT_AN_INDEX},
        {"", SCRIPT_NOT_AN_INDEX},
        {"1a", SCRIPT_NOT_AN_INDEX},
        {"length", SCRIPT_NOT_AN_INDEX},
    };
    // The name is printed in quotes so that the row with the empty name can be recognised when it
    // fails.
    for (const auto& c : cases)
        EXPECT_EQ(arrayIndexOf(c.name), c.index) << '"' << c.name << '"';
}

// Children fall into two groups, names sorted as text and then indices sorted by number, and the
// array length is worked out from the second group.
TEST(ScriptValues, ChildOrderAndArrayLength)
{
    CTinyJS engine;
    CScriptVarPtr array = newArrayVar(&engine);
    CScriptVarPtr one = newNumberVar(&engine, CScriptNumber(1));
    array->setArrayIndex(10, one);
    array->addChild("b", one);
    array->setArrayIndex(2, one);
    // The insertion order was 10, b, 2. Index 2 comes before 10 because indices compare as
    // numbers; as text "10" would sort before "2".
    EXPECT_EQ(childNames(array), (std::vector<std::string>{"__proto__", "b", "length", "2", "10"}));
    // The length is the highest index plus one, here 10 + 1, although only two elements exist.
    EXPECT_EQ(array->getArrayLength(), 11u);
    EXPECT_EQ(numberOf(callGetter(engine, array, "length")).intValue(), 11);
    EXPECT_EQ(array->getArrayIndex(2), one);
    // A hole inside the length reads as undefined, not as an empty handle, so the result can be
    // dereferenced.
    EXPECT_TRUE(array->getArrayIndex(3)->isUndefined());

    // Names that look like numbers but are not indices sort with the names.
    for (const char* name : {"01", "-1", "1.5", "", "4294967295"})
        array->addChild(name, one);
    // The text order is by character code: "-" before the digits, the digits before "_", and "_"
    // before the letters. "4294967295" is one past the largest index and so stands among the
    // names.
    EXPECT_EQ(childNames(array), (std::vector<std::string>{"", "-1", "01", "1.5", "4294967295", "__proto__", "b",
                                                           "length", "2", "10"}));
    EXPECT_EQ(array->getArrayLength(), 11u);

    for (const char* index : {"2", "10"})
    {
        CScriptVarEntryPtr child = array->findChild(index);
        // Removal also clears the handle passed in, so the caller must not use it to reach the
        // removed child afterwards.
        EXPECT_TRUE(array->removeChild(child));
        EXPECT_FALSE(child);
    }
    // With both indices gone the length drops back to 0, even though "4294967295" is still a
    // child.
    EXPECT_EQ(array->getArrayLength(), 0u);
    EXPECT_EQ(numberOf(callGetter(engine, array, "length")).intValue(), 0);

    // The largest index gives a length beyond the integer range.
    array->setArrayIndex(4294967294u, one);
    // 4294967294 + 1 is 4294967295, the largest 32-bit unsigned value, so the sum does not wrap to
    // 0.
    EXPECT_EQ(array->getArrayLength(), 4294967295u);
    CScriptVarPtr length = callGetter(engine, array, "length");
    // The length getter has to switch to a double here, because an integer number ends at
    // 2147483647.
    EXPECT_TRUE(length->isDouble());
    EXPECT_EQ(numberOf(length).doubleValue(), 4294967295.0);

    // An empty handle is accepted and reported as nothing removed.
    CScriptVarEntryPtr none;
    EXPECT_FALSE(array->removeChild(none));
    // A plain object has no array length, whatever its children.
    CScriptVarPtr object = newObjectVar(&engine);
    object->setArrayIndex(5, one);
    EXPECT_EQ(object->getArrayLength(), 0u);
}

// The two ways of adding differ when the name is taken: addChild leaves the old child alone, while
// addChildOrReplace changes the value but not the flags.
TEST(ScriptValues, AddChildKeepsAndReplaceKeepsFlags)
{
    CTinyJS engine;
    CScriptVarPtr object = newObjectVar(&engine);
    CScriptVarPtr first = newStringVar(&engine, "first");
    CScriptVarPtr second = newStringVar(&engine, "second");
    CScriptVarEntryPtr added = object->addChild("x", first, 5);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->owner, object.get());

    // The empty result is the only sign that the name was taken, so a caller that needs the new
    // value stored must test it.
    EXPECT_FALSE(object->addChild("x", second, 7));
    EXPECT_EQ(object->findChild("x")->value, first);

    // The existing entry is updated in place, so handles to it see the new value. The flags
    // argument 7 has no effect here, and the entry keeps the 5 it was created with.
    CScriptVarEntryPtr replaced = object->addChildOrReplace("x", second, 7);
    EXPECT_EQ(replaced, added);
    EXPECT_EQ(replaced->value, second);
    EXPECT_EQ(replaced->flags, 5);

    // An empty value is stored as undefined.
    EXPECT_EQ(object->addChild("u", CScriptVarPtr())->value, engine.undefinedValue);
}

// A string carries its length as an ordinary integer child, unlike an array, whose length is read
// through a getter.
TEST(ScriptValues, StringChildren)
{
    CTinyJS engine;
    CScriptVarPtr text = newStringVar(&engine, "abc");
    ASSERT_EQ(childNames(text), (std::vector<std::string>{"__proto__", "length"}));
    EXPECT_EQ(text->findChild("__proto__")->flags, 1);
    EXPECT_EQ(text->findChild("__proto__")->value, engine.stringProto);
    CScriptVarEntryPtr length = text->findChild("length");
    EXPECT_EQ(length->flags, 0);
    EXPECT_TRUE(length->value->isInt());
    EXPECT_EQ(numberOf(length->value).intValue(), 3);
    // Extensibility is a property of the kind of value: a string refuses it, while a new plain
    // object allows it.
    EXPECT_FALSE(text->isExtensible());
    EXPECT_TRUE(newObjectVar(&engine)->isExtensible());
    // 2147483648 is one above the largest integer value, so a size this big must become a double
    // instead of turning negative.
    EXPECT_EQ(CScriptNumber::fromSize(2147483648u).getKind(), CScriptNumber::DOUBLE);
}

// A number takes the narrowest kind that keeps its value. Whole doubles from -2147483648 to
// 2147483647 become INT, and -0, the infinities and NaN have kinds of their own.
TEST(ScriptValues, NumberNormalisation)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        CScriptNumber number;
        int kind;
        // The meaning depends on the kind: the number itself for INT and DOUBLE, the sign for
        // INFINITE, and only a label in the trace for the other two.
        double value;
    } cases[] = {
        {CScriptNumber(-0.0), CScriptNumber::NEGATIVE_ZERO, 0},
        {CScriptNumber(0.0), CScriptNumber::INT, 0},
        {CScriptNumber(inf), CScriptNumber::INFINITE, 1},
        {CScriptNumber(-inf), CScriptNumber::INFINITE, -1},
        {CScriptNumber(std::nan("")), CScriptNumber::NOT_A_NUMBER, 0},
        {CScriptNumber(-std::nan("")), CScriptNumber::NOT_A_NUMBER, 0},
        {CScriptNumber(6.0), CScriptNumber::INT, 6},
        {CScriptNumber(-2147483648.0), CScriptNumber::INT, -2147483648.0},
        {CScriptNumber(2147483647.0), CScriptNumber::INT, 2147483647.0},
        {CScriptNumber(2147483648.0), CScriptNumber::DOUBLE, 2147483648.0},
        {CScriptNumber(-2147483649.0), CScriptNumber::DOUBLE, -2147483649.0},
        {CScriptNumber(2147483648u), CScriptNumber::DOUBLE, 2147483648.0},
        {CScriptNumber(2147483647u), CScriptNumber::INT, 2147483647.0},
        {CScriptNumber(1.5), CScriptNumber::DOUBLE, 1.5},
        {CScriptNumber(-0.5), CScriptNumber::DOUBLE, -0.5},
    };
    for (const auto& c : cases)
    {
        // The trace adds the row's value to a failure message, since the checks below share the
        // same lines for all rows.
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.number.getKind(), c.kind);
        if (c.kind == CScriptNumber::INT)
        {
            EXPECT_EQ(c.number.intValue(), c.value);
        }
        if (c.kind == CScriptNumber::DOUBLE)
        {
            EXPECT_EQ(c.number.doubleValue(), c.value);
        }
        if (c.kind == CScriptNumber::INFINITE)
        {
            // isInfinity gives a sign and not a plain yes or no: 1 for positive and -1 for
            // negative infinity.
            EXPECT_EQ(c.number.isInfinity(), c.value);
        }
    }
    // The sign bit is tested because -0.0 == 0.0 is true, so an ordinary comparison would not
    // notice a lost sign.
    EXPECT_TRUE(std::signbit(CScriptNumber(-0.0).toDouble()));
}

// Negative zero, NaN and the two infinities exist once per engine, and newNumberVar hands out
// those objects. Ordinary numbers get a new object for each call.
TEST(ScriptValues, NumberValuesAndSharedConstants)
{
    CTinyJS engine;
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(newNumberVar(&engine, CScriptNumber(-0.0)), engine.negativeZeroValue);
    EXPECT_EQ(newNumberVar(&engine, CScriptNumber(std::nan(""))), engine.nanValue);
    EXPECT_EQ(newNumberVar(&engine, CScriptNumber(inf)), engine.positiveInfinityValue);
    EXPECT_EQ(newNumberVar(&engine, CScriptNumber(-inf)), engine.negativeInfinityValue);
    // The unshared form makes a separate object even for a value that has a shared one.
    EXPECT_NE(newNumberVarUnshared(&engine, CScriptNumber(-inf)), engine.negativeInfinityValue);
    // Two zeros are unequal here because handles compare by object, not by the number inside.
    EXPECT_NE(newNumberVar(&engine, CScriptNumber(0)), newNumberVar(&engine, CScriptNumber(0)));

    const struct
    {
        CScriptVarPtr value;
        // True only for ordinary integers and doubles; negative zero counts as not real, just like
        // NaN and the infinities. The string "1" is not converted first.
        bool real;
        int infinity;
        bool isNaN;
    } cases[] = {
        {engine.nanValue, false, 0, true},
        {engine.positiveInfinityValue, false, 1, false},
        {engine.negativeInfinityValue, false, -1, false},
        {engine.negativeZeroValue, false, 0, false},
        {newNumberVar(&engine, CScriptNumber(0)), true, 0, false},
        {newNumberVar(&engine, CScriptNumber(2.5)), true, 0, false},
        {newStringVar(&engine, "1"), false, 0, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.value->isRealNumber(), c.real);
        EXPECT_EQ(c.value->isInfinity(), c.infinity);
        EXPECT_EQ(c.value->isNaN(), c.isNaN);
    }
}

// The class questions overlap: an array, an error and a function are each an object as well, so
// code that branches on them must ask the narrower question first.
TEST(ScriptValues, ClassQuestions)
{
    CTinyJS engine;
    CScriptVarPtr array = newArrayVar(&engine);
    CScriptVarPtr error = newErrorVar(&engine, ReferenceError, "x is not defined", "a.js", 4, 10);
    // The null callback is harmless as long as the function is only inspected, as it is here, and
    // never called.
    CScriptVarPtr function = newNativeCallbackVar(&engine, nullptr, nullptr, "f");
    CScriptVarPtr scope = new CScriptVarScope(&engine);
    EXPECT_TRUE(array->isObject() && array->isArray() && !array->isFunction());
    EXPECT_TRUE(error->isObject() && error->isError());
    EXPECT_TRUE(function->isFunction() && function->isNative() && function->isObject());
    EXPECT_FALSE(scope->isObject());
    EXPECT_TRUE(engine.undefinedValue->isUndefined() && engine.undefinedValue->isPrimitive());
    EXPECT_TRUE(engine.nullValue->isNull() && engine.trueValue->isBool());
    for (const CScriptVarPtr& value : {array, error, function})
        EXPECT_EQ(CScriptVarPointer<CScriptVarObject>(value)->getClassName(), "Object");
    // The tag passed at creation replaces the default class name "Object".
    EXPECT_EQ(CScriptVarPointer<CScriptVarObject>(newTypeTaggedVar(&engine, engine.objectProto, "StopIteration"))
                  ->getClassName(),
              "StopIteration");

    // Error objects carry their position 1-based, and their prototype by type.
    EXPECT_EQ(error->findChild("__proto__")->value, engine.errorProtos[ReferenceError]);
    EXPECT_EQ(numberOf(error->findChild("lineNumber")->value).intValue(), 5);
    EXPECT_EQ(numberOf(error->findChild("column")->value).intValue(), 11);
    // An empty message creates no child at all, so readers must expect findChild to give an empty
    // handle.
    EXPECT_FALSE(newErrorVar(&engine, TypeError, "", "", -1, -1)->findChild("message"));

    // Functions get "length" from their parameter count.
    EXPECT_EQ(function->getFunctionData()->name, "f");
    EXPECT_EQ(numberOf(function->findChild("length")->value).intValue(), 0);
    // Two LEX_ID tokens stand for two parameters. Once this data is set, "length" reads 2 where it
    // read 0 before.
    auto* data = new CScriptTokenDataFnc();
    data->parameters.emplace_back(LEX_ID);
    data->parameters.emplace_back(LEX_ID);
    CScriptVarFunctionPtr(function)->setFunctionData(data);
    EXPECT_EQ(numberOf(function->findChild("length")->value).intValue(), 2);
}

// How deep a clone goes depends on the class, and these cases fix what is copied, what is shared
// and what is lost.
TEST(ScriptValues, Clones)
{
    CTinyJS engine;
    // A String wrapper's clone has no primitive value.
    CScriptVarPtr wrapper = newWrapperObjectVar(&engine, newStringVar(&engine, "abc"), engine.stringProto);
    ASSERT_TRUE(wrapper->getRawPrimitive());
    CScriptVarPtr wrapperClone = wrapper->clone();
    EXPECT_FALSE(wrapperClone->getRawPrimitive());
    EXPECT_EQ(wrapperClone->findChild("__proto__")->value, engine.stringProto);

    // A plain object's clone shares its property values and flags.
    CScriptVarPtr object = newObjectVar(&engine);
    CScriptVarPtr inner = newObjectVar(&engine);
    object->addChild("inner", inner, 5);
    CScriptVarPtr objectClone = object->clone();
    EXPECT_EQ(childNames(objectClone), childNames(object));
    EXPECT_EQ(objectClone->findChild("inner")->value, inner);
    EXPECT_EQ(objectClone->findChild("inner")->flags, 5);
    // The entries are separate objects although both point to the same value, so replacing the
    // value in one object leaves the other unchanged.
    EXPECT_NE(objectClone->findChild("inner"), object->findChild("inner"));
    // The child is added after cloning and still shows up through the clone, which proves that the
    // inner object is shared and not copied.
    inner->addChild("seen", engine.trueValue);
    EXPECT_TRUE(objectClone->findChild("inner")->value->findChild("seen"));

    // A bound function's clone keeps target, this and arguments.
    CScriptVarFunctionPtr target(newNativeCallbackVar(&engine, nullptr, nullptr, "target"));
    CScriptVarPtr thisValue = newObjectVar(&engine);
    std::vector<CScriptVarPtr> arguments{newNumberVar(&engine, CScriptNumber(1)), newStringVar(&engine, "two")};
    CScriptVarPointer<CScriptVarFunctionBounded> bound(new CScriptVarFunctionBounded(target, thisValue, arguments));
    // A bound function has no name of its own here: its function data gives the name of the
    // target.
    EXPECT_EQ(bound->getFunctionData()->name, "target");
    CScriptVarPointer<CScriptVarFunctionBounded> boundClone(bound->clone());
    ASSERT_TRUE(boundClone);
    EXPECT_EQ(boundClone->getBoundTarget(), target);
    EXPECT_EQ(boundClone->getBoundThis(), thisValue);
    EXPECT_EQ(boundClone->getBoundArguments(), arguments);
    EXPECT_EQ(boundClone->getFunctionData(), bound->getFunctionData());

    // Primitives clone their contents; scopes have no clone.
    CScriptVarPointer<CScriptVarString> textClone(newStringVar(&engine, "xyz")->clone());
    EXPECT_EQ(textClone->getString(), "xyz");
    EXPECT_EQ(numberOf(newNumberVar(&engine, CScriptNumber(2.5))->clone()).doubleValue(), 2.5);
    // The result is an empty handle, so code that clones an arbitrary value must test it before
    // use.
    EXPECT_FALSE(CScriptVarPtr(new CScriptVarScope(&engine))->clone());
    EXPECT_FALSE(CScriptVarPtr(new CScriptVarScopeLet(engine.rootScope))->clone());
}

// Objects and entries count their own references. The order of the steps matters, since each
// expected count builds on the handles made before it.
TEST(ScriptValues, HandleCounts)
{
    CTinyJS engine;
    CScriptVar* raw = new CScriptVarObject(&engine, engine.objectProto);
    // A new object starts at 0 and belongs to nobody until the first handle takes it.
    EXPECT_EQ(raw->getRefs(), 0);
    CScriptVarPtr a(raw);
    CScriptVarPtr b = a;
    EXPECT_EQ(raw->getRefs(), 2);
    // Assigning a handle to itself, or to another handle of the same object, must leave the count
    // at 2 and never let it touch 0 on the way, which would free the object.
    a = a;
    a = b;
    EXPECT_EQ(raw->getRefs(), 2);
    // Moving gives up the reference b had and hands over the one from a, so the count goes from 2
    // to 1 and a is left empty.
    b = std::move(a);
    EXPECT_EQ(raw->getRefs(), 1);
    EXPECT_FALSE(a);

    CScriptVarEntryPtr entry(b, "name", 7);
    CScriptVarEntryPtr copy = entry;
    copy = entry;
    EXPECT_EQ(entry->refCount, 2);
    EXPECT_EQ(entry->owner, nullptr);
    // The two entry handles share one entry, and that entry holds the object once. Together with b
    // this makes 2, not 3.
    EXPECT_EQ(raw->getRefs(), 2);

    // A reference whose entry nobody else holds reuses it in place.
    copy.clear();
    CScriptVarEntryRef ref(entry);
    // With this handle gone, ref is the only holder of the entry, which is the condition for
    // reuse.
    entry.clear();
    CScriptVarEntry* before = ref.entry.get();
    ref.assignTemporary(engine.trueValue, "other", 3);
    EXPECT_EQ(ref.entry.get(), before);
    EXPECT_EQ(ref->name, "other");
    EXPECT_EQ(ref->flags, 3);
    // Reusing the entry dropped its old value, so b alone still holds the object.
    EXPECT_EQ(raw->getRefs(), 1);
    // A second holder now exists, so the next assignment has to make a new entry; otherwise it
    // would change the name that shared sees. It also keeps the old entry alive, so its address
    // cannot be given out again and the comparison with before stays meaningful.
    CScriptVarEntryPtr shared = ref.entry;
    ref.object = b;
    ref.assignTemporaryNoThis(engine.falseValue, "third", 7);
    EXPECT_NE(ref.entry.get(), before);
    EXPECT_EQ(shared->name, "other");
    // The NoThis form also clears the object that was set just before, so no stale "this" is left
    // in the reference.
    EXPECT_FALSE(ref.object);
}

// The text is built from optional parts. A position of -1 drops that part, other positions are
// printed plus one, and an empty or null file name drops the "in" part. Without a type the prefix
// is "Error". The word "at" belongs to the line, so a column alone gives " Column:8".
TEST(ScriptValues, ExceptionText)
{
    const struct
    {
        CScriptException exception;
        const char* text;
    } cases[] = {
        {CScriptException(TypeError, "msg", "", -1, -1), "TypeError: msg"},
        {CScriptException("msg", "", 0, 0), "Error: msg at Line:1 Column:1"},
        {CScriptException(SyntaxError, "msg", "a.js", -1, -1), "SyntaxError: msg in a.js"},
        {CScriptException(ReferenceError, "x is not defined", "a.js", 4, 10),
         "ReferenceError: x is not defined at Line:5 Column:11 in a.js"},
        {CScriptException(RangeError, "r", std::string(), 2, -1), "RangeError: r at Line:3"},
        {CScriptException(EvalError, "e", nullptr, -1, 7), "EvalError: e Column:8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.exception.toString(), c.text);
}
} // namespace
