/*
 * Builds the object-like script values: plain and wrapper objects, tagged objects, errors, arrays
 * and accessors. Each class takes its prototype from the caller or from the engine's stored
 * prototypes, as they stand at the moment of creation, and adds its built-in properties as
 * ordinary children. The factory functions hand a new value straight to a counted pointer. A
 * wrapper's primitive is kept outside the children, which is why clearing and marking are extended
 * here.
 */
#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/ScriptVar.h"

// --- CScriptVarObject

CScriptVarObject::CScriptVarObject(CTinyJS* ctx, const CScriptVarPtr& prototype) : CScriptVar(ctx, prototype) {}

CScriptVarObject::CScriptVarObject(CTinyJS* ctx, const CScriptVarPtr& primitive, const CScriptVarPtr& prototype)
    : CScriptVar(ctx, prototype), primitiveValue(primitive)
{
}

CScriptVarObject::~CScriptVarObject() = default;

CScriptVarPtr CScriptVarObject::clone()
{
    return new CScriptVarObject(*this);
}

// The primitive is not a child, so the base class would leave it held. CTinyJS::collectCycles
// relies on this call to drop every link that could be part of a cycle.
void CScriptVarObject::removeAllChildren()
{
    CScriptVar::removeAllChildren();
    primitiveValue.clear();
}

// Reports the wrapped primitive to the marking pass. Without it a primitive reachable through its
// wrapper alone would stay unmarked, and collectCycles would strip its children while the wrapper
// is still in use.
void CScriptVarObject::addMarkTargets(std::vector<CScriptVar*>& work)
{
    CScriptVar::addMarkTargets(work);
    if (primitiveValue)
        work.push_back(primitiveValue.get());
}

CScriptVarPtr newObjectVar(CTinyJS* context)
{
    return new CScriptVarObject(context, context->objectProto);
}

CScriptVarPtr newWrapperObjectVar(CTinyJS* context, const CScriptVarPtr& primitive, const CScriptVarPtr& prototype)
{
    return new CScriptVarObject(context, primitive, prototype);
}

// --- CScriptVarObjectTypeTagged

CScriptVarObjectTypeTagged::CScriptVarObjectTypeTagged(CTinyJS* ctx, const CScriptVarPtr& prototype,
                                                       const std::string& tag)
    : CScriptVarObject(ctx, prototype), typeTag(tag)
{
}

CScriptVarPtr CScriptVarObjectTypeTagged::clone()
{
    return new CScriptVarObjectTypeTagged(*this);
}

CScriptVarPtr newTypeTaggedVar(CTinyJS* context, const CScriptVarPtr& prototype, const std::string& tag)
{
    return new CScriptVarObjectTypeTagged(context, prototype, tag);
}

// --- CScriptVarError

namespace
{
// A type outside 0 to ERROR_COUNT - 1 falls back to Error, which keeps the index inside
// errorProtos.
const CScriptVarPtr& errorPrototype(CTinyJS* ctx, int type)
{
    return ctx->errorProtos[type >= 0 && type < ERROR_COUNT ? type : Error];
}
} // namespace

CScriptVarError::CScriptVarError(CTinyJS* ctx, int type, const std::string& message, const std::string& file,
                                 int line, int column)
    : CScriptVarObject(ctx, errorPrototype(ctx, type))
{
    // A detail that was not given adds no child, so reading it finds the default on
    // Error.prototype.
    if (!message.empty())
        addChild("message", newStringVar(ctx, message));
    if (!file.empty())
        addChild("fileName", newStringVar(ctx, file));
    if (line >= 0)
        addChild("lineNumber", newNumberVar(ctx, CScriptNumber(static_cast<int32_t>(line + 1))));
    if (column >= 0)
        addChild("column", newNumberVar(ctx, CScriptNumber(static_cast<int32_t>(column + 1))));
}

CScriptVarPtr CScriptVarError::clone()
{
    return new CScriptVarError(*this);
}

CScriptVarPtr newErrorVar(CTinyJS* context, int type, const std::string& message, const std::string& file, int line,
                          int column)
{
    return new CScriptVarError(context, type, message, file, line, column);
}

// --- CScriptVarArray

CScriptVarArray::CScriptVarArray(CTinyJS* ctx) : CScriptVarObject(ctx, ctx->arrayProto)
{
    // The length is worked out on each read by a getter. The setter is left empty, so the accessor
    // gets no setter child.
    CScriptVarFunctionPtr getter(newNativeMemberVar<CScriptVarArray>(ctx, this, &CScriptVarArray::native_Length, nullptr));
    addChild("length", newAccessorVar(ctx, getter, CScriptVarFunctionPtr()), 0);
}

CScriptVarPtr CScriptVarArray::clone()
{
    return new CScriptVarArray(*this);
}

void CScriptVarArray::native_Length(const CScriptVarScopeFncPtr& scope, void*)
{
    CScriptVarPtr thisValue = scope->parameter("this");
    scope->setResult(newNumberVar(context, CScriptNumber::fromSize(thisValue->getArrayLength())));
}

CScriptVarPtr newArrayVar(CTinyJS* context)
{
    return new CScriptVarArray(context);
}

// --- CScriptVarAccessor

CScriptVarAccessor::CScriptVarAccessor(CTinyJS* ctx, const CScriptVarFunctionPtr& getter,
                                       const CScriptVarFunctionPtr& setter)
    : CScriptVarObject(ctx, ctx->objectProto)
{
    // Each half is stored under a fixed name that defineProperty and getOwnPropertyDescriptor look
    // up again. Flags of 0 keep these children out of enumerable keys.
    if (getter)
        addChild("__accessor_get__", getter, 0);
    if (setter)
        addChild("__accessor_set__", setter, 0);
}

CScriptVarPtr CScriptVarAccessor::clone()
{
    return new CScriptVarAccessor(*this);
}

CScriptVarPtr newAccessorVar(CTinyJS* context, const CScriptVarFunctionPtr& getter, const CScriptVarFunctionPtr& setter)
{
    return new CScriptVarAccessor(context, getter, setter);
}

// A null callback leaves its half empty, and the overload above then adds no child for it.
CScriptVarPtr newAccessorVar(CTinyJS* context, CScriptNativeCallback getter, void* getterData,
                             CScriptNativeCallback setter, void* setterData)
{
    CScriptVarFunctionPtr get, set;
    if (getter)
        get = newNativeCallbackVar(context, getter, getterData);
    if (setter)
        set = newNativeCallbackVar(context, setter, setterData);
    return newAccessorVar(context, get, set);
}
