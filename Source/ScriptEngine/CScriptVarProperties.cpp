// Own properties: string index characters, defining properties from
// descriptor objects, and reading descriptors back.

#include "ScriptEngine/CScriptResult.h"
#include "ScriptEngine/CScriptToken.h"
#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/ScriptVar.h"

namespace
{

// defineProperty returns one of these texts as its result when it refuses, and an empty text when
// it succeeds. It does not raise a script error for them itself.
const char* const ACCESSOR_WITH_VALUE =
    "property descriptors must not specify a value or be writable when a getter or setter has been specified";
const char* const NOT_EXTENSIBLE = "is not extensible";
const char* const NOT_CONFIGURABLE = "can't redefine non-configurable property";

// The fields of a descriptor object, read from its own children as stored.
struct Descriptor
{
    // A field that is absent stays a null entry. This lets defineProperty tell "not mentioned",
    // which keeps an existing setting, from "given as false", which clears it.
    explicit Descriptor(CScriptVar& object)
        : value(object.findChild("value")),
          writable(object.findChild("writable")),
          get(object.findChild("get")),
          set(object.findChild("set")),
          enumerable(object.findChild("enumerable")),
          configurable(object.findChild("configurable"))
    {
    }

    bool isAccessor() const { return get || set; }
    // An absent field counts as false here, so callers that care about the difference test the
    // entry first.
    static bool isTrue(const CScriptVarEntryPtr& field) { return field && field->value->toBoolean(); }

    CScriptVarEntryPtr value, writable, get, set, enumerable, configurable;
};

void setFlag(CScriptVarEntry& entry, int flag, bool on)
{
    entry.flags = on ? (entry.flags | flag) : (entry.flags & ~flag);
}

CScriptVarFunctionPtr functionOf(const CScriptVarEntryPtr& field)
{
    return field ? CScriptVarFunctionPtr(field->value) : CScriptVarFunctionPtr();
}

// Returns null when there is no such child, for example for the setter of an accessor that has
// only a getter.
CScriptVarPtr childValue(CScriptVar& owner, const char* name)
{
    CScriptVarEntryPtr child = owner.findChild(name);
    return child ? child->value : CScriptVarPtr();
}

// The reason a non-configurable property refuses `d`, or empty when it may be
// updated.
std::string refusalOfFixedProperty(CTinyJS* context, CScriptVarEntry& property, const Descriptor& d)
{
    // A property that is fixed cannot be made configurable again, whatever else the descriptor
    // says.
    if (Descriptor::isTrue(d.configurable))
        return NOT_CONFIGURABLE;
    // Enumerability may be repeated but not changed. For an enumerable property, enumerable: true
    // passes, enumerable: false is refused, and leaving the field out passes.
    if (d.enumerable && Descriptor::isTrue(d.enumerable) != ((property.flags & SCRIPTVARENTRY_ENUMERABLE) != 0))
        return NOT_CONFIGURABLE;
    if (property.value->isAccessor())
    {
        if (!d.isAccessor())
            return NOT_CONFIGURABLE;
        // The functions are compared by identity, so another function with the same source text
        // counts as a change.
        if (d.get && d.get->value != childValue(*property.value, "__accessor_get__"))
            return NOT_CONFIGURABLE;
        if (d.set && d.set->value != childValue(*property.value, "__accessor_set__"))
            return NOT_CONFIGURABLE;
        return "";
    }
    if (d.isAccessor())
        return NOT_CONFIGURABLE;
    // While the property is still writable, its value may change and it may be made read-only. The
    // checks below apply once it is read-only: it cannot become writable again, and a given value
    // must equal the present one.
    if (property.flags & SCRIPTVARENTRY_WRITABLE)
        return "";
    if (Descriptor::isTrue(d.writable))
        return NOT_CONFIGURABLE;
    if (d.value)
    {
        // Loose equality; a comparison that throws counts as unequal.
        CScriptResult execute;
        CScriptVarPtr equal = context->binaryOperation(execute, d.value->value, property.value, LEX_EQUAL);
        if (!execute.isNormal() || !equal || !equal->toBoolean())
            return NOT_CONFIGURABLE;
    }
    return "";
}

}  // namespace

// Looks among the real children first, then treats the name as a character index if the value is,
// or wraps, a string. The prototype chain is not searched.
CScriptVarEntryRef CScriptVar::findOwnProperty(const std::string& name)
{
    if (CScriptVarEntryPtr own = findChild(name))
        return CScriptVarEntryRef(own, this);
    CScriptVarPtr primitive = getRawPrimitive();
    if (!primitive || !primitive->isString())
        return CScriptVarEntryRef();
    const uint32_t index = arrayIndexOf(name);
    // arrayIndexOf answers 0xFFFFFFFF for a name that is not an array index, and such a name has
    // no character behind it.
    if (index == 0xFFFFFFFFu)
        return CScriptVarEntryRef();
    const std::string& text = CScriptVarPointer<CScriptVarString>(primitive)->getString();
    // For the text "abc", the name "1" gives "b", while "5" lies past the end and gives an entry
    // holding undefined.
    CScriptVarPtr character =
        index < text.size() ? newStringVar(context, text.substr(index, 1)) : context->undefinedValue;
    // This entry is made for the caller and never added to the children, so it has no owner. It is
    // enumerable but neither writable nor configurable.
    return CScriptVarEntryRef(CScriptVarEntryPtr(character, name, SCRIPTVARENTRY_ENUMERABLE), this);
}

// Works in three steps: find the own property, create it or update its value, then apply the
// enumerable and configurable flags. Each refusal returns before the property has been touched, so
// a failed call leaves it as it was.
std::string CScriptVar::defineProperty(const std::string& name, const CScriptVarPtr& descriptor)
{
    const Descriptor d(*descriptor);
    if (d.isAccessor() && (d.value || d.writable))
        return ACCESSOR_WITH_VALUE;

    CScriptVarEntryRef found = findOwnProperty(name);
    CScriptVarEntryPtr property = found.entry;
    // A missing owner marks the temporary entry that findOwnProperty makes for a character.
    // Storing into that entry would be lost, so even an accepted descriptor ends here.
    if (property && !property->owner)
    {
        // A string index character is fixed: it can only be "redefined" as it is.
        std::string refusal = refusalOfFixedProperty(context, *property, d);
        return refusal;
    }
    if (!property)
    {
        // Being extensible matters for new names alone; existing properties of a non-extensible
        // object can still be updated.
        if (!extensible)
            return NOT_EXTENSIBLE;
        if (d.isAccessor())
            property = addChild(name, newAccessorVar(context, functionOf(d.get), functionOf(d.set)),
                                SCRIPTVARENTRY_WRITABLE);
        else
        {
            // A new property starts with no flags, so whatever the descriptor leaves out ends up
            // false.
            property = addChild(name, d.value ? d.value->value : context->undefinedValue, 0);
            if (Descriptor::isTrue(d.writable))
                property->flags |= SCRIPTVARENTRY_WRITABLE;
        }
    }
    else
    {
        // A configurable property skips this check and accepts any change, including a switch
        // between value and accessor.
        if (!(property->flags & SCRIPTVARENTRY_CONFIGURABLE))
        {
            std::string refusal = refusalOfFixedProperty(context, *property, d);
            if (!refusal.empty())
                return refusal;
        }
        if (d.isAccessor())
        {
            CScriptVarFunctionPtr getter = functionOf(d.get), setter = functionOf(d.set);
            if (property->value->isAccessor())
            {
                // A half the descriptor does not mention is carried over. With getter g in place,
                // a descriptor with just set: s gives an accessor made of g and s.
                if (!d.get)
                    getter = CScriptVarFunctionPtr(childValue(*property->value, "__accessor_get__"));
                if (!d.set)
                    setter = CScriptVarFunctionPtr(childValue(*property->value, "__accessor_set__"));
            }
            property->value = newAccessorVar(context, getter, setter);
            property->flags |= SCRIPTVARENTRY_WRITABLE;
        }
        else
        {
            if (property->value->isAccessor())
            {
                // The flag set for accessors says nothing about the new plain value, so it is
                // dropped first. The property is then read-only unless the descriptor's writable
                // field, applied below, turns it on.
                property->flags &= ~SCRIPTVARENTRY_WRITABLE;
                property->value = d.value ? d.value->value : context->undefinedValue;
            }
            else if (d.value)
                property->value = d.value->value;
            if (d.writable)
                setFlag(*property, SCRIPTVARENTRY_WRITABLE, Descriptor::isTrue(d.writable));
        }
    }
    // New and existing properties both arrive here. An absent field leaves its flag alone, which
    // means off for a new property and unchanged for an existing one.
    if (d.enumerable)
        setFlag(*property, SCRIPTVARENTRY_ENUMERABLE, Descriptor::isTrue(d.enumerable));
    if (d.configurable)
        setFlag(*property, SCRIPTVARENTRY_CONFIGURABLE, Descriptor::isTrue(d.configurable));
    return "";
}

// Builds the counterpart of what defineProperty reads: get and set for an accessor, value and
// writable for the rest, then the two common flags.
CScriptVarPtr CScriptVar::getOwnPropertyDescriptor(const std::string& name)
{
    CScriptVarEntryRef found = findOwnProperty(name);
    if (!found || found->value->isUndefined())
        return context->undefinedValue;
    CScriptVarEntry& property = *found.entry;
    auto truth = [this](bool on) { return on ? context->trueValue : context->falseValue; };
    CScriptVarPtr result = newObjectVar(context);
    if (property.value->isAccessor())
    {
        // Both fields are reported even if one half is missing; the missing one appears as
        // undefined.
        CScriptVarPtr getter = childValue(*property.value, "__accessor_get__");
        CScriptVarPtr setter = childValue(*property.value, "__accessor_set__");
        result->addChild("get", getter ? getter : context->undefinedValue);
        result->addChild("set", setter ? setter : context->undefinedValue);
    }
    else
    {
        result->addChild("value", property.value->valueOf());
        result->addChild("writable", truth(property.flags & SCRIPTVARENTRY_WRITABLE));
    }
    result->addChild("enumerable", truth(property.flags & SCRIPTVARENTRY_ENUMERABLE));
    result->addChild("configurable", truth(property.flags & SCRIPTVARENTRY_CONFIGURABLE));
    return result;
}

// Adds names to the caller's set, so a name found on several levels appears once, and the order is
// that of text: "10" comes before "2". With a markId of 0 only this value is read; otherwise the
// prototypes are followed too.
void CScriptVar::keys(std::set<std::string>& keys, bool onlyEnumerable, int markId)
{
    for (CScriptVar* value = this; value;)
    {
        // The value is marked before its prototype is examined. A prototype that leads back to
        // itself, like the engine's first object, is then seen as visited and ends the walk.
        if (markId)
            if (int* mark = value->currentMarkSlot())
                *mark = markId;
        for (const CScriptVarEntryPtr& child : value->children)
            if (!onlyEnumerable || (child->flags & SCRIPTVARENTRY_ENUMERABLE))
                keys.insert(child->name);
        CScriptVarPtr primitive = value->getRawPrimitive();
        if (primitive && primitive->isString())
        {
            // Character indexes are not stored as children, so they are added by hand: a text of
            // length 3 gives "0", "1" and "2".
            const size_t length = CScriptVarPointer<CScriptVarString>(primitive)->getString().size();
            for (size_t i = 0; i < length; ++i)
                keys.insert(std::to_string(i));
        }
        // Prototypes follow only within a marking pass, which stops the walk
        // at a prototype already visited.
        CScriptVar* next = nullptr;
        if (markId)
            if (CScriptVarEntryPtr proto = value->findChild("__proto__"))
                if (proto->value)
                    if (int* mark = proto->value->currentMarkSlot())
                        if (*mark != markId)
                            next = proto->value.get();
        value = next;
    }
}

CScriptVarEntryPtr CScriptVar::findChildOrCreate(const std::string& name)
{
    if (CScriptVarEntryPtr child = findChild(name))
        return child;
    return addChild(name, context->undefinedValue, SCRIPTVARENTRY_DEFAULT);
}

namespace
{
// Walks `path` step by step from `start`; `create` adds a missing step as a
// new plain object, otherwise a missing step ends the walk with nothing.
CScriptVarEntryPtr followPath(CScriptVar& start, const std::string& path, bool create)
{
    // The counted pointer keeps each object alive while the walk stands on it.
    CScriptVarPtr current(&start);
    CScriptVarEntryPtr entry;
    for (size_t begin = 0;;)
    {
        // Cuts out the text up to the next dot, or the rest of the path if there is none: "a.b.c"
        // gives "a", "b" and "c".
        const size_t dot = path.find('.', begin);
        const std::string step = path.substr(begin, dot == std::string::npos ? std::string::npos : dot - begin);
        entry = current->findChild(step);
        if (!entry && create)
            entry = current->addChild(step, newObjectVar(current->getContext()), SCRIPTVARENTRY_DEFAULT);
        // Stops at a missing step or after the last one. When creating, the last step also becomes
        // a plain object, unlike in findChildOrCreate, where a new child holds undefined.
        if (!entry || dot == std::string::npos)
            return entry;
        current = entry->value;
        begin = dot + 1;
    }
}
}  // namespace

CScriptVarEntryPtr CScriptVar::findChildByPath(const std::string& path)
{
    return followPath(*this, path, false);
}

CScriptVarEntryPtr CScriptVar::findChildOrCreateByPath(const std::string& path)
{
    return followPath(*this, path, true);
}
