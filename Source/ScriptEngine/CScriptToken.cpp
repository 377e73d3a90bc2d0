/*
 * Manages the payload a token carries beside its id: an integer, an owned double or a counted
 * record. The id alone tells which union member is live, so construction, copying, release and the
 * typed accessors all depend on it. Copies share the record, so a change made through one token
 * shows in the others, while a double is duplicated. The last method settles whether an array or
 * object literal is an assignment target.
 */
#include "ScriptEngine/CScriptToken.h"

#include <cassert>

namespace
{
// Has to return a record for each id that hasTokenData accepts, because the constructor calls ref
// on the result without a null check.
CScriptTokenData* newTokenData(int id)
{
    switch (id)
    {
    case LEX_ID:
    case LEX_STRING:
    case LEX_REGEXP:
    case LEX_LABEL:
    case LEX_LOOP_LABEL:
        return new CScriptTokenDataString();
    case LEX_LOOP:
    case LEX_FOR_IN:
        return new CScriptTokenDataLoop();
    case LEX_FUNCTION_STATEMENT:
    case LEX_FUNCTION_HOISTED:
    case LEX_FUNCTION_EXPRESSION:
    case LEX_GETTER:
    case LEX_SETTER:
        return new CScriptTokenDataFnc();
    case LEX_TRY_STATEMENT:
        return new CScriptTokenDataTry();
    case LEX_OBJECT_LITERAL:
        return new CScriptTokenDataObjectLiteral();
    case LEX_DESTRUCTURING_VAR:
        return new CScriptTokenDataDestructuringVar();
    case LEX_T_FORWARD:
        return new CScriptTokenDataForwards();
    default:
        return nullptr;
    }
}
} // namespace

bool CScriptToken::hasTokenData(int id)
{
    // The two ranges rest on the order of LEX_TYPES: 281 to 285 and 316 to 326, with LEX_FLOAT at
    // 286 just outside.
    return (id >= LEX_ID && id <= LEX_LOOP_LABEL) || (id >= LEX_LOOP && id <= LEX_T_FORWARD);
}

CScriptToken::CScriptToken(int id, int intData)
{
    token = static_cast<uint16_t>(id);
    if (id == LEX_FLOAT)
        payload.floatData = new double(0.0);
    else if (hasTokenData(id))
    {
        payload.tokenData = newTokenData(id);
        payload.tokenData->ref();
    }
    else
        payload.intData = intData;
}

CScriptToken::CScriptToken(const CScriptToken& other) : line(other.line), column(other.column), token(other.token)
{
    const int kind = id();
    if (kind == LEX_FLOAT)
        payload.floatData = new double(*other.payload.floatData);
    else if (hasTokenData(kind))
    {
        payload.tokenData = other.payload.tokenData;
        if (payload.tokenData)
            payload.tokenData->ref();
    }
    else
        payload.intData = other.payload.intData;
}

CScriptToken::CScriptToken(CScriptToken&& other) noexcept
    : line(other.line), column(other.column), token(other.token), payload(other.payload)
{
    // The moved-from token keeps no payload of its own.
    other.token = 0;
    // Id 0 has an integer payload, so the destructor of the moved-from token frees nothing.
    other.payload.intData = 0;
}

// Taking the argument by value makes the copy or move first; the swap then hands the old payload
// to the parameter, whose destructor frees it. Self-assignment needs no test.
CScriptToken& CScriptToken::operator=(CScriptToken other) noexcept
{
    std::swap(line, other.line);
    std::swap(column, other.column);
    std::swap(token, other.token);
    std::swap(payload, other.payload);
    return *this;
}

CScriptToken::~CScriptToken()
{
    release();
}

void CScriptToken::release()
{
    const int kind = id();
    if (kind == LEX_FLOAT)
        delete payload.floatData;
    else if (hasTokenData(kind) && payload.tokenData)
        payload.tokenData->unref();
    payload.intData = 0;
}

void CScriptToken::setId(int newId)
{
    // Only ids of the same payload kind may be exchanged (a function statement
    // becoming hoisted, a number turning into an identifier goes through a new token).
    assert(hasTokenData(newId) == hasTokenData(id()) && (newId == LEX_FLOAT) == (id() == LEX_FLOAT));
    // The payload stays as it is, so the new id must use the same record type, as LEX_LOOP and
    // LEX_FOR_IN do.
    token = static_cast<uint16_t>(newId);
}

void CScriptToken::setFloatData(double value)
{
    assert(id() == LEX_FLOAT);
    *payload.floatData = value;
}

void CScriptToken::setTokenData(CScriptTokenData* data)
{
    assert(hasTokenData(id()));
    // Counting the new record before dropping the old one keeps it alive when both are the same.
    if (data)
        data->ref();
    if (payload.tokenData)
        payload.tokenData->unref();
    payload.tokenData = data;
}

CScriptTokenDataString& CScriptToken::string() const
{
    // The cast below trusts the id, so the id must be checked before calling this or the accessors
    // that follow.
    assert(id() >= LEX_ID && id() <= LEX_LOOP_LABEL);
    return static_cast<CScriptTokenDataString&>(*payload.tokenData);
}

CScriptTokenDataFnc& CScriptToken::fnc() const
{
    assert(id() >= LEX_FUNCTION_STATEMENT && id() <= LEX_SETTER);
    return static_cast<CScriptTokenDataFnc&>(*payload.tokenData);
}

CScriptTokenDataLoop& CScriptToken::loop() const
{
    assert(id() == LEX_LOOP || id() == LEX_FOR_IN);
    return static_cast<CScriptTokenDataLoop&>(*payload.tokenData);
}

CScriptTokenDataTry& CScriptToken::tryData() const
{
    assert(id() == LEX_TRY_STATEMENT);
    return static_cast<CScriptTokenDataTry&>(*payload.tokenData);
}

CScriptTokenDataForwards& CScriptToken::forwards() const
{
    assert(id() == LEX_T_FORWARD);
    return static_cast<CScriptTokenDataForwards&>(*payload.tokenData);
}

CScriptTokenDataObjectLiteral& CScriptToken::objectLiteral() const
{
    assert(id() == LEX_OBJECT_LITERAL);
    return static_cast<CScriptTokenDataObjectLiteral&>(*payload.tokenData);
}

CScriptTokenDataDestructuringVar& CScriptToken::destructuringVar() const
{
    assert(id() == LEX_DESTRUCTURING_VAR);
    return static_cast<CScriptTokenDataDestructuringVar&>(*payload.tokenData);
}

bool CScriptTokenFunctionNameLess::operator()(const CScriptToken& a, const CScriptToken& b) const
{
    return a.fnc().name < b.fnc().name;
}

void CScriptTokenDataObjectLiteral::setDestructuring(bool value)
{
    destructuring = value;
    undecided = !value;
    for (Element& element : elements)
    {
        // Only a literal that opens an element's value can be a nested target. Nested literals
        // that are no longer candidates keep their own answer.
        if (element.value.empty() || element.value.front().id() != LEX_OBJECT_LITERAL)
            continue;
        CScriptTokenDataObjectLiteral& inner = element.value.front().objectLiteral();
        if (inner.destructuring && inner.undecided)
            inner.setDestructuring(value);
    }
}
