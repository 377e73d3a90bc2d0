// Conversions of script values to primitives, numbers and text, their source
// form and the debugging dump.

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CScriptResult.h"
#include "ScriptEngine/CScriptTokenPrinter.h"
#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/ScriptText.h"
#include "ScriptEngine/ScriptVar.h"

#include <cmath>
#include <ostream>
#include <utility>

namespace
{

// Runs a conversion with a private state; a script throw leaves as the thrown value.
template <class Conversion>
auto withPrivateState(Conversion conversion)
{
    CScriptResult execute;
    auto result = conversion(execute);
    // Only a throw becomes a C++ exception here. Every other state falls through, and the
    // conversion's own result is returned.
    if (execute.isThrow())
        throw execute.value;
    return result;
}

// A new marking pass: a new id at a raised level, lowered again on every way out.
class MarkingPass
{
public:
    // Both counters are raised before they are read, and `level` is a reference, so the destructor
    // lowers the engine's own counter. The id is not taken back, which keeps marks left by an
    // earlier pass from matching this one.
    explicit MarkingPass(CTinyJS& engine) : id(++engine.markCounter), level(++engine.markLevel) {}
    ~MarkingPass() { --level; }
    MarkingPass(const MarkingPass&) = delete;
    MarkingPass& operator=(const MarkingPass&) = delete;

    const int id;

private:
    int& level;
};

// True when `value` is marked with `markId` in the running pass; `recursion`
// is then set.
bool metInsideItself(CScriptVar& value, int markId, bool& recursion)
{
    int* mark = value.currentMarkSlot();
    // A `markId` of 0 turns the test off, as CScriptVarFunction::toString does, and a value
    // without a mark slot never counts as met.
    if (markId && mark && *mark == markId)
    {
        recursion = true;
        return true;
    }
    return false;
}

// Guards the text of an object or array: tells whether it is met inside
// itself, bounds the nesting, and marks the value only while its own text is
// written, so that a value met twice side by side is not taken for recursion.
class ContainerText
{
public:
    // When the value is met again, `mark` stays null, so this guard's destructor leaves the mark
    // to the outer guard that set it.
    ContainerText(CScriptVar& value, int markId, bool& recursion) : level(*value.getContext())
    {
        metAgain = metInsideItself(value, markId, recursion);
        if (metAgain)
            return;
        // Runs before the mark is written: if it throws, the destructor of this half-built guard
        // is not called, and only the finished member `level` is undone.
        value.getContext()->checkStackDepth();
        if (markId && (mark = value.currentMarkSlot()))
        {
            // The slot may still hold the id of another pass, so the old content is kept and put
            // back instead of being reset to 0.
            previous = *mark;
            *mark = markId;
        }
    }
    ~ContainerText()
    {
        if (mark)
            *mark = previous;
    }
    ContainerText(const ContainerText&) = delete;
    ContainerText& operator=(const ContainerText&) = delete;

    bool metAgain = false;

private:
    CTinyJS::NestingLevel level;
    int* mark = nullptr;
    int previous = 0;
};

}  // namespace

// --- primitives and the script-visible valueOf / toString

CScriptVarPtr CScriptVar::toString(CScriptResult&, int)
{
    return newStringVar(context, "[object Object]");
}

CScriptVarPtr CScriptVar::valueOf()
{
    return this;
}

CScriptVarPtr CScriptVar::toPrimitive(CScriptResult& execute)
{
    return toPrimitiveInOrder(execute, 0, false);
}

CScriptVarPtr CScriptVar::toPrimitiveForString(CScriptResult& execute, int radix)
{
    return toPrimitiveInOrder(execute, radix, true);
}

// Tries one of the two script-visible methods and, if that gives an object, the other. Any abrupt
// end yields undefined, so the caller has to look at `execute` to tell a failure from a real
// undefined. The radix reaches toString only when that is tried first; as the fallback it gets 0.
CScriptVarPtr CScriptVar::toPrimitiveInOrder(CScriptResult& execute, int radix, bool toStringFirst)
{
    if (execute.isAbrupt())
        return context->undefinedValue;
    // A primitive is its own result, without any script call or nesting level.
    if (isPrimitive())
        return this;
    CTinyJS::NestingLevel level(*context);
    if (context->checkStackDepth(execute))
        return context->undefinedValue;
    CScriptVarPtr value = toStringFirst ? callToString(execute, radix) : callValueOf(execute);
    // The second method is tried only after a normal end. A throw from the first one skips it and
    // stays in `execute`.
    if (execute.isNormal() && !value->isPrimitive())
        value = toStringFirst ? callValueOf(execute) : callToString(execute, 0);
    if (execute.isNormal() && !value->isPrimitive())
        context->throwError(execute, TypeError, "can't convert to primitive type");
    return value->isPrimitive() && execute.isNormal() ? value : context->undefinedValue;
}

CScriptVarPtr CScriptVar::toPrimitiveOrThrow()
{
    // The throwing variants start from a fresh state, so an abrupt state the caller may hold
    // elsewhere does not stop the conversion.
    return withPrivateState([this](CScriptResult& execute) { return toPrimitive(execute); });
}

CScriptVarPtr CScriptVar::toPrimitiveForStringOrThrow(int radix)
{
    return withPrivateState([this, radix](CScriptResult& execute) { return toPrimitiveForString(execute, radix); });
}

namespace
{

// The function found under `name` along the prototype chain, read through a
// getter; empty when nothing or the engine's own built-in was found.
CScriptVarPtr scriptMethod(CScriptVar& value, CScriptResult& execute, const char* name,
                           const CScriptVarPtr& builtIn)
{
    CScriptVarEntryPtr entry = value.findChildWithPrototypeChain(name);
    if (!entry)
        return CScriptVarPtr();
    CScriptVarPtr found = entry->value;
    if (found && found->isAccessor())
    {
        // An accessor without a getter reads as undefined. That is no function, so the callers
        // treat the method as not usable.
        CScriptVarFunctionPtr getter(found->findChild("__accessor_get__") ? found->findChild("__accessor_get__")->value
                                                                          : CScriptVarPtr());
        CTinyJS* context = value.getContext();
        found = getter ? context->callFunction(execute, getter, {}, &value) : context->undefinedValue;
    }
    // Empty tells callValueOf and callToString to use the virtual C++ method directly, without a
    // script call. A getter that threw is noticed by their isAbrupt check, which comes before they
    // look at the method.
    if (found == builtIn)
        return CScriptVarPtr();
    return found;
}

}  // namespace

// Returning `this` means "no primitive found": toPrimitiveInOrder calls this for objects only, so
// it then goes on to the other method.
CScriptVarPtr CScriptVar::callValueOf(CScriptResult& execute)
{
    if (execute.isAbrupt())
        return this;
    CScriptVarPtr method = scriptMethod(*this, execute, "valueOf", context->objectValueOf);
    if (execute.isAbrupt())
        return this;
    if (!method)
        return valueOf();
    if (!method->isFunction())
        return this;
    return context->callFunction(execute, CScriptVarFunctionPtr(method), {}, this);
}

CScriptVarPtr CScriptVar::callToString(CScriptResult& execute, int radix)
{
    if (execute.isAbrupt())
        return this;
    CScriptVarPtr method = scriptMethod(*this, execute, "toString", context->objectToString);
    if (execute.isAbrupt())
        return this;
    if (!method)
        return toString(execute, radix);
    if (!method->isFunction())
        return this;
    // A script's own toString receives the radix as its single argument, even when it is 0.
    return context->callFunction(execute, CScriptVarFunctionPtr(method), {newNumberVar(context, CScriptNumber(radix))},
                                 this);
}

// After an abrupt end the primitive is the undefined value, so the text returned then says nothing
// about this value; check `execute` first.
std::string CScriptVar::toText(CScriptResult& execute, int radix)
{
    CScriptVarPointer<CScriptVarPrimitive> primitive(toPrimitiveForString(execute, radix));
    return primitive ? primitive->toCString(radix) : std::string();
}

std::string CScriptVar::toText(int radix)
{
    return withPrivateState([this, radix](CScriptResult& execute) { return toText(execute, radix); });
}

// Asks valueOf before toString, the reverse of toText, so an object that defines both can give a
// number unrelated to its text.
CScriptNumber CScriptVar::toScriptNumber(CScriptResult& execute)
{
    CScriptVarPointer<CScriptVarPrimitive> primitive(toPrimitive(execute));
    return primitive ? primitive->toNumber() : CScriptNumber::notANumber();
}

CScriptNumber CScriptVar::toScriptNumber()
{
    return withPrivateState([this](CScriptResult& execute) { return toScriptNumber(execute); });
}

// Truncates toward zero, so -3.7 gives -3. A number of neither the int nor the double kind gives
// 0. Unlike toInt32 further down, a value out of range does not wrap.
int CScriptVar::toInt()
{
    const CScriptNumber number = toScriptNumber();
    if (number.isInt())
        return number.intValue();
    if (number.isDouble())
    {
        const double truncated = std::trunc(number.doubleValue());
        // Tested before the cast, because converting an out-of-range double to int is undefined.
        // 2147483647.5 was already cut to 2147483647 and passes; 2147483648.0 gives INT32_MIN.
        if (truncated < -2147483648.0 || truncated > 2147483647.0)
            return INT32_MIN;
        return static_cast<int>(truncated);
    }
    return 0;
}

CScriptVarPtr CScriptVar::toNumberVar()
{
    return newNumberVar(context, toScriptNumber());
}

CScriptVarEntryPtr CScriptVar::findChildWithPrototypeChain(const std::string& name)
{
    // A "__proto__" cycle ends the search once every value of the cycle was
    // visited; the first object leads back to itself.
    std::vector<CScriptVar*> visited;
    for (CScriptVar* value = this; value;)
    {
        // The value's own child wins over an inherited one, as the prototype is followed only
        // after this lookup fails.
        if (CScriptVarEntryPtr child = value->findChild(name))
            return child;
        for (CScriptVar* seen : visited)
            if (seen == value)
                return CScriptVarEntryPtr();
        visited.push_back(value);
        CScriptVarEntryPtr proto = value->findChild("__proto__");
        // A missing "__proto__" entry or one with an empty value ends the chain.
        value = proto ? proto->value.get() : nullptr;
    }
    return CScriptVarEntryPtr();
}

void CScriptVar::throwScriptError(int type, const std::string& message)
{
    throw newErrorVar(context, type, message, "", -1, -1);
}

// --- primitives

CScriptVarPtr CScriptVarPrimitive::toString(CScriptResult&, int radix)
{
    return newStringVar(context, toCString(radix));
}

// A primitive has no children to lay out or to recurse into, so the indentation, the mark id and
// the flag go unused.
std::string CScriptVarPrimitive::getParsableString(const std::string&, const std::string&, int, bool&)
{
    return toText(10);
}

std::string CScriptVarString::getParsableString(const std::string&, const std::string&, int, bool&)
{
    return quoteString(data);
}

CScriptVarPtr CScriptVarString::toObject()
{
    CScriptVarPtr wrapper = newWrapperObjectVar(context, this, context->stringProto);
    // Flags of 0 leave out SCRIPTVARENTRY_ENUMERABLE, so "length" is skipped by the source form
    // and by the dump.
    wrapper->addChild("length", newNumberVar(context, CScriptNumber::fromSize(data.size())), 0);
    return wrapper;
}

CScriptNumber CScriptVarString::toNumber()
{
    return textToNumber(data);
}

bool CScriptVarNumber::toBoolean()
{
    switch (number.getKind())
    {
    case CScriptNumber::NEGATIVE_ZERO:
    case CScriptNumber::NOT_A_NUMBER:
        return false;
    case CScriptNumber::INFINITE:
        return true;
    // Among the remaining kinds, zero is the only false value.
    default:
        return number.toDouble() != 0.0;
    }
}

CScriptVarPtr CScriptVarNumber::toObject()
{
    return newWrapperObjectVar(context, this, context->numberProto);
}

std::string CScriptVarNumber::toCString(int radix)
{
    return numberToText(number, radix);
}

CScriptVarPtr CScriptVarBool::toObject()
{
    return newWrapperObjectVar(context, this, context->booleanProto);
}

// --- objects

CScriptVarPtr CScriptVarObject::toString(CScriptResult& execute, int radix)
{
    // A wrapper object answers with the text of the primitive it holds and passes the radix on.
    if (primitiveValue)
        return primitiveValue->toString(execute, radix);
    return newStringVar(context, "[object " + getClassName() + "]");
}

// An object without a primitive returns itself, which is what sends toPrimitiveInOrder on to
// toString.
CScriptVarPtr CScriptVarObject::valueOf()
{
    return primitiveValue ? primitiveValue : CScriptVarPtr(this);
}

// With an empty `step` everything goes on one line, as in { a : 1, b : 2 } for names that need no
// quotes. Otherwise each property gets its own line, indented by `indent` plus `step`, and the
// closing brace returns to `indent`.
std::string CScriptVar::getParsableString(const std::string& indent, const std::string& step, int markId,
                                          bool& recursion)
{
    ContainerText guard(*this, markId, recursion);
    if (guard.metAgain)
        return "recursion";
    const char* nl = step.empty() ? " " : "\n";
    const std::string inner = indent + step;
    std::string out = "{";
    if (!children.empty())
    {
        bool first = true;
        // Loops over a copy of the list, so a change to `children` during the nested calls cannot
        // invalidate the iteration.
        for (const CScriptVarEntryPtr& child : CScriptVarEntryVec(children))
        {
            if (!(child->flags & SCRIPTVARENTRY_ENUMERABLE))
                continue;
            if (!first)
                out += ",";
            // Set only after the enumerable test, so skipped properties leave no stray comma.
            first = false;
            out += nl + inner + quotePropertyName(child->name) + " : " +
                   child->value->getParsableString(inner, step, markId, recursion);
            // Checked after each property, so the growth is noticed while the text is being built
            // and not only at its end.
            checkTextGrowth(out);
        }
        out += nl + indent;
    }
    return out + "}";
}

// Entry point for a whole value: opens the pass whose id all nested calls share. `cycle` may be
// null when the caller does not care about recursion.
std::string CScriptVar::getParsableString(bool* cycle)
{
    MarkingPass pass(*context);
    bool recursion = false;
    std::string text = getParsableString("", "   ", pass.id, recursion);
    if (cycle)
        *cycle = recursion;
    return text;
}

// --- arrays

CScriptVarPtr CScriptVarArray::toString(CScriptResult& execute, int)
{
    // Reached again through its own elements, the array adds empty text: a = [1, a] gives "1, ".
    // This return must stay ahead of `activeScope`, or the inner call would clear the flag the
    // outer one still needs.
    if (toStringActive)
        return newStringVar(context, "");
    CTinyJS::NestingLevel level(*context);
    if (context->checkStackDepth(execute))
        return newStringVar(context, "");
    // Cleared on every way out, a raised error included.
    struct ActiveScope
    {
        int& active;
        ~ActiveScope() { active = 0; }
    } activeScope{toStringActive};
    toStringActive = 1;
    std::string out;
    const uint32_t length = getArrayLength();
    // Stops at the first element whose conversion ends abruptly. The text so far is still
    // returned, and `execute` carries the failure.
    for (uint32_t index = 0; index < length && execute.isNormal(); ++index)
    {
        if (index)
            out += ", ";
        CScriptVarPtr element = getArrayIndex(index);
        CScriptVarPointer<CScriptVarPrimitive> primitive(element->toPrimitiveForString(execute, 0));
        if (primitive)
            out += primitive->toCString(10);
        checkTextGrowth(out);
    }
    return newStringVar(context, out);
}

// Writes each index from 0 up to the length without an enumerable test, and leaves out named
// properties. For [1, 2] with a step of two spaces, the bracket, "1," and "2" each get a line of
// their own, the elements indented by two.
std::string CScriptVarArray::getParsableString(const std::string& indent, const std::string& step, int markId,
                                               bool& recursion)
{
    ContainerText guard(*this, markId, recursion);
    if (guard.metAgain)
        return "recursion";
    const uint32_t length = getArrayLength();
    if (!length)
        return "[]";
    const char* nl = step.empty() ? " " : "\n";
    const std::string inner = indent + step;
    std::string out = "[";
    for (uint32_t index = 0; index < length; ++index)
    {
        if (index)
            out += ",";
        out += nl + inner + getArrayIndex(index)->getParsableString(inner, step, markId, recursion);
        checkTextGrowth(out);
    }
    return out + nl + indent + "]";
}

// --- functions

CScriptVarPtr CScriptVarFunction::toString(CScriptResult&, int)
{
    // Mark id 0 means no marking pass is needed, so `recursion` stays false and is not looked at.
    bool recursion = false;
    return newStringVar(context, getParsableString("", "  ", 0, recursion));
}

// Writes the parameters and body but not the function's properties, so it sets no mark and takes
// no nesting level.
std::string CScriptVarFunction::getParsableString(const std::string& indent, const std::string& step, int markId,
                                                  bool& recursion)
{
    if (metInsideItself(*this, markId, recursion))
        return "recursion";
    CScriptTokenDataFnc* data = functionData.get();
    std::string out = "function ";
    if (!data)
        return out + "() { [native code] }";
    out += data->name + CScriptTokenPrinter::argumentsString(*data);
    if (isNative() || isBounded())
        return out + "{ [native code] }";
    const std::string body = tokensToSource(data->body, 0, data->body.size(), indent, step);
    out += body;
    // A body that is a bare expression, or empty, is closed with a semicolon; a block ends with
    // its own brace.
    if (body.empty() || body[0] != '{')
        out += ";";
    return out;
}

// --- debugging output

std::string CScriptVar::getFlagsText()
{
    // The words do not exclude each other: each test that holds adds its word, in this order, with
    // a trailing space.
    const std::pair<bool, const char*> words[] = {
        {isFunction(), "FUNCTION "}, {isObject(), "OBJECT "}, {isArray(), "ARRAY "},
        {isNative(), "NATIVE "},     {isDouble(), "DOUBLE "}, {isInt(), "INTEGER "},
        {isBool(), "BOOLEAN "},      {isString(), "STRING "}, {isRegExp(), "REGEXP "},
        {isNaN(), "NaN "},           {isInfinity() != 0, "INFINITY "}};
    std::string flags;
    for (const auto& [set, word] : words)
        if (set)
            flags += word;
    return flags;
}

namespace
{

// Prints the value's line first, then its enumerable children. The mark is not restored
// afterwards, unlike in ContainerText, so a marked value lists its children once per trace and any
// later meeting prints its line alone.
void dump(CScriptVar& value, std::string& indent, int passId, const std::string& name)
{
    CTinyJS* context = value.getContext();
    CTinyJS::NestingLevel level(*context);
    context->checkStackDepth();
    int* mark = value.currentMarkSlot();
    const bool seen = mark && *mark == passId;
    context->output() << indent << "'" << name << "' = '" << value.toText() << "' " << value.getFlagsText()
                      << (seen ? " recursion detected" : "") << "\n";
    if (seen)
        return;
    if (mark)
        *mark = passId;
    // One string is shared by all levels, so the two spaces added here have to be removed again
    // after the children.
    indent += "  ";
    for (const CScriptVarEntryPtr& child : CScriptVarEntryVec(value.getChildren()))
        if (child->flags & SCRIPTVARENTRY_ENUMERABLE)
            dump(*child->value, indent, passId, child->name);
    indent.resize(indent.size() - 2);
}

}  // namespace

void CScriptVar::trace(const std::string& name)
{
    MarkingPass pass(*context);
    std::string indent;
    dump(*this, indent, pass.id, name);
}

// --- Error objects

namespace
{

// An integer unchanged, another finite number truncated toward zero (within
// the 32-bit range), anything else 0.
int toInt32(const CScriptNumber& number)
{
    if (number.isInt())
        return number.intValue();
    if (!number.isDouble())
        return 0;
    const double truncated = std::trunc(number.doubleValue());
    // Wraps modulo 2^32: 4294967297 gives 1, and 3000000000 gives -1294967296. The step through
    // int64_t is needed because the remainder can still lie outside the range of int.
    if (truncated < -2147483648.0 || truncated > 2147483647.0)
        return static_cast<int>(static_cast<int64_t>(std::fmod(truncated, 4294967296.0)));
    return static_cast<int>(truncated);
}

// The initial values stand for properties that are not found: the name falls back to "Error", and
// -1 marks a position as absent.
struct ErrorFields
{
    std::string name = "Error";
    std::string message;
    std::string fileName;
    int lineNumber = -1;  // as the object holds it (1-based)
    int column = -1;
};

// Looks along the prototype chain, so an inherited name or message counts too. All five reads
// share `execute`: once one throws, the later conversions return at once without running script
// code.
ErrorFields readErrorFields(CScriptVar& error, CScriptResult& execute)
{
    ErrorFields fields;
    auto text = [&](const char* name, std::string& out) {
        if (CScriptVarEntryPtr entry = error.findChildWithPrototypeChain(name))
            out = entry->value->toText(execute, 10);
    };
    auto number = [&](const char* name, int& out) {
        if (CScriptVarEntryPtr entry = error.findChildWithPrototypeChain(name))
            out = toInt32(entry->value->toScriptNumber(execute));
    };
    text("name", fields.name);
    text("message", fields.message);
    text("fileName", fields.fileName);
    number("lineNumber", fields.lineNumber);
    number("column", fields.column);
    return fields;
}

}  // namespace

// Absent parts are left out. With all of them present the text reads like "TypeError: bad at
// Line:3 Column:5 in a.js".
CScriptVarPtr CScriptVarError::toString(CScriptResult& execute, int)
{
    const ErrorFields fields = readErrorFields(*this, execute);
    std::string text = fields.name + ": " + fields.message;
    if (fields.lineNumber >= 0)
        text += " at Line:" + std::to_string(fields.lineNumber);
    if (fields.column >= 0)
        text += " Column:" + std::to_string(fields.column);
    if (!fields.fileName.empty())
        text += " in " + fields.fileName;
    return newStringVar(context, text);
}

// Returns an object made with new, which the receiver has to delete. A throw while the fields are
// converted leaves as the thrown script value, before anything is allocated.
CScriptException* CScriptVarError::toException()
{
    const ErrorFields fields =
        withPrivateState([this](CScriptResult& execute) { return readErrorFields(*this, execute); });
    int type = Error;
    // Index 0 is not compared, since a name that matches nothing ends up as the plain Error type
    // anyway.
    for (int candidate = ERROR_COUNT - 1; candidate > 0; --candidate)
        if (fields.name == ERROR_NAME[candidate])
        {
            type = candidate;
            break;
        }
    return new CScriptException(type, fields.message, fields.fileName,
                                fields.lineNumber >= 0 ? fields.lineNumber - 1 : -1,
                                fields.column >= 0 ? fields.column - 1 : -1);
}
