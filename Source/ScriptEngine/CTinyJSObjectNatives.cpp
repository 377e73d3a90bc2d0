// The property functions of Object: prototypes, extensibility, keys,
// descriptors, defining properties and hasOwnProperty.

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/ScriptNativeData.h"
#include "ScriptEngine/ScriptVar.h"

#include <cstdint>
#include <set>
#include <string>

namespace
{

// How far Object.preventExtensions, seel and freeze go, and which of them
// isExtensible, isSealed and isFrozen test.
enum Restriction
{
    // The values travel as user data from the table in addObjectNatives to nativeObjectRestrict
    // and nativeObjectIsRestricted, which hand them to clearedFlags.
    NO_EXTENSIONS = 0,
    SEALED = 1,
    FROZEN = 2,
};

// Argument `index`, which must be an object, else a TypeError.
CScriptVarPtr objectArgument(const CScriptVarScopeFncPtr& scope, int index)
{
    CScriptVarPtr value = scope->argumentAt(index);
    // The callers use the result as an object without another test, so throwScriptError has to
    // leave by an exception here.
    if (!value->isObject())
        scope->throwScriptError(TypeError, "argument is not an object");
    return value;
}

// The flags that a restriction takes away from every own property.
int clearedFlags(int restriction)
{
    // FROZEN takes away all that SEALED does and the writable flag too, so a frozen object also
    // passes isSealed.
    if (restriction == FROZEN)
        return SCRIPTVARENTRY_CONFIGURABLE | SCRIPTVARENTRY_WRITABLE;
    if (restriction == SEALED)
        return SCRIPTVARENTRY_CONFIGURABLE;
    return 0;
}

// Defines on `target` every enumerable own property of `properties`, each
// from the descriptor object it holds; a failure raises a TypeError and keeps
// the properties defined before it.
void defineAll(CTinyJS& engine, const CScriptVarScopeFncPtr& scope, const CScriptVarPtr& target,
               const CScriptVarPtr& properties)
{
    std::set<std::string> names;
    // The names are collected before the first definition and come out of the set in string order,
    // not in the order they were added. That order decides which properties are already defined
    // when a later one fails.
    properties->keys(names, true, 0);
    for (const std::string& name : names)
    {
        CScriptVarEntryRef property = properties->findOwnProperty(name);
        // A getter called in an earlier pass can run script code that removes a property whose
        // name was already collected. Such a name yields undefined and fails the object test
        // below.
        CScriptVarPtr descriptor = property ? property->value : engine.undefinedValue;
        if (descriptor->isAccessor())
        {
            // An accessor stands for the value its getter returns, so the getter is called to
            // obtain the descriptor. Without a getter the descriptor is undefined and is rejected
            // below.
            CScriptVarEntryPtr getter = descriptor->findChild("__accessor_get__");
            descriptor = getter ? engine.callFunctionChecked(CScriptVarFunctionPtr(getter->value), {}, property.object)
                                : engine.undefinedValue;
        }
        if (!descriptor->isObject())
            scope->throwScriptError(TypeError, "descriptor for " + name + " is not an object");
        // defineProperty reports failure as a message; an empty string means success.
        const std::string failure = target->defineProperty(name, descriptor);
        if (!failure.empty())
            scope->throwScriptError(TypeError, failure);
    }
}

// True for a canonical array index name: digits only, no leading zero
// unless it is "0", at most 4294967295.
bool isCanonicalIndex(const std::string& name, uint64_t& index)
{
    // Ten characters are the length of 4294967295. The limit also keeps the sum below 10000000000,
    // so the 64-bit index cannot overflow; 9999999999 is computed without trouble and rejected
    // only by the final comparison. "01" fails on its leading zero.
    if (name.empty() || name.size() > 10 || (name[0] == '0' && name.size() > 1))
        return false;
    index = 0;
    for (char c : name)
    {
        if (c < '0' || c > '9')
            return false;
        index = index * 10 + static_cast<uint64_t>(c - '0');
    }
    // index has been written even when this is false, so callers may use it only after a true
    // result.
    return index <= 4294967295u;
}

}  // namespace

// Registers the functions from one table. Several entries share a native and differ only in
// userData, which selects the restriction, the kind of key listing, or create against
// defineProperties.
void CTinyJS::addObjectNatives()
{
    struct Declaration
    {
        const char* signature;
        void (CTinyJS::*native)(const CScriptVarScopeFncPtr&, void*);
        int userData;
    };
    static const Declaration declarations[] = {
        {"function Object.getPrototypeOf(obj)", &CTinyJS::nativeObjectGetPrototypeOf, 0},
        {"function Object.preventExtensions(obj)", &CTinyJS::nativeObjectRestrict, NO_EXTENSIONS},
        {"function Object.isExtensible(obj)", &CTinyJS::nativeObjectIsRestricted, NO_EXTENSIONS},
        {"function Object.seel(obj)", &CTinyJS::nativeObjectRestrict, SEALED},
        {"function Object.isSealed(obj)", &CTinyJS::nativeObjectIsRestricted, SEALED},
        {"function Object.freeze(obj)", &CTinyJS::nativeObjectRestrict, FROZEN},
        {"function Object.isFrozen(obj)", &CTinyJS::nativeObjectIsRestricted, FROZEN},
        {"function Object.keys(obj)", &CTinyJS::nativeObjectKeys, 0},
        {"function Object.getOwnPropertyNames(obj)", &CTinyJS::nativeObjectKeys, 1},
        {"function Object.getOwnPropertyDescriptor(obj,name)", &CTinyJS::nativeObjectGetOwnPropertyDescriptor, 0},
        {"function Object.defineProperty(obj,name,attributes)", &CTinyJS::nativeObjectDefineProperty, 0},
        {"function Object.defineProperties(obj,properties)", &CTinyJS::nativeObjectDefineProperties, 0},
        {"function Object.create(obj,properties)", &CTinyJS::nativeObjectDefineProperties, 1},
        {"function Object.prototype.hasOwnProperty(prop)", &CTinyJS::nativeObjectHasOwnProperty, 0},
        {"function Object.prototype.valueOf()", &CTinyJS::nativeObjectValueOf, 0},
        {"function Object.prototype.toString(radix)", &CTinyJS::nativeObjectToString, 0},
    };
    // nativeObjectKeys and nativeObjectDefineProperties compare userData with nullptr, so they
    // depend on 0 being turned into a null pointer here.
    for (const Declaration& d : declarations)
        addNativeMember(d.signature, this, d.native, scriptengine::userDataOf(d.userData), SCRIPTVARENTRY_NATIVEDEFAULT);
}

void CTinyJS::nativeObjectGetPrototypeOf(const CScriptVarScopeFncPtr& scope, void*)
{
    CScriptVarPtr object = objectArgument(scope, 0);
    // The prototype is stored as a child named __proto__. An object without that child gives
    // undefined, not null.
    CScriptVarEntryPtr proto = object->findChild("__proto__");
    scope->setResult(proto ? proto->value : undefinedValue);
}

void CTinyJS::nativeObjectRestrict(const CScriptVarScopeFncPtr& scope, void* userData)
{
    CScriptVarPtr object = objectArgument(scope, 0);
    object->setExtensible(false);
    // For preventExtensions nothing is cleared: the mask ~0 leaves the flags of every child as
    // they are, and only the extensible mark changes. The object itself is returned, not a copy.
    const int cleared = clearedFlags(scriptengine::userDataValue(userData));
    for (const CScriptVarEntryPtr& child : object->getChildren())
        child->flags &= ~cleared;
    scope->setResult(object);
}

void CTinyJS::nativeObjectIsRestricted(const CScriptVarScopeFncPtr& scope, void* userData)
{
    CScriptVarPtr object = objectArgument(scope, 0);
    const int restriction = scriptengine::userDataValue(userData);
    // An object is sealed or frozen when it is not extensible and no child still has a flag that
    // the restriction takes away. With one property that is writable but not configurable,
    // isSealed is true and isFrozen false; without properties both are true.
    bool restricted = !object->isExtensible();
    if (restriction != NO_EXTENSIONS)
        for (const CScriptVarEntryPtr& child : object->getChildren())
            if (child->flags & clearedFlags(restriction))
                restricted = false;
    // isExtensible asks the opposite question of the other two, so its answer is turned round.
    scope->setResult(restriction == NO_EXTENSIONS ? (restricted ? falseValue : trueValue)
                                                  : (restricted ? trueValue : falseValue));
}

void CTinyJS::nativeObjectKeys(const CScriptVarScopeFncPtr& scope, void* userData)
{
    CScriptVarPtr object = objectArgument(scope, 0);
    std::set<std::string> names;
    // Null user data means Object.keys, which lists enumerable names only; getOwnPropertyNames
    // lists the others as well. The set returns them in string order, so "10" comes before "9",
    // and the array is filled from 0 without gaps.
    object->keys(names, userData == nullptr, 0);
    CScriptVarPtr result = newArrayVar(this);
    uint32_t index = 0;
    for (const std::string& name : names)
        result->setArrayIndex(index++, newStringVar(this, name));
    scope->setResult(result);
}

void CTinyJS::nativeObjectGetOwnPropertyDescriptor(const CScriptVarScopeFncPtr& scope, void*)
{
    CScriptVarPtr object = objectArgument(scope, 0);
    scope->setResult(object->getOwnPropertyDescriptor(scope->argumentAt(1)->toText()));
}

void CTinyJS::nativeObjectDefineProperty(const CScriptVarScopeFncPtr& scope, void*)
{
    CScriptVarPtr object = objectArgument(scope, 0);
    const std::string name = scope->argumentAt(1)->toText();
    CScriptVarPtr attributes = scope->argumentAt(2);
    if (!attributes->isObject())
        scope->throwScriptError(TypeError, "attributes is not an object");
    // A non-empty message means that the definition was refused, and it becomes the text of the
    // TypeError. On success the same object is returned, so calls can be chained.
    const std::string failure = object->defineProperty(name, attributes);
    if (!failure.empty())
        scope->throwScriptError(TypeError, failure);
    scope->setResult(object);
}

void CTinyJS::nativeObjectDefineProperties(const CScriptVarScopeFncPtr& scope, void* userData)
{
    // Object.create and Object.defineProperties differ only in where the target comes from: a new
    // object with the given prototype, or the first argument itself.
    const bool create = userData != nullptr;
    CScriptVarPtr target;
    if (create)
    {
        CScriptVarPtr proto = scope->argumentAt(0);
        // null is accepted as a prototype and is then stored as __proto__ like any object.
        if (!proto->isObject() && !proto->isNull())
            scope->throwScriptError(TypeError, "argument is not an object or null");
        target = newObjectVar(this);
        target->addChildOrReplace("__proto__", proto, SCRIPTVARENTRY_WRITABLE);
    }
    else
    {
        target = objectArgument(scope, 0);
        // The second argument is required only here; Object.create may be called without it and
        // then returns an object with no further properties.
        if (scope->argumentCount() < 2)
            scope->throwScriptError(TypeError, "Object.defineProperties requires 2 arguments");
    }
    // The result is the target itself, so the properties that defineAll adds afterwards are part
    // of it.
    scope->setResult(target);
    if (scope->argumentCount() >= 2)
        defineAll(*this, scope, target, scope->argumentAt(1));
}

void CTinyJS::nativeObjectHasOwnProperty(const CScriptVarScopeFncPtr& scope, void*)
{
    CScriptVarPtr self = scope->parameter("this");
    const std::string name = scope->argumentAt(0)->toText();
    bool own = false;
    if (CScriptVarEntryPtr child = self->findChild(name))
        own = !child->value->isUndefined();
    else
    {
        // Reached when no child has the name. An object that wraps a string has its characters as
        // own properties although no child stands for them: for "abc" the names "0" to "2" are
        // own, while "3" and "01" are not.
        CScriptVarPtr primitive = self->getRawPrimitive();
        uint64_t index = 0;
        if (self->isObject() && primitive && primitive->isString() && isCanonicalIndex(name, index))
            own = index < CScriptVarPointer<CScriptVarString>(primitive)->getString().size();
    }
    scope->setResult(own ? trueValue : falseValue);
}
